// The page framework: pages described by constant descriptors, shown inside
// page hosts (one page_view per page added, one shown at a time), nesting through
// hosts inside views, and numbered page events delivered to the descriptors'
// callback slots, optionally down the tree of shown pages.
#pragma once

#include <cstdint>

namespace gui {
struct obj;
struct obj_class;
} // namespace gui

using page_id = uint16_t;

enum : page_id {
    PAGE_MAIN = 1,
    PAGE_HOME,
    PAGE_BRIEF,
    PAGE_LAYER,
    PAGE_INPUT,
    PAGE_EFX,
    PAGE_OUTPUT,
    PAGE_DCA,
    PAGE_PLAYER,
    PAGE_SETTING,
    PAGE_IN_CHARTS,
    PAGE_CHINFO,
    PAGE_OUTLINK,
    PAGE_OUTCOMP,
    PAGE_SET_SCENE,
    PAGE_SET_COPY,
    PAGE_SET_MUTE_GROUP,
    PAGE_NETWORK,
    PAGE_SET_LANG,
    PAGE_SET_SYS,
    PAGE_SYS_FACTORY_MODE,
};
constexpr int PAGE_TABLE_SIZE = 22; // indexed by page id; entry 0 holds no page

// One page. Any slot may be null; a null slot is skipped.
struct page_desc {
    page_id id;
    const char *name;
    void (*create)(gui::obj *view, page_id id);
    void (*on_hide)(gui::obj *view);                             // event 0
    void (*on_show)(gui::obj *view);                             // event 1
    void (*on_select)(gui::obj *view, int a, int b);             // event 2
    void (*on_key)(gui::obj *view, uint16_t key);                // event 3
    void (*on_step)(gui::obj *view, int control, int direction); // event 4
    void (*reserved_a)(gui::obj *view, uint16_t, uint16_t);      // event 5, never sent
    void (*on_param)(gui::obj *view, uint16_t id, uint16_t value, bool remote); // event 6
    void (*on_name)(gui::obj *view, uint8_t index, const char *text);           // event 7
    void (*on_mode_name)(gui::obj *view, uint8_t index, const char *text);      // event 8
    void (*reserved_b)(gui::obj *view, int); // event 9, never sent
    int (*child_count)(gui::obj *view);
    gui::obj *(*child_at)(gui::obj *view, int i);
};

enum page_event : int {
    PAGE_EV_HIDE = 0,
    PAGE_EV_SHOW,
    PAGE_EV_SELECT,
    PAGE_EV_KEY,
    PAGE_EV_STEP,
    PAGE_EV_RESERVED_A,
    PAGE_EV_PARAM,
    PAGE_EV_NAME,
    PAGE_EV_MODE_NAME,
    PAGE_EV_RESERVED_B,
};

// Arguments of one event; which fields count depends on the event.
struct page_args {
    int a, b;           // select (a, b); step (control, direction)
    uint16_t id, value; // key (id); param (id, value)
    bool remote;
    const char *text; // name, mode name (index in a)
};

// ---- registration (before start-up) and lookup
// Appends a copy of the descriptor to the registration list. A registration is
// faulty when the descriptor is null, its id lies outside 1..21 or the id is
// already in the list: it then returns false, prints the fault on stderr and
// counts it (page_registration_faults); the descriptor is still listed, so that
// finishing treats it as always (out of range: skipped; a later duplicate
// replaces the earlier one). Tests check that the program's own registrations
// have no fault.
bool register_page(const page_desc *desc);
// Faulty registrations since start (or page_table_reset).
int page_registration_faults();
// True when a descriptor with this id waits in the registration list.
bool page_registered(page_id id);
// The index-th descriptor of the registration list (tests); null past its end.
const page_desc *page_registered_at(int index);
// Copies the registered descriptors into the page table by id and frees the list.
void register_pages_finish();
const page_desc *page_desc_of(int id);
const page_desc *page_of_view(const gui::obj *view);
// Tests: empties the page table and the registration list.
void page_table_reset();

// A page's static registration: `static page_registrar reg(&my_page_desc);`
struct page_registrar {
    explicit page_registrar(const page_desc *desc) { register_page(desc); }
};

// ---- hosts and views
extern const gui::obj_class page_host_class;
extern const gui::obj_class page_view_class;

gui::obj *host_create(gui::obj *parent);
void host_set_show_on_add(gui::obj *host, bool flag);
int host_add_page(gui::obj *host, page_id id);
gui::obj *host_show_page(gui::obj *host, page_id id);
gui::obj *host_current(const gui::obj *host);
gui::obj *host_view_at(gui::obj *host, int index);
int host_page_count(const gui::obj *host);
page_id host_page_at(const gui::obj *host, int index); // 0 outside the entries
bool is_page_host(const gui::obj *o);
bool is_page_view(const gui::obj *o);
page_id view_page_id(const gui::obj *view);
void view_set_page_id(gui::obj *view, page_id id);

gui::obj *find_view(gui::obj *view, page_id id);
// Shows every page on the path from from_view down to the target (a page id when
// by_id, else the view object given in target_view).
void navigate(gui::obj *from_view, page_id target, bool by_id, gui::obj *target_view = nullptr);
inline void navigate_to(gui::obj *from_view, page_id target) { navigate(from_view, target, true); }

using page_shown_hook = void (*)(gui::obj *host, gui::obj *view, void *user);
void set_page_shown_hook(page_shown_hook hook, void *user);
// The hook set now (a page that adds its own calls it on).
page_shown_hook page_shown_hook_get(void **user);

// ---- events
void page_dispatch(gui::obj *view, int event, const page_args &args, bool recursive);
void page_hide(gui::obj *view, bool recursive);
void page_show(gui::obj *view, bool recursive);
void page_select(gui::obj *view, int a, int b, bool recursive);
void page_key(gui::obj *view, uint16_t key, bool recursive);
void page_step(gui::obj *view, int control, int direction, bool recursive);
void page_param(gui::obj *view, uint16_t id, uint16_t value, bool remote, bool recursive);
void page_name(gui::obj *view, uint8_t index, const char *text, bool recursive);
void page_mode_name(gui::obj *view, uint8_t index, const char *text, bool recursive);

// ---- the root of the tree
// True while page_tree_create adds the pages: each is shown in passing as it is
// added, which must not start what showing it for the user starts.
bool page_tree_building();
extern gui::obj *root_view; // page 1 on the active screen
extern gui::obj *main_host; // inside root_view; adding a page shows it
// Page 1: its only child is main_host. Registered by this module at start.
extern const page_desc main_page_desc;
// Builds root_view and main_host on the active screen and adds page 2 (home).
void page_tree_create();
