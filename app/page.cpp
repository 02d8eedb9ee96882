/*
 * Keeps the registry of page descriptors and the tree of page hosts and views built from them.
 * Descriptors collect in a growing list, possibly before main, and register_pages_finish copies
 * them into page_table indexed by page id. A host holds an ordered list of page ids and creates
 * each page's view lazily through the descriptor's create slot; showing a page hides the host's
 * current view and sends hide and show events down the tree. Pages expose their hosts through
 * child_count and child_at, and search, navigate and recursive dispatch descend through these. The
 * root view holds main_host, into which PAGE_HOME is added and shown.
 */
#include "app/page.h"

#include "app/app_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/display.h"
#include "gui/event.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"

using gui::obj;

// ---- registration

namespace {

// Filled by static initialisers before main(): plain zero-initialised storage,
// so that it is usable whatever the order of initialisation.
page_desc *reg_list;
int reg_count;
int reg_capacity;
// Counts descriptors refused as null, out of range or duplicate, so start-up can report them once
// main runs.
int reg_faults;

// Indexed by page id. An id never registered gives an all-zero entry with every slot null.
page_desc page_table[PAGE_TABLE_SIZE];

// Called after every page switch in any host, with the host, the new view and shown_user.
page_shown_hook shown_hook;
void *shown_user;

} // namespace

bool register_page(const page_desc *desc)
{
    // A descriptor is sound when its id lies in 1..PAGE_TABLE_SIZE-1 and is not registered yet.
    bool sound = desc && desc->id >= 1 && desc->id < PAGE_TABLE_SIZE && !page_registered(desc->id);
    if (!sound) {
        reg_faults++;
        std::fprintf(stderr, "register page: %s id %d (%s)\n",
                     !desc                                         ? "no descriptor"
                     : desc->id < 1 || desc->id >= PAGE_TABLE_SIZE ? "out-of-range"
                                                                   : "duplicate",
                     desc ? int(desc->id) : -1, desc && desc->name ? desc->name : "");
    }
    if (!desc)
        return false;
    // A non-null unsound descriptor is still appended, and the call returns false. For a duplicate
    // id, the later entry overwrites the earlier one in register_pages_finish. Capacity grows 8,
    // 16, 32 and so on. If realloc fails, the descriptor is dropped and false is returned, without
    // counting a fault.
    if (reg_count == reg_capacity) {
        int cap = reg_capacity ? reg_capacity * 2 : 8;
        auto *list =
            static_cast<page_desc *>(std::realloc(reg_list, sizeof(page_desc) * size_t(cap)));
        if (!list)
            return false;
        reg_list = list;
        reg_capacity = cap;
    }
    reg_list[reg_count++] = *desc;
    return sound;
}

int page_registration_faults() { return reg_faults; }

const page_desc *page_registered_at(int index)
{
    return index >= 0 && index < reg_count ? &reg_list[index] : nullptr;
}

// Searches the pending list, so it answers only until register_pages_finish frees that list.
bool page_registered(page_id id)
{
    for (int i = 0; i < reg_count; i++)
        if (reg_list[i].id == id)
            return true;
    return false;
}

void register_pages_finish()
{
    std::memset(page_table, 0, sizeof page_table);
    for (int i = 0; i < reg_count; i++) {
        const page_desc &d = reg_list[i];
        // Out-of-range ids were still appended by register_page; they are skipped here.
        if (d.id >= PAGE_TABLE_SIZE) {
            std::printf("register page info bug!\n");
            continue;
        }
        page_table[d.id] = d;
        // Start-up chatter: only at a diagnostic level above the default.
        if (log_level >= 3)
            std::printf("register page: %s\n", d.name ? d.name : "");
    }
    // After this, page_registered and page_registered_at see an empty list, and lookups go through
    // page_desc_of.
    std::free(reg_list);
    reg_list = nullptr;
    reg_count = reg_capacity = 0;
}

// Also clears the fault count and the shown hook. Descriptors registered before main are not
// registered again.
void page_table_reset()
{
    std::memset(page_table, 0, sizeof page_table);
    std::free(reg_list);
    reg_list = nullptr;
    reg_count = reg_capacity = 0;
    reg_faults = 0;
    shown_hook = nullptr;
    shown_user = nullptr;
}

const page_desc *page_desc_of(int id)
{
    // Any id in range, 0 and unregistered ids included, yields a table entry rather than null, so
    // callers check each slot.
    if (id < 0 || id >= PAGE_TABLE_SIZE)
        return nullptr;
    return &page_table[id];
}

