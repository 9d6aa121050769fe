#pragma once
// Symbol visibility of libtavixError: everything the library defines for its
// callers is exported even when a caller or the library itself is compiled
// with -fvisibility=hidden, so that every shared library of a process reaches
// the same definitions (and the same process-wide handler).
#if defined(__GNUC__) || defined(__clang__)
#define TAVIX_ERROR_API __attribute__((visibility("default")))
#else
#define TAVIX_ERROR_API
#endif
