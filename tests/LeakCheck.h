// The leak check of the sanitizer build, run at a moment of our choosing.
//
// By default LeakSanitizer checks at exit, after Qt has stopped its pooled threads. A thread
// that is just ending while the checker stops the world can crash the checker itself ("Tracer
// caught signal 11 … LeakSanitizer has encountered a fatal error"), which fails a test whose
// every case passed. Checked while the application still lives, its threads sleep in their
// pools and the check is stable; allocations that are still reachable then are not leaks, and
// one that is lost is lost at exit too. After this call the check at exit is skipped.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VELANTA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VELANTA_LEAK_CHECK 1
#endif
#endif

inline void CheckLeaksNow() {
#if defined(VELANTA_LEAK_CHECK)
  __lsan_do_leak_check();
#endif
}