// ---- classes

namespace {

// view stays null until the page is first needed, and becomes null again after the view is
// deleted.
struct host_entry {
    int page;
    obj *view;
    int reserved; // kept zero
};

// base must stay first: objects of this class are allocated with sizeof(page_host_obj), and obj
// pointers are cast to it.
struct page_host_obj {
    obj base;
    uint8_t show_on_add;
    host_entry *entries;
    int count;
    int capacity;
    obj *current;
};

struct page_view_obj {
    obj base;
    page_id page;
};

void plain_full_size(obj *o)
{
    gui::set_size(o, gui::pct(100), gui::pct(100));
    gui::set_pad_all(o, 0);
    gui::set_pad_gap(o, 0);
    gui::set_border_width(o, 0);
    gui::set_radius(o, 0);
    gui::set_bg_opa(o, gui::opa_0);
    gui::set_shadow_width(o, 0);
    gui::set_outline_width(o, 0);
}

void host_destructor(const gui::obj_class *, obj *o)
{
    auto *h = reinterpret_cast<page_host_obj *>(o);
    // Only the entry array is freed here. The views were created as the host's GUI children and
    // are not touched.
    std::free(h->entries);
    h->entries = nullptr;
    h->count = h->capacity = 0;
    h->current = nullptr;
}

void host_event(const gui::obj_class *, gui::event *e)
{
    gui::class_event_base(&page_host_class, e);
}

// A view deleted on its own must not stay behind in its host.
void view_event(const gui::obj_class *, gui::event *e)
{
    gui::class_event_base(&page_view_class, e);
    // Acts only on the view's own delete event, not on one reported from another object.
    if (e->code != gui::ev_delete || e->target != e->current)
        return;
    obj *v = e->target;
    if (!is_page_host(v->parent))
        return;
    auto *h = reinterpret_cast<page_host_obj *>(v->parent);
    // Clearing the entry makes entry_view build a fresh view the next time the page is needed,
    // instead of returning the deleted object.
    for (int i = 0; i < h->count; i++)
        if (h->entries[i].view == v)
            h->entries[i].view = nullptr;
    if (h->current == v)
        h->current = nullptr;
}

page_host_obj *as_host(const obj *o)
{
    return is_page_host(o) ? reinterpret_cast<page_host_obj *>(const_cast<obj *>(o)) : nullptr;
}

int host_append(page_host_obj *h, page_id id)
{
    if (h->count == h->capacity) {
        // Grows 4, 8, 16 and so on, and returns -1 when realloc fails, leaving existing entries
        // intact.
        int cap = h->capacity ? h->capacity * 2 : 4;
        auto *n =
            static_cast<host_entry *>(std::realloc(h->entries, sizeof(host_entry) * size_t(cap)));
        if (!n)
            return -1;
        h->entries = n;
        h->capacity = cap;
    }
    // There is no duplicate check: the same id can be added twice, and host_find then finds only
    // the first.
    h->entries[h->count] = host_entry {id, nullptr, 0};
    return h->count++;
}

int host_find(const page_host_obj *h, page_id id)
{
    for (int i = 0; i < h->count; i++)
        if (h->entries[i].page == id)
            return i;
    return -1;
}

// The view of entry i, created hidden (with the page's create slot) when missing.
obj *entry_view(page_host_obj *h, int i)
{
    if (h->entries[i].view)
        return h->entries[i].view;
    obj *v = gui::class_new_object(&page_view_class, &h->base);
    if (!v)
        return nullptr;
    gui::class_init_object(v);
    plain_full_size(v);
    gui::obj_set_flag(v, gui::flag_hidden, true);
    page_id id = page_id(h->entries[i].page);
    // The id is set before create runs, so the create slot and anything it calls can read
    // view_page_id.
    view_set_page_id(v, id);
    h->entries[i].view = v;
    const page_desc *d = page_desc_of(id);
    if (d && d->create)
        d->create(v, id);
    return v;
}

} // namespace

const gui::obj_class page_host_class = {
    &gui::base_class, nullptr, host_destructor, host_event, sizeof(page_host_obj), 0, 0, 0, 0,
    "page_host",
};

const gui::obj_class page_view_class = {
    &gui::base_class, nullptr, nullptr, view_event, sizeof(page_view_obj), 0, 0, 0, 0, "page_view",
};

