// The panel's encoders (and the window's wheel, which stands in for encoder 2):
// encoders 0 and 1 step the return level of effect 1 or 2; every other encoder
// is a step for the pages shown. The panel's keys, faders and LEDs are pending.
#include <cstdint>

#include "app/page.h"
#include "app/pending.h"
#include "app/protocol/param_id.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/value_text.h"
#include "app/shell_hooks.h"

void panel_encoder(int encoder, uint16_t value)
{
    if (lock_mode != 0 || !g_shell.root)
        return;
    if (g_store_hooks.lock_dialog_active && g_store_hooks.lock_dialog_active())
        return;
    int direction = int16_t(value) <= 0 ? -1 : +1;
    if (encoder == 0 || encoder == 1) {
        param_id id = id_of(CH_FX, unsigned(encoder), PC_FX_FADER);
        if (id <= ID_LAST)
            step_param(id, direction, 0);
        return;
    }
    page_step(g_shell.root, encoder, direction, true);
}
