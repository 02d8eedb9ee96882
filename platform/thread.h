// Thin thread helpers for the link receivers.
#pragma once

#include <pthread.h>

using thread_id = pthread_t;
using thread_routine = void (*)(void *arg);

struct thread_rec {
    thread_id id; // 0 when the thread could not be started
};

// Starts `routine(arg)` on a new thread and keeps its id in `out`; 0 on success,
// -1 (with id 0) on failure.
int thread_start(thread_rec *out, thread_routine routine, void *arg);
// Waits without limit for the thread to end. An id of 0 is ignored.
void thread_join(thread_id id);
