// Acknowledgement watch over one run of parameter writes. A caller that must tell
// the user whether its writes reached the mixer (the copy page) opens a watch,
// makes its writes with param_set, closes the recording and then asks how many
// were acknowledged, how many are still on their way and how many were given up
// (sent four times without an answer, or dropped by a full re-read). Only the
// last value written to a parameter counts: an acknowledgement must carry it.
#pragma once

#include "app/protocol/param_id.h"

struct write_watch_counts {
    int total;   // parameters written while recording
    int acked;   // their last value acknowledged
    int waiting; // still queued, or waiting out the last send
    int failed;  // left the queue without an acknowledgement
};

// Forgets the last watch and records every parameter written from now on.
void write_watch_start();
// Later writes of other parameters are no longer part of the watch.
void write_watch_stop_recording();
// Forgets the watch altogether.
void write_watch_reset();
write_watch_counts write_watch_count();

// Called by the store: a parameter was written locally / a write of its stored
// value was acknowledged.
void write_watch_written(param_id id);
void write_watch_acked(param_id id);
