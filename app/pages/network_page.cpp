// Page 18: the network page. The wired interface (DHCP or a static address) and
// the wireless one as an access point or as a station joining a hotspot. The
// page asks for the values when shown, shows what comes back, and sends one
// block of keys per OK button. Hotspot names come from outside: a name that
// could break a line of a block (or carries a key) is shown escaped and never
// sent. Keys are shown masked and only the typed text is sent.
// Sections: layout helpers, enabled state, editing, sending, hotspot popup,
// page slots, interfaces
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/page.h"
#include "app/pages/settings.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/text_msg.h"
#include "app/protocol/value_text.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/color.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_checkbox.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

using gui::obj;

namespace {

// Builds the network settings page and keeps all its widgets in one heap network_state reached
// through the file-level pointer net, which view_deleted clears and wipes. Each widget that
// matters is registered in parts[] under its net_part, and the shared clicked handler finds the
// tapped part by searching that array, then switches on it. Values reported for the page arrive
// through network_show_value and network_add_ssids, typed text comes back through entry_done into
// network_take_text, and the OK buttons turn the current labels and kept keys into blocks through
// the text_set_* and text_join_network calls. refresh_enabled has to run after any change to the
// DHCP or mode checkboxes so the address labels and the wireless panel follow them.
constexpr uint16_t PAGE_BG = 0x3186;
constexpr uint16_t LABEL_DISABLED = 0x8410;
constexpr uint16_t ENTRY_CHECKED = 0x0580;
constexpr uint16_t INFO_TEXT = 0xA514;
constexpr gui::opa OPA_40 = 102;
constexpr gui::opa OPA_80 = 204;
// network_take_text refuses any text whose strlen reaches this size, so ap_key and hot_key always
// hold a terminated copy.
constexpr int KEY_BUF = 4 * 64 + 1; // a typed key: 64 characters at most of up to 4 bytes

// One page instance's state, zeroed by calloc in net_create, so every part not yet registered is
// null and both keys start empty. parts[] is indexed by net_part, entries counts the labels in
// list, and ap_key and hot_key hold the real keys while their labels show only bullets.
struct network_state {
    obj *view;
    obj *parts[NET_PART_COUNT];
    obj *stack, *ap_panel, *sta_panel;
    obj *list;
    int entries;
    char ap_key[KEY_BUF];
    char hot_key[KEY_BUF];
    bool warned; // the warning overlay was shown once
};

// The live page state, or null before the page is created and after its view is deleted; every
// entry point checks it first.
network_state *net;

// Returns the widget registered for p, or null when there is no page state.
obj *part(net_part p) { return net ? net->parts[p] : nullptr; }

bool is_address_part(net_part p)
{
    // Depends on each address group being contiguous in net_part (IP through DNS), the same ranges
    // refresh_enabled walks; network_take_text accepts only IPv4 text for these parts.
    return (p >= NET_ETH_IP && p <= NET_ETH_DNS) || (p >= NET_STA_IP && p <= NET_STA_DNS);
}

bool checked(net_part p) { return gui::obj_has_state(part(p), gui::state_checked); }

// ---- layout helpers ----------------------------------------------------------------

obj *column(obj *parent, int width)
{
    // A transparent, non-scrolling flex column of the given width and full height, with children 6
    // px apart.
    obj *c = gui::obj_create(parent);
    set_box_style(c, width, gui::pct(100), 4, gui::opa_0, 0, 0, 0);
    set_flex(c, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 6);
    gui::obj_set_flag(c, gui::flag_scrollable, false);
    return c;
}

obj *row_of(obj *parent)
{
    // A full-width transparent row sized to its content, with children vertically centred and 4 px
    // apart.
    obj *r = gui::obj_create(parent);
    set_box_style(r, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(r, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(r, gui::flag_scrollable, false);
    return r;
}

obj *white_label(obj *parent, const char *text)
{
    obj *l = gui::label_create(parent);
    gui::set_text_color(l, gui::color_white);
    gui::label_set_text(l, text);
    return l;
}

void clicked(gui::event *e);
void value_changed(gui::event *e);

// A captioned value label; registered as `p`.
obj *value_row(obj *parent, const char *caption, const char *initial, net_part p)
{
    obj *r = row_of(parent);
    obj *c = white_label(r, lang_text(caption));
    gui::set_width(c, 160);
    obj *v = gui::label_create(r);
    gui::set_flex_grow(v, 1);
    gui::set_pad_all(v, 4);
    gui::set_bg_color(v, gui::color_white);
    gui::set_bg_opa(v, gui::opa_cover);
    gui::set_bg_color(v, LABEL_DISABLED, gui::state_disabled);
    gui::set_radius(v, 6);
    gui::set_text_color(v, gui::color_black);
    gui::label_set_long(v, gui::label_long::dots);
    gui::label_set_text(v, initial);
    // The value label takes short clicks itself; clicked maps it back to p and opens the editor
    // unless it is disabled.
    gui::obj_set_flag(v, gui::flag_clickable, true);
    gui::obj_listen(v, clicked, gui::ev_short_clicked, nullptr);
    // Registering here is what lets clicked and network_take_text find the label; net must already
    // be set, so this runs only while net_create builds the page.
    net->parts[p] = v;
    return v;
}

obj *check(obj *parent, const char *text, net_part p, bool radio)
{
    // Radio boxes (AP, Station) listen for clicks so clicked can keep only one checked; the DHCP
    // boxes listen for value changes so value_changed can reset their addresses.
    obj *cb = gui::checkbox_create(parent);
    gui::checkbox_set_text(cb, lang_text(text));
    gui::set_text_color(cb, gui::color_white);
    if (radio) {
        gui::checkbox_set_radio(cb, true);
        gui::set_border_width(cb, 8, gui::part_indicator);
        gui::set_border_color(cb, gui::color_white, gui::part_indicator);
        // A tap checks it; the page unchecks the other one.
        gui::obj_listen(cb, clicked, gui::ev_clicked, nullptr);
    } else {
        gui::obj_listen(cb, value_changed, gui::ev_value_changed, nullptr);
    }
    net->parts[p] = cb;
    return cb;
}

obj *ok_button(obj *parent, net_part p)
{
    // An OK button registered as p; clicked routes NET_ETH_OK, NET_AP_OK and NET_STA_OK to their
    // send functions.
    obj *b = flat_button_create(parent);
    gui::set_size(b, gui::size_content, 44);
    gui::set_min_width(b, 120);
    gui::set_pad_hor(b, 16);
    gui::set_radius(b, 4);
    flat_button_set_text(b, "OK");
    gui::obj_listen(b, clicked, gui::ev_clicked, nullptr);
    net->parts[p] = b;
    return b;
}

// ---- enabled state -------------------------------------------------------------------

void enable_label(obj *l, bool on)
{
    gui::obj_set_state(l, gui::state_disabled, !on);
    // Dropping the clickable flag too means clicked's default branch will not open the editor on a
    // disabled label.
    gui::obj_set_flag(l, gui::flag_clickable, on);
}

// Addresses are editable only while their DHCP box is unchecked, the stack shows the AP or the
// station panel, and the hotspot status button appears only in station mode. If neither radio is
// checked, the stack and the status button keep what they last showed.
void refresh_enabled()
{
    if (!net)
        return;
    bool eth_dhcp = checked(NET_ETH_DHCP), sta_dhcp = checked(NET_STA_DHCP);
    for (int p = NET_ETH_IP; p <= NET_ETH_DNS; p++)
        enable_label(net->parts[p], !eth_dhcp);
    for (int p = NET_STA_IP; p <= NET_STA_DNS; p++)
        enable_label(net->parts[p], !sta_dhcp);
    if (checked(NET_AP)) {
        stack_show(net->stack, net->ap_panel);
        gui::obj_show(part(NET_STATUS), false);
    } else if (checked(NET_STA)) {
        stack_show(net->stack, net->sta_panel);
        gui::obj_show(part(NET_STATUS), true);
    }
    // The AP name, AP key and hotspot key labels are never disabled here and are made clickable on
    // every refresh.
    for (net_part p : {NET_AP_SSID, NET_AP_KEY, NET_HOT_KEY})
        gui::obj_set_flag(part(p), gui::flag_clickable, true);
}

// ---- editing ---------------------------------------------------------------------------

// One bullet per character.
void show_masked(obj *label, const char *key)
{
    // Three bytes per bullet: the loop adds bullets at n = 0, 3, … 189, so at most 64 bullets,
    // ending at n = 192 with the terminator at byte 192.
    char shown[3 * 64 + 1];
    size_t n = 0;
    for (int i = utf8_length(key); i > 0 && n + 3 < sizeof shown; i--) {
        std::memcpy(shown + n, "\xE2\x80\xA2", 3);
        n += 3;
    }
    shown[n] = '\0';
    gui::label_set_text(label, shown);
}

bool one_line(const char *text)
{
    // Any control byte below 0x20, or DEL, fails the check; bytes of 0x80 and above, as in UTF-8,
    // pass, and an empty string counts as one line.
    for (const char *p = text; *p; p++)
        if (static_cast<uint8_t>(*p) < 0x20 || *p == 0x7F)
            return false;
    return true;
}

// The id given to text_edit_open is the net_part, so the typed text goes to network_take_text for
// that part; a refused text leaves the label unchanged.
void entry_done(obj *, uint16_t id, uint8_t, void *, const char *text)
{
    network_take_text(net_part(id), text);
}

void set_dhcp_labels(net_part first)
{
    // Runs when DHCP is turned on, so the four labels starting at first no longer show the static
    // values.
    for (int p = first; p < first + 4; p++)
        gui::label_set_text(net->parts[p], "0.0.0.0");
}

void value_changed(gui::event *e)
{
    if (!net)
        return;
    obj *t = e->current;
    // Only turning DHCP on resets addresses; turning it off keeps what the labels show and just
    // re-enables them through refresh_enabled.
    if (t == part(NET_ETH_DHCP) && checked(NET_ETH_DHCP))
        set_dhcp_labels(NET_ETH_IP);
    else if (t == part(NET_STA_DHCP) && checked(NET_STA_DHCP))
        set_dhcp_labels(NET_STA_IP);
    refresh_enabled();
}

// ---- sending ---------------------------------------------------------------------------

const char *text_of(net_part p) { return gui::label_text(part(p)); }

// Shown when a text_set_* or join call returns false.
void refused_block() { show_toast("设置内容太长或含有换行, 未发送.", pal_red); }

void maybe_warn(bool dhcp)
{
    // A static address can cut the mixer off; say once how to get it back.
    if (dhcp || net->warned)
        return;
    // warned stays set for the life of this page state, so the overlay appears at most once per
    // page instance.
    net->warned = true;
    gui::obj_show(part(NET_WARNING), true);
    gui::obj_bring_to_front(part(NET_WARNING));
}

// Sends the DHCP flag with the four wired address labels; the warning follows only an accepted
// static block.
void send_wired()
{
    bool dhcp = checked(NET_ETH_DHCP);
    if (!text_set_wired(dhcp, text_of(NET_ETH_IP), text_of(NET_ETH_MASK), text_of(NET_ETH_GW),
                        text_of(NET_ETH_DNS))) {
        refused_block();
        return;
    }
    maybe_warn(dhcp);
}

void send_ap()
{
    // utf8_length counts characters, not bytes, so a key of 7 multi-byte characters is refused
    // before anything is sent.
    if (utf8_length(net->ap_key) <= 7) {
        show_toast("密码至少要8个字符!", pal_red);
        return;
    }
    // The name comes from its label but the key from ap_key, because the key label shows only
    // bullets.
    if (!text_set_access_point(text_of(NET_AP_SSID), net->ap_key))
        refused_block();
}

void send_station()
{
    // Like send_wired, for the station address block; the station name is not part of it and is
    // filled in by join_checked.
    bool dhcp = checked(NET_STA_DHCP);
    if (!text_set_station(dhcp, text_of(NET_STA_IP), text_of(NET_STA_MASK), text_of(NET_STA_GW),
                          text_of(NET_STA_DNS))) {
        refused_block();
        return;
    }
    maybe_warn(dhcp);
}

// ---- hotspot popup -------------------------------------------------------------------

void popup_show(bool on)
{
    // Brought to the front on each opening, so it covers the warning layer and any other children
    // of the view.
    gui::obj_show(part(NET_POPUP), on);
    if (on)
        gui::obj_bring_to_front(part(NET_POPUP));
}

// The list entry's own name: kept with the entry, null for a refused one.
struct entry_data {
    // Set when the name failed add_entry's checks; such an entry is shown dimmed but cannot be
    // selected or joined.
    bool refused;
    char name[SSID_MAX_BYTES + 1];
};

// Frees the entry_data that add_entry allocated for this label.
void entry_deleted(gui::event *e) { std::free(gui::event_user_data(e)); }

// Single selection: the tapped entry becomes checked and every other one unchecked, while taps on
// refused entries change nothing. It relies on the list's children being exactly the entries, in
// order, counted by net->entries.
void entry_clicked(gui::event *e)
{
    auto *d = static_cast<entry_data *>(gui::event_user_data(e));
    if (!net || d->refused)
        return;
    obj *t = e->current;
    for (int i = 0; i < net->entries; i++) {
        obj *o = gui::obj_child(net->list, i);
        gui::obj_set_state(o, gui::state_checked, o == t);
        gui::obj_invalidate(o);
    }
}

// Shows a refused name: control bytes as \n, \r, \t or \xNN, at most 48 bytes.
void escape_name(const char *name, char *out, size_t size)
{
    size_t n = 0;
    // The loop stops while at least five bytes remain, room for the longest escape (four bytes)
    // plus the terminator, so each snprintf fits.
    for (const char *p = name; *p && n + 5 < size; p++) {
        auto c = static_cast<uint8_t>(*p);
        if (c == '\n')
            n += std::snprintf(out + n, size - n, "\\n");
        else if (c == '\r')
            n += std::snprintf(out + n, size - n, "\\r");
        else if (c == '\t')
            n += std::snprintf(out + n, size - n, "\\t");
        else if (c < 0x20 || c == 0x7F)
            n += std::snprintf(out + n, size - n, "\\x%02X", c);
        else
            out[n++] = char(c);
        // Once 48 output bytes are reached the name is cut with three dots. With the 64-byte
        // buffer add_entry passes, an escape can end at 48 to 51 bytes, and the dots bring n to at
        // most 54, inside the buffer.
        if (n >= 48) {
            n = std::min(n, size - 4);
            std::memcpy(out + n, "...", 3);
            n += 3;
            break;
        }
    }
    out[n] = '\0';
}

void add_entry(const char *name)
{
    // Names past NET_LIST_MAX entries, or ones whose allocation fails, are dropped without a
    // message.
    if (net->entries >= NET_LIST_MAX)
        return;
    auto *d = static_cast<entry_data *>(std::calloc(1, sizeof(entry_data)));
    if (!d)
        return;
    size_t len = std::strlen(name);
    // Sent as a line of its own, a name may hold neither a line break nor a key.
    d->refused = len == 0 || len > SSID_MAX_BYTES || !one_line(name) || std::strchr(name, '=');
    // Empty names and names longer than SSID_MAX_BYTES are refused too; snprintf cuts whatever
    // does not fit in shown.
    char shown[80];
    if (d->refused) {
        char esc[64];
        escape_name(name, esc, sizeof esc);
        std::snprintf(shown, sizeof shown, "%s  (%s)", esc,
                      len > SSID_MAX_BYTES ? lang_text("名称过长") : lang_text("无效名称"));
    } else {
        // len is at most SSID_MAX_BYTES here, so the name and its terminator fit d->name; refused
        // names are never copied.
        std::memcpy(d->name, name, len + 1);
        std::snprintf(shown, sizeof shown, "%s", name);
    }
    obj *e = gui::label_create(net->list);
    gui::set_width(e, gui::pct(100));
    gui::set_pad_ver(e, 8);
    gui::set_pad_hor(e, 8);
    gui::set_bg_color(e, PAGE_BG);
    gui::set_bg_opa(e, gui::opa_cover);
    gui::set_bg_color(e, ENTRY_CHECKED, gui::state_checked);
    gui::set_text_color(e, d->refused ? pal_text_dim : gui::color_white);
    gui::label_set_long(e, gui::label_long::dots);
    gui::label_set_text(e, shown);
    gui::obj_set_flag(e, gui::flag_clickable, true);
    // The same entry_data is the label's user data, read by join_checked, and the user data of
    // both listeners; entry_deleted frees it.
    gui::obj_set_user_data(e, d);
    gui::obj_listen(e, entry_clicked, gui::ev_clicked, d);
    gui::obj_listen(e, entry_deleted, gui::ev_delete, d);
    net->entries++;
}

void list_clear()
{
    gui::obj_delete_children(net->list);
    // The count is reset with the children so network_list_entry and the loops over entries never
    // index past the list.
    net->entries = 0;
}

// Joins the first checked entry with the typed hotspot key, and on success the station name label
// shows the joined name. A refused entry, no checked entry or a refused block sends nothing, and
// the popup closes in every case.
void join_checked()
{
    for (int i = 0; i < net->entries; i++) {
        obj *o = gui::obj_child(net->list, i);
        if (!gui::obj_has_state(o, gui::state_checked))
            continue;
        const auto *d = static_cast<const entry_data *>(gui::obj_user_data(o));
        if (!d || d->refused)
            break;
        if (!text_join_network(d->name, net->hot_key)) {
            refused_block();
            break;
        }
        gui::label_set_text(part(NET_STA_SSID), d->name);
        break;
    }
    popup_show(false);
}

// ---- events ----------------------------------------------------------------------------

void open_entry(net_part p)
{
    // Keys open the editor empty, as secret input of at most 63 typed characters with empty text
    // allowed; other parts start from the label's current text. The part number travels as the
    // editor id back to entry_done.
    obj *l = part(p);
    bool secret = p == NET_AP_KEY || p == NET_HOT_KEY;
    text_edit_open(entry_done, nullptr, l, uint16_t(p), secret ? TEXT_EDIT_EMPTY_OK : 0, nullptr,
                   secret ? "" : gui::label_text(l));
    if (secret) {
        text_edit_set_secret(true);
        text_edit_set_typed_max(63);
    }
}

// Shared tap handler: a linear search of parts[] turns the widget into its net_part, and a widget
// that is not registered ends with p == NET_PART_COUNT and does nothing in the default branch.
void clicked(gui::event *e)
{
    if (!net)
        return;
    obj *t = e->current;
    int p = 0;
    while (p < NET_PART_COUNT && net->parts[p] != t)
        p++;
    switch (p) {
    case NET_AP:
    case NET_STA:
        // The radio pair is kept exclusive by hand, then refresh_enabled swaps the panel and the
        // status button.
        gui::obj_set_state(part(NET_AP), gui::state_checked, p == NET_AP);
        gui::obj_set_state(part(NET_STA), gui::state_checked, p == NET_STA);
        gui::obj_invalidate(part(NET_AP));
        gui::obj_invalidate(part(NET_STA));
        refresh_enabled();
        break;
    case NET_ETH_OK: send_wired(); break;
    case NET_AP_OK: send_ap(); break;
    case NET_STA_OK: send_station(); break;
    case NET_STATUS: popup_show(true); break;
    case NET_POPUP:
        // e->target is the widget actually hit; only a tap on the layer itself closes the popup,
        // not one on the panel or its controls.
        if (e->target == t) // a tap on the dark layer itself
            popup_show(false);
        break;
    case NET_HOT_CANCEL: popup_show(false); break;
    case NET_HOT_OK: join_checked(); break;
    case NET_REFRESH:
        // The old entries are removed before the new request, so the list fills afresh through
        // network_add_ssids.
        list_clear();
        text_request_wifi_list();
        break;
    // The warning layer's tap closes nothing; only its own button hides it through warning_ok.
    case NET_WARNING: break;
    default:
        // Value labels open the editor only while clickable and not disabled, which rules out
        // address labels under DHCP.
        if (p < NET_PART_COUNT && gui::obj_has_flag(t, gui::flag_clickable) &&
            !gui::obj_has_state(t, gui::state_disabled))
            open_entry(net_part(p));
        break;
    }
}

void warning_ok(gui::event *)
{
    if (net)
        gui::obj_show(part(NET_WARNING), false);
}

// ---- page slots ------------------------------------------------------------------------

void build_popup(obj *view)
{
    // A dark full-view layer outside the flex layout; it starts hidden and popup_show toggles it.
    obj *layer = gui::obj_create(view);
    set_box_style(layer, gui::pct(100), gui::pct(100), 0, OPA_80, pal_black, 0, 0);
    gui::obj_set_flag(layer, gui::flag_ignore_layout, true);
    gui::obj_set_flag(layer, gui::flag_clickable, true);
    gui::obj_set_flag(layer, gui::flag_scrollable, false);
    gui::obj_listen(layer, clicked, gui::ev_clicked, nullptr);
    net->parts[NET_POPUP] = layer;
    obj *panel = dialog_panel_create(layer, gui::pct(50), gui::pct(80), 16, 8);
    set_flex(panel, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 8);
    // Being clickable, the panel takes the taps on it, so they never count as taps on the layer.
    gui::obj_set_flag(panel, gui::flag_clickable, true); // taps inside do not close it
    obj *head = row_of(panel);
    obj *title = white_label(head, lang_text("WIFI热点列表:"));
    gui::set_flex_grow(title, 1);
    obj *refresh = flat_button_create(head);
    gui::set_size(refresh, 120, 40);
    flat_button_set_text(refresh, lang_text("刷新"));
    gui::obj_listen(refresh, clicked, gui::ev_clicked, nullptr);
    net->parts[NET_REFRESH] = refresh;
    net->list = gui::obj_create(panel);
    set_box_style(net->list, gui::pct(100), -1, 0, gui::opa_0, 0, 0, 1);
    gui::set_border_color(net->list, gui::color_white);
    gui::set_border_opa(net->list, OPA_40);
    set_flex(net->list, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 0);
    gui::obj_set_flag(net->list, gui::flag_scrollable, true);
    net->parts[NET_LIST] = net->list;
    // The hotspot key row goes through value_row, so it opens the editor like any other label and
    // is registered as NET_HOT_KEY.
    value_row(panel, "密码:", "", NET_HOT_KEY);
    obj *buttons = row_of(panel);
    set_flex(buttons, gui::flex_flow::row, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 16);
    obj *cancel = flat_button_create(buttons);
    gui::set_size(cancel, 140, 44);
    flat_button_set_text(cancel, lang_text("取消"));
    gui::obj_listen(cancel, clicked, gui::ev_clicked, nullptr);
    net->parts[NET_HOT_CANCEL] = cancel;
    obj *ok = flat_button_create(buttons);
    gui::set_size(ok, 140, 44);
    flat_button_set_text(ok, lang_text("确认"));
    gui::obj_listen(ok, clicked, gui::ev_clicked, nullptr);
    net->parts[NET_HOT_OK] = ok;
    gui::obj_show(layer, false);
}

void build_warning(obj *view)
{
    // The warning layer is clickable but has no listener; only its button hides it.
    obj *layer = gui::obj_create(view);
    set_box_style(layer, gui::pct(100), gui::pct(100), 0, OPA_80, pal_black, 0, 0);
    gui::obj_set_flag(layer, gui::flag_ignore_layout, true);
    gui::obj_set_flag(layer, gui::flag_clickable, true);
    gui::obj_set_flag(layer, gui::flag_scrollable, false);
    net->parts[NET_WARNING] = layer;
    obj *box = gui::obj_create(layer);
    set_box_style(box, gui::pct(70), gui::size_content, 16, gui::opa_cover, pal_panel, 8, 0);
    set_flex(box, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 16);
    gui::obj_set_flag(box, gui::flag_scrollable, false);
    gui::obj_center(box);
    obj *text =
        white_label(box, lang_text("警告:\n    如果你设置了错误的网络参数, 你将无法连接此设备.\n"
                                   "    但是你可以长按设备的复位键直至LED快速闪烁来重置网络配置."));
    gui::set_width(text, gui::pct(100));
    gui::label_set_long(text, gui::label_long::wrap);
    obj *ok = flat_button_create(box);
    gui::set_size(ok, 200, 44);
    flat_button_set_text(ok, lang_text("我知道了!"));
    gui::obj_listen(ok, warning_ok, gui::ev_clicked, nullptr);
    gui::obj_show(layer, false);
}

void view_deleted(gui::event *e)
{
    auto *st = static_cast<network_state *>(gui::event_user_data(e));
    // Clears net only if it still points at this state, so a newer page state stays current.
    if (st == net)
        net = nullptr;
    std::memset(st, 0, sizeof *st); // the keys do not stay in memory
    std::free(st);
}

// Allocates zeroed state, makes it the current page state and ties its lifetime to the view
// through the delete listener. It builds the wired column, then the wireless column with the
// AP/Station radios, the status button and a stack of the AP and station panels, then the two
// overlays. refresh_enabled then applies the defaults: DHCP on for both and AP mode.
void net_create(obj *view, page_id)
{
    auto *st = static_cast<network_state *>(std::calloc(1, sizeof(network_state)));
    // Without memory the page stays empty and net keeps its earlier value.
    if (!st)
        return;
    st->view = view;
    net = st;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 4, gui::opa_cover, PAGE_BG, 0, 0);
    set_flex(view, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 2);
    gui::set_text_font(view, font_get(18));
    gui::obj_set_flag(view, gui::flag_scrollable, false);

    obj *row = gui::obj_create(view);
    set_box_style(row, gui::pct(100), -1, 0, gui::opa_0, 0, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 4);
    gui::obj_set_flag(row, gui::flag_scrollable, false);

    // Wired column.
    obj *wired = column(row, -1);
    white_label(wired, lang_text("有线网线"));
    check(wired, "自动获得IP地址", NET_ETH_DHCP, false);
    // Checked by default, so the wired address labels start disabled once refresh_enabled runs.
    gui::obj_set_state(part(NET_ETH_DHCP), gui::state_checked, true);
    value_row(wired, "IP地址:", "0.0.0.0", NET_ETH_IP);
    value_row(wired, "子网掩码:", "0.0.0.0", NET_ETH_MASK);
    value_row(wired, "默认网关:", "0.0.0.0", NET_ETH_GW);
    value_row(wired, "DNS服务器:", "8.8.8.8", NET_ETH_DNS);
    ok_button(wired, NET_ETH_OK);

    obj *divider = gui::obj_create(row);
    set_box_style(divider, 1, gui::pct(100), 0, gui::opa_cover, 0, 0, 0);
    gui::set_bg_color(divider, gui::palette_main(gui::palette::grey));

    // Wireless column.
    obj *wireless = column(row, -1);
    white_label(wireless, lang_text("无线网络"));
    obj *modes = row_of(wireless);
    gui::set_pad_gap(modes, 24);
    check(modes, "AP", NET_AP, true);
    check(modes, "Station", NET_STA, true);
    gui::obj_set_state(part(NET_AP), gui::state_checked, true);
    obj *spacer = gui::obj_create(modes);
    set_box_style(spacer, -1, 8, 0, gui::opa_0, 0, 0, 0);
    obj *status = gui::obj_create(modes);
    set_box_style(status, gui::size_content, gui::size_content, 0, gui::opa_0, 0, 4, 0);
    gui::set_pad_hor(status, 24);
    gui::obj_set_flag(status, gui::flag_clickable, true);
    gui::obj_set_flag(status, gui::flag_scrollable, false);
    gui::obj_listen(status, clicked, gui::ev_clicked, nullptr);
    st->parts[NET_STATUS] = status;
    obj *icon = gui::img_create(status);
    gui::img_set_src(icon, "0:res/setting/png_icon_wifi_disconn.png");
    gui::set_image_recolor(icon, pal_red);
    gui::set_image_recolor_opa(icon, gui::opa_cover);
    st->parts[NET_STATUS_ICON] = icon;

    st->stack = stack_create(wireless);
    gui::set_width(st->stack, gui::pct(100));
    // Height 0 with flex grow 1 lets the stack take the column's remaining height.
    gui::set_height(st->stack, 0);
    gui::set_flex_grow(st->stack, 1);
    st->ap_panel = column(st->stack, gui::pct(100));
    gui::set_pad_all(st->ap_panel, 0);
    value_row(st->ap_panel, "WIFI名称:", "", NET_AP_SSID);
    value_row(st->ap_panel, "WIFI密码:", "", NET_AP_KEY);
    obj *ap_row = row_of(st->ap_panel);
    gui::set_pad_gap(ap_row, 16);
    ok_button(ap_row, NET_AP_OK);
    obj *info = gui::obj_create(ap_row);
    set_box_style(info, -1, gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(info, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 2);
    st->parts[NET_AP_IP] = white_label(info, "IP: ");
    st->parts[NET_AP_URL] = white_label(info, "URL: ");
    gui::set_text_color(st->parts[NET_AP_IP], INFO_TEXT);
    gui::set_text_color(st->parts[NET_AP_URL], INFO_TEXT);
    stack_add(st->stack, st->ap_panel);

    st->sta_panel = column(st->stack, gui::pct(100));
    gui::set_pad_all(st->sta_panel, 0);
    value_row(st->sta_panel, "WIFI名称:", "", NET_STA_SSID);
    check(st->sta_panel, "自动获得IP地址", NET_STA_DHCP, false);
    gui::obj_set_state(part(NET_STA_DHCP), gui::state_checked, true);
    value_row(st->sta_panel, "IP地址:", "0.0.0.0", NET_STA_IP);
    value_row(st->sta_panel, "子网掩码:", "0.0.0.0", NET_STA_MASK);
    value_row(st->sta_panel, "默认网关:", "0.0.0.0", NET_STA_GW);
    value_row(st->sta_panel, "DNS服务器:", "8.8.8.8", NET_STA_DNS);
    ok_button(st->sta_panel, NET_STA_OK);
    stack_add(st->stack, st->sta_panel);

    // The overlays are created last, after the columns.
    build_popup(view);
    build_warning(view);
    refresh_enabled();
}

void net_on_show(obj *view)
{
    // Ignores any view other than the one of the current page state.
    if (view != (net ? net->view : nullptr))
        return;
    popup_show(false);
    // The answers come back as key/value pairs through network_show_value.
    text_query_network();
    refresh_enabled();
}

// Of the page slots, only create and on_show are filled in.
const page_desc net_desc = {
    PAGE_NETWORK, "network", net_create, nullptr, net_on_show, nullptr, nullptr, nullptr,
    nullptr,      nullptr,   nullptr,    nullptr, nullptr,     nullptr, nullptr,
};

page_registrar registrar(&net_desc);

} // namespace

// ---- interfaces --------------------------------------------------------------------

void network_show_value(const char *key, const char *value)
{
    // Applies one reported key/value. The ten address and name keys set their labels as given, the
    // DHCP keys check their box for any value except off, WIFI_MODE selects station only for sta,
    // and AP_KEY is kept and shown masked. WIFI_STATE swaps the status icon and its colour, APIP
    // and DOMAIN fill the AP info lines, and unknown keys change nothing but still trigger the
    // redraw and refresh below.
    if (!net || !key || !value)
        return;
    struct key_part {
        const char *key;
        net_part part;
    };
    static const key_part labels[] = {
        {"ETH_IP", NET_ETH_IP},    {"ETH_NETMASK", NET_ETH_MASK},  {"ETH_GATEWAY", NET_ETH_GW},
        {"ETH_DNS", NET_ETH_DNS},  {"AP_SSID", NET_AP_SSID},       {"STA_SSID", NET_STA_SSID},
        {"WIFI_IP", NET_STA_IP},   {"WIFI_NETMASK", NET_STA_MASK}, {"WIFI_GATEWAY", NET_STA_GW},
        {"WIFI_DNS", NET_STA_DNS},
    };
    for (const key_part &k : labels)
        if (std::strcmp(key, k.key) == 0)
            gui::label_set_text(part(k.part), value);
    if (std::strcmp(key, "ETH_DHCP") == 0) {
        gui::obj_set_state(part(NET_ETH_DHCP), gui::state_checked, std::strcmp(value, "off") != 0);
    } else if (std::strcmp(key, "WIFI_DHCP") == 0) {
        gui::obj_set_state(part(NET_STA_DHCP), gui::state_checked, std::strcmp(value, "off") != 0);
    } else if (std::strcmp(key, "WIFI_MODE") == 0) {
        bool sta = std::strcmp(value, "sta") == 0;
        gui::obj_set_state(part(NET_STA), gui::state_checked, sta);
        gui::obj_set_state(part(NET_AP), gui::state_checked, !sta);
    } else if (std::strcmp(key, "AP_KEY") == 0) {
        // snprintf cuts a value longer than KEY_BUF - 1 bytes.
        std::snprintf(net->ap_key, sizeof net->ap_key, "%s", value);
        show_masked(part(NET_AP_KEY), net->ap_key);
    } else if (std::strcmp(key, "WIFI_STATE") == 0) {
        bool up = std::strcmp(value, "up") == 0;
        obj *icon = part(NET_STATUS_ICON);
        gui::img_set_src(icon, up ? "0:res/setting/png_icon_wifi_conn.png"
                                  : "0:res/setting/png_icon_wifi_disconn.png");
        gui::set_image_recolor(icon, up ? pal_green : pal_red);
    } else if (std::strcmp(key, "APIP") == 0) {
        gui::label_set_text_fmt(part(NET_AP_IP), "IP: %s", value);
    } else if (std::strcmp(key, "DOMAIN") == 0) {
        if (value[0])
            gui::label_set_text_fmt(part(NET_AP_URL), "URL: http://%s/", value);
        else
            gui::label_set_text(part(NET_AP_URL), "URL: ");
    }
    for (net_part p : {NET_ETH_DHCP, NET_STA_DHCP, NET_AP, NET_STA})
        gui::obj_invalidate(part(p));
    // Runs after every key, so a DHCP or mode change also updates the enabled labels and the panel
    // shown.
    refresh_enabled();
}

void network_add_ssids(const char *names, int count)
{
    if (!net || !names)
        return;
    // names holds count strings packed back to back, each with its terminator; "a\0bc\0" with
    // count 2 adds a and bc.
    const char *p = names;
    for (int i = 0; i < count; i++) {
        add_entry(p);
        p += std::strlen(p) + 1;
    }
}

void network_show_saved()
{
    if (net)
        show_toast("保存成功!\n重启设备后生效!", pal_green);
}

namespace {
obj *toast_label_shown; // the newest of these toasts while it lasts

void toast_deleted(gui::event *e)
{
    // Clears the pointer only when the deleted label is the newest toast, so an older toast
    // expiring does not hide a newer one from show_toast_text.
    if (toast_label_shown == e->current)
        toast_label_shown = nullptr;
}
} // namespace

const char *show_toast_text()
{
    // Text of the newest toast still on screen, or an empty string when none is.
    return toast_label_shown ? gui::label_text(toast_label_shown) : "";
}

void show_toast(const char *text, uint16_t colour)
{
    // A transparent clickable layer over the whole active screen holds a centred box drawn in the
    // given colour; the layer deletes itself 2000 ms later.
    obj *layer = gui::obj_create(gui::screen_active());
    set_box_style(layer, gui::pct(100), gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(layer, gui::flag_clickable, true);
    gui::obj_set_flag(layer, gui::flag_scrollable, false);
    obj *box = gui::obj_create(layer);
    set_box_style(box, gui::size_content, gui::size_content, 16, gui::opa_cover, pal_panel, 8, 1);
    gui::set_border_color(box, colour);
    gui::set_shadow_width(box, 20);
    gui::set_shadow_color(box, colour);
    gui::set_shadow_opa(box, gui::opa_cover);
    gui::obj_set_flag(box, gui::flag_scrollable, false);
    gui::obj_center(box);
    obj *l = gui::label_create(box);
    gui::set_text_font(l, font_get(24));
    gui::set_text_color(l, colour);
    gui::set_text_align(l, gui::text_align::center);
    gui::label_set_text(l, lang_text(text));
    toast_label_shown = l;
    gui::obj_listen(l, toast_deleted, gui::ev_delete, nullptr);
    call_later_for(
        layer, [](void *o, void *) { gui::obj_delete(static_cast<obj *>(o)); }, layer, nullptr,
        2000);
}

// Returns null for a part out of range as well as when no page exists.
obj *network_part(net_part p) { return p >= 0 && p < NET_PART_COUNT ? part(p) : nullptr; }

bool network_take_text(net_part p, const char *text)
{
    if (!net || !text || p < 0 || p >= NET_PART_COUNT)
        return false;
    // An empty key passes these checks and clears the kept key.
    if (p == NET_AP_KEY || p == NET_HOT_KEY) {
        if (!one_line(text) || std::strlen(text) >= KEY_BUF)
            return false;
        char *keep = p == NET_AP_KEY ? net->ap_key : net->hot_key;
        std::snprintf(keep, KEY_BUF, "%s", text);
        show_masked(part(p), keep);
        return true;
    }
    // Address labels need IPv4 text and other labels only need one line; refused text changes
    // nothing and returns false.
    if (is_address_part(p) ? !is_ipv4_text(text) : !one_line(text))
        return false;
    gui::label_set_text(part(p), text);
    return true;
}

obj *network_list_entry(int index)
{
    // Returns null for an index outside the counted entries or when no page exists.
    return net && index >= 0 && index < net->entries ? gui::obj_child(net->list, index) : nullptr;
}

int network_list_count() { return net ? net->entries : 0; }
