// The offline banner: while no link is up (and not in demonstration mode) a
// plain line at the foot of the window says that changes do not reach the
// mixer. It follows the one link state of the top bar (shell_set_online) and
// the demonstration mode.
#pragma once

namespace gui {
struct obj;
}

// Installs the banner's hook and shows or hides it for the state now.
void offline_banner_install();
void offline_banner_remove();
// Shows or hides the banner for the state now.
void offline_banner_refresh();
// The banner object, null before it was first needed (tests).
gui::obj *offline_banner_obj();
// Whether the banner is shown.
bool offline_banner_shown();
