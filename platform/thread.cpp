/*
 * Starts a pthread that runs a routine with one argument and joins it by id. The routine and
 * argument travel in a heap block that the new thread copies and frees.
 */
#include "platform/thread.h"

#include <new>

namespace {

struct start_args {
    thread_routine routine;
    void *arg;
};

void *trampoline(void *p)
{
    // The copy is taken before the delete, so the routine runs without the heap block.
    start_args args = *static_cast<start_args *>(p);
    delete static_cast<start_args *>(p);
    args.routine(args.arg);
    return nullptr;
}

} // namespace

int thread_start(thread_rec *out, thread_routine routine, void *arg)
{
    // On failure the id stays value-initialised, which thread_join ignores.
    out->id = thread_id();
    start_args *args = new (std::nothrow) start_args {routine, arg};
    if (!args)
        return -1;
    thread_id id;
    if (pthread_create(&id, nullptr, trampoline, args) != 0) {
        delete args;
        return -1;
    }
    out->id = id;
    return 0;
}

void thread_join(thread_id id)
{
    if (id == thread_id())
        return;
    pthread_join(id, nullptr);
}