bool is_page_host(const obj *o) { return o && gui::obj_is_kind(o, &page_host_class); }
bool is_page_view(const obj *o) { return o && gui::obj_is_kind(o, &page_view_class); }

page_id view_page_id(const obj *view)
{
    return is_page_view(view) ? reinterpret_cast<const page_view_obj *>(view)->page : 0;
}

void view_set_page_id(obj *view, page_id id)
{
    if (is_page_view(view))
        reinterpret_cast<page_view_obj *>(view)->page = id;
}

const page_desc *page_of_view(const obj *view)
{
    return is_page_view(view) ? page_desc_of(view_page_id(view)) : nullptr;
}

obj *host_create(obj *parent)
{
    obj *o = gui::class_new_object(&page_host_class, parent);
    if (!o)
        return nullptr;
    gui::class_init_object(o);
    plain_full_size(o);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    return o;
}

void host_set_show_on_add(obj *host, bool flag)
{
    if (auto *h = as_host(host))
        h->show_on_add = flag ? 1 : 0;
}

int host_add_page(obj *host, page_id id)
{
    auto *h = as_host(host);
    if (!h)
        return -1;
    int i = host_append(h, id);
    // With show_on_add, each added page is shown at once and becomes current.
    if (i >= 0 && h->show_on_add)
        host_show_page(host, id);
    return i;
}

obj *host_show_page(obj *host, page_id id)
{
    auto *h = as_host(host);
    if (!h)
        return nullptr;
    int i = host_find(h, id);
    // An unknown id is added on demand. With show_on_add, host_add_page already shows it through a
    // nested call, and this call then finds the same view current and returns it.
    if (i < 0) {
        host_add_page(host, id);
        i = host_find(h, id);
        if (i < 0)
            return nullptr;
    }
    // An entry holding an object that is not a page view makes the call fail.
    if (h->entries[i].view && !is_page_view(h->entries[i].view))
        return nullptr;
    obj *v = entry_view(h, i);
    if (!v)
        return nullptr;
    if (h->current == v)
        return v;
    if (obj *old = h->current) {
        // The hide is recursive, so the current views of nested hosts get their hide events too.
        page_hide(old, true);
        // The hide event may have changed the host (a page that shows another).
        if (h->current == old)
            gui::obj_set_flag(old, gui::flag_hidden, true);
    }
    h->current = v;
    // current is set and the view unhidden before the show events and the hook run.
    gui::obj_set_flag(v, gui::flag_hidden, false);
    page_show(v, true);
    if (shown_hook)
        shown_hook(host, v, shown_user);
    return v;
}

obj *host_current(const obj *host)
{
    auto *h = as_host(host);
    return h ? h->current : nullptr;
}

// Creates the view when missing, so walking hosts through this call instantiates every page
// visited, hidden ones included.
obj *host_view_at(obj *host, int index)
{
    auto *h = as_host(host);
    if (!h || index < 0 || index >= h->count)
        return nullptr;
    return entry_view(h, index);
}

int host_page_count(const obj *host)
{
    auto *h = as_host(host);
    return h ? h->count : 0;
}

page_id host_page_at(const obj *host, int index)
{
    auto *h = as_host(host);
    if (!h || index < 0 || index >= h->count)
        return 0;
    return page_id(h->entries[index].page);
}

void set_page_shown_hook(page_shown_hook hook, void *user)
{
    shown_hook = hook;
    shown_user = user;
}

page_shown_hook page_shown_hook_get(void **user)
{
    if (user)
        *user = shown_user;
    return shown_hook;
}

// ---- search and navigation

