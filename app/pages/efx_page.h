// The effects page's popups and effect-box pieces, for the tests and the
// window tests. Kind 0 is the program popup, 1 the type popup; null while
// the popup is closed.
#pragma once

namespace gui {
struct obj;
}

gui::obj *efx_popup_layer(int kind);
gui::obj *efx_popup_tile(int kind, int i);
gui::obj *efx_popup_button(int kind, bool ok);
gui::obj *efx_select_label();
gui::obj *efx_edit_image();
