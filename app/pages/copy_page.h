// The copy page (page 16, a settings page): all settings of one input channel
// copied to other inputs (codes 0..71), or of one aux output to other aux
// outputs (codes 72..180). The page tells the truth about the result: "Copy
// finished!" only when the mixer acknowledged every written parameter, else how
// many did not arrive; nothing at all when nothing was to be written.
#pragma once

namespace gui {
struct obj;
}

enum copy_section : int { COPY_INPUTS = 0, COPY_OUTPUTS = 1 };

// Copies channel `source` of the section to each target (skipping the source
// itself and, for inputs, the other channel of a linked pair). Returns the
// number of targets written.
int copy_channels(copy_section section, unsigned source, const unsigned *targets, int count);

// The channels of the input section, in the order shown: the source options
// (inputs 1..26 without the hidden ones) and the target tiles (each input of the
// layer table that is neither a stereo strip nor hidden, once, in layer order).
// Return how many were written into `channels` (at most `max`).
int copy_input_sources(int *channels, int max);
int copy_input_targets(int *channels, int max);

// True from a Copy that wrote something until its result is shown.
bool copy_in_progress();

// For tests: the page's parts (null before the page exists or out of range), and
// which channel a drop-down option or target tile stands for (-1 none).
gui::obj *copy_page_dropdown(copy_section section);
gui::obj *copy_page_button(copy_section section);
gui::obj *copy_page_status(copy_section section);
gui::obj *copy_page_tile(copy_section section, int i);
int copy_page_tile_count(copy_section section);
int copy_page_tile_channel(copy_section section, int i);
int copy_page_option_channel(copy_section section, int option);
