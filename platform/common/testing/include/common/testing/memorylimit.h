// Checks that must hold within a bound on memory, such as a reader given a hostile file.
#pragma once

#include "common/testing/withoutprivileges.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace common::testing {

/// Runs `checks` in a child process (runInChildProcess) with at most `bytes` of address space,
/// so a reader that does not stop fails there instead of taking the machine's memory.
/// AddressSanitizer reserves far more address space for itself: under it the checks run
/// without the limit.
inline void runWithMemoryLimit(rlim_t bytes, const std::function<void()>& checks) {
    runInChildProcess([&] {
#ifndef __SANITIZE_ADDRESS__
        const rlimit limit{bytes, bytes};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
#else
        (void)bytes;
#endif
        checks();
    });
}

} // namespace common::testing