namespace {

// The count the page reports through its descriptor; search and dispatch use only those children
// that are page hosts.
int children_of(obj *view)
{
    const page_desc *d = page_of_view(view);
    return d && d->child_count ? d->child_count(view) : 0;
}

obj *child_of(obj *view, int i)
{
    const page_desc *d = page_of_view(view);
    return d && d->child_at ? d->child_at(view, i) : nullptr;
}

bool node_matches(obj *node, page_id target, bool by_id, obj *target_view)
{
    return by_id ? view_page_id(node) == target : node == target_view;
}

// Depth-first: pushes the path to the target onto `path` (the node first).
struct view_stack {
    obj **items;
    int count;
    int capacity;
};

bool stack_push(view_stack *s, obj *o)
{
    if (s->count == s->capacity) {
        int cap = s->capacity ? s->capacity * 2 : 10;
        auto *n = static_cast<obj **>(std::realloc(s->items, sizeof(obj *) * size_t(cap)));
        if (!n)
            return false;
        s->items = n;
        s->capacity = cap;
    }
    s->items[s->count++] = o;
    return true;
}

// Pre-order and depth-first. The node is pushed and tested, then each view of each host child is
// searched. A dead end pops itself, so on success path runs from the starting view down to the
// match.
bool search(obj *node, page_id target, bool by_id, obj *target_view, view_stack *path)
{
    // On an allocation failure the search reports not found. Entries pushed by the frames above
    // stay in path, and callers free them with the array.
    if (!stack_push(path, node))
        return false;
    if (node_matches(node, target, by_id, target_view))
        return true;
    int n = children_of(node);
    for (int i = 0; i < n; i++) {
        obj *host = child_of(node, i);
        if (!is_page_host(host))
            continue;
        for (int j = 0; j < host_page_count(host); j++) {
            obj *v = host_view_at(host, j);
            if (is_page_view(v) && search(v, target, by_id, target_view, path))
                return true;
        }
    }
    path->count--; // leads nowhere
    return false;
}

} // namespace

obj *find_view(obj *view, page_id id)
{
    if (!is_page_view(view))
        return nullptr;
    view_stack path {};
    // The last path entry is the match.
    obj *found = search(view, id, true, nullptr, &path) ? path.items[path.count - 1] : nullptr;
    std::free(path.items);
    return found;
}

void navigate(obj *from_view, page_id target, bool by_id, obj *target_view)
{
    if (!is_page_view(from_view))
        return;
    view_stack path {};
    if (!search(from_view, target, by_id, target_view, &path)) {
        std::free(path.items);
        return;
    }
    // The path runs from from_view down; show each step from the top.
    for (int k = 0; k + 1 < path.count; k++) {
        obj *parent = path.items[k];
        obj *child = path.items[k + 1];
        int n = children_of(parent);
        bool shown = false;
        // For each step, the host among the parent's children that holds the child is found, and
        // the child is made current there. Higher steps go first: for a path root, A, B, A is
        // shown in root's host, then B in A's host.
        for (int i = 0; i < n && !shown; i++) {
            obj *host = child_of(parent, i);
            if (!is_page_host(host))
                continue;
            for (int j = 0; j < host_page_count(host); j++) {
                obj *v = host_view_at(host, j);
                // With by_id the ids are compared, so the first view carrying the child's id wins,
                // as in the search.
                bool match = by_id ? view_page_id(v) == view_page_id(child) : v == child;
                if (match) {
                    // Shown through the page id at j, so with duplicate ids host_show_page takes
                    // the first entry.
                    host_show_page(host, host_page_at(host, j));
                    shown = true;
                    break;
                }
            }
        }
    }
    std::free(path.items);
}

// ---- events

void page_dispatch(obj *view, int event, const page_args &a, bool recursive)
{
    if (!is_page_view(view))
        return;
    const page_desc *d = page_of_view(view);
    if (d) {
        // Unknown events and missing slots are ignored.
        switch (event) {
        case PAGE_EV_HIDE:
            if (d->on_hide)
                d->on_hide(view);
            break;
        case PAGE_EV_SHOW:
            if (d->on_show)
                d->on_show(view);
            break;
        case PAGE_EV_SELECT:
            if (d->on_select)
                d->on_select(view, a.a, a.b);
            break;
        case PAGE_EV_KEY:
            if (d->on_key)
                d->on_key(view, a.id);
            break;
        case PAGE_EV_STEP:
            if (d->on_step)
                d->on_step(view, a.a, a.b);
            break;
        case PAGE_EV_RESERVED_A:
            if (d->reserved_a)
                d->reserved_a(view, a.id, a.value);
            break;
        case PAGE_EV_PARAM:
            if (d->on_param)
                d->on_param(view, a.id, a.value, a.remote);
            break;
        case PAGE_EV_NAME:
            if (d->on_name)
                d->on_name(view, uint8_t(a.a), a.text);
            break;
        case PAGE_EV_MODE_NAME:
            if (d->on_mode_name)
                d->on_mode_name(view, uint8_t(a.a), a.text);
            break;
        case PAGE_EV_RESERVED_B:
            if (d->reserved_b)
                d->reserved_b(view, a.a);
            break;
        default: break;
        }
    }
    // Recursion follows only each host's current view, so hidden pages in a host get no event.
    if (!recursive || !d || !d->child_count)
        return;
    int n = d->child_count(view);
    for (int i = 0; i < n; i++) {
        obj *host = d->child_at ? d->child_at(view, i) : nullptr;
        if (!is_page_host(host))
            continue;
        // Hosts with no current page are skipped.
        if (obj *cur = host_current(host))
            page_dispatch(cur, event, a, true);
    }
}

