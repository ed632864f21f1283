#pragma once

// The bytes the process has allocated and not yet freed, as its allocator counts them: the
// sanitizer's allocator in an AddressSanitizer or ThreadSanitizer build, glibc's arenas and its
// mapped blocks otherwise. Memory tests compare two readings.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV742_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV742_SANITIZED_HEAP 1
#endif

#ifdef QV742_SANITIZED_HEAP
// The sanitizers' allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline size_t LiveHeapBytes()
{
#ifdef QV742_SANITIZED_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace testsupport
