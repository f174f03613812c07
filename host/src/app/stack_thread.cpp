/*
 * Runs a function on a POSIX thread, since std::thread offers no way to set the stack size, and
 * joins it before returning, so the caller sees all its effects.
 */
#include "app/stack_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace merid::host {

namespace {

void* thread_main(void* body) {
    (*static_cast<const std::function<void()>*>(body))();
    return nullptr;
}

}  // namespace

std::optional<std::string> run_with_stack(std::size_t stack_bytes,
                                          const std::function<void()>& body) {
    pthread_attr_t attributes;
    if (const int rc = pthread_attr_init(&attributes); rc != 0) return std::strerror(rc);
    int rc = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    if (rc == 0) {
        // Passing the address of the caller's function is enough, as the join below keeps it alive
        // throughout.
        rc = pthread_create(&thread, &attributes, &thread_main,
                            const_cast<std::function<void()>*>(&body));
    }
    pthread_attr_destroy(&attributes);
    if (rc != 0) return std::strerror(rc);
    pthread_join(thread, nullptr);
    return std::nullopt;
}

}  // namespace merid::host