// Hide and show carry zeroed arguments.
void page_hide(obj *view, bool recursive) { page_dispatch(view, PAGE_EV_HIDE, {}, recursive); }
void page_show(obj *view, bool recursive) { page_dispatch(view, PAGE_EV_SHOW, {}, recursive); }

void page_select(obj *view, int a, int b, bool recursive)
{
    page_args args {};
    args.a = a;
    args.b = b;
    page_dispatch(view, PAGE_EV_SELECT, args, recursive);
}

void page_key(obj *view, uint16_t key, bool recursive)
{
    page_args args {};
    args.id = key;
    page_dispatch(view, PAGE_EV_KEY, args, recursive);
}

void page_step(obj *view, int control, int direction, bool recursive)
{
    page_args args {};
    args.a = control;
    args.b = direction;
    page_dispatch(view, PAGE_EV_STEP, args, recursive);
}

void page_param(obj *view, uint16_t id, uint16_t value, bool remote, bool recursive)
{
    page_args args {};
    args.id = id;
    args.value = value;
    args.remote = remote;
    page_dispatch(view, PAGE_EV_PARAM, args, recursive);
}

void page_name(obj *view, uint8_t index, const char *text, bool recursive)
{
    page_args args {};
    args.a = index;
    args.text = text;
    page_dispatch(view, PAGE_EV_NAME, args, recursive);
}

void page_mode_name(obj *view, uint8_t index, const char *text, bool recursive)
{
    page_args args {};
    args.a = index;
    args.text = text;
    page_dispatch(view, PAGE_EV_MODE_NAME, args, recursive);
}

// ---- the root page

obj *root_view = nullptr;
obj *main_host = nullptr;

namespace {

// The main page exposes exactly one child, main_host. Search and recursive dispatch reach
// PAGE_HOME and its descendants from root_view through it.
int main_child_count(obj *) { return 1; }
obj *main_child_at(obj *, int i) { return i == 0 ? main_host : nullptr; }

// Both pointers are cleared, since main_host is created as a child of the root view.
void root_deleted(gui::event *)
{
    root_view = nullptr;
    main_host = nullptr;
}

} // namespace

// Only the id, the name and the two child slots are set; every event slot is null.
const page_desc main_page_desc = {
    PAGE_MAIN, "main",  nullptr, nullptr, nullptr, nullptr,          nullptr,       nullptr,
    nullptr,   nullptr, nullptr, nullptr, nullptr, main_child_count, main_child_at,
};

namespace {
// Constructed during static initialisation with the main descriptor.
page_registrar main_page_reg(&main_page_desc);
} // namespace

namespace {
// True only while page_tree_build runs, including the create and show slots that adding PAGE_HOME
// triggers.
bool tree_building;
void page_tree_build();
} // namespace

bool page_tree_building() { return tree_building; }

void page_tree_create()
{
    tree_building = true;
    page_tree_build();
    tree_building = false;
}

namespace {
void page_tree_build()
{
    // The root view sits on the active screen in no host and is reached only through root_view.
    obj *v = gui::class_new_object(&page_view_class, gui::screen_active());
    if (!v)
        return;
    gui::class_init_object(v);
    plain_full_size(v);
    gui::set_bg_color(v, gui::color_black);
    gui::set_bg_opa(v, gui::opa_cover);
    gui::flex_set(v, gui::flex_flow::column);
    gui::flex_align_set(v, gui::flex_align::start, gui::flex_align::start, gui::flex_align::start);
    gui::obj_center(v);
    view_set_page_id(v, PAGE_MAIN);
    root_view = v;
    gui::obj_listen(v, root_deleted, gui::ev_delete, nullptr);

    main_host = host_create(v);
    // show_on_add makes PAGE_HOME current at once: its view is created and its create slot and
    // show events run while tree_building is still true.
    host_set_show_on_add(main_host, true);
    host_add_page(main_host, PAGE_HOME);
}
} // namespace
