// The rename and icon popup of the channel pages: a modal layer with the
// strip's name (edited through text entry) and a grid of every channel icon.
// OK stores the chosen icon and the typed name; the popup closes whenever the
// shown page changes.
#pragma once

namespace gui {
struct obj;
}

void rename_popup_open(unsigned kind, unsigned index);
// Closes the popup (if open), cancelling a text entry it has open.
void rename_popup_close();
// The popup's layer, null when closed (tests).
gui::obj *rename_popup_obj();
// Parts of the open popup (tests): the channel button, OK and icon tile i.
gui::obj *rename_popup_name_button();
gui::obj *rename_popup_ok();
gui::obj *rename_popup_tile(int i);
// The label of an icon file name "<n>.<zh>_<en>.<ext>" in the current
// language; "" when the name has not that form.
const char *icon_label_of(const char *file_name);
