// Hand-offs between threads that pass through Qt's event queue. Posting an
// event or a queued call orders everything the poster wrote before it against
// everything the receiver does after taking it, but that ordering lives inside
// Qt's own locks, which a thread checker built into this program cannot see.
// The poster calls Released(channel) just before posting, the receiver
// Acquired(channel) as it takes the event, naming the same channel; in a build
// with the thread checker this tells it about the ordering, otherwise both are
// nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define VOROVEZE_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VOROVEZE_THREAD_CHECKER 1
#endif
#endif

#if defined(VOROVEZE_THREAD_CHECKER)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace vz::shell::handoff {

inline void Released([[maybe_unused]] const void* channel) {
#if defined(VOROVEZE_THREAD_CHECKER)
  __tsan_release(const_cast<void*>(channel));
#endif
}

inline void Acquired([[maybe_unused]] const void* channel) {
#if defined(VOROVEZE_THREAD_CHECKER)
  __tsan_acquire(const_cast<void*>(channel));
#endif
}

} // namespace vz::shell::handoff
