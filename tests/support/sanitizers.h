// What the sanitizer builds cannot show, for the tests to skip with their reason.
#pragma once
#include <gtest/gtest.h>

// ThreadSanitizer's runtime takes every signal first and hands it on later; at times one sent
// to a process blocked in a read never arrives. Tests of what a signal does skip that build.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "the runtime may hold a signal back for good"
#else
#define SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif
