// The test binary's own operator new, which fails one chosen allocation: armed with k, the k-th
// allocation that the arming thread makes from then on throws std::bad_alloc (the nothrow forms
// give null), once. Allocations of other threads are neither counted nor failed. Every form of
// operator new and delete of the binary, the libraries it loads included, goes through it.
//
// Nor are the allocations Qt asks for itself (its libraries and plugins): only those the
// program's own code asks for, directly or through the C++ library, are. A failure inside Qt
// ends the process or leaves Qt broken whatever the program does: the core library is built
// with exceptions and declares much of its code noexcept (its hashes' growth), a destructor that
// allocates (a window's backing store) ends the process through the program's destructor that
// runs it, and the other libraries, built without exceptions, pass the failure on half done (a
// window half shown, never to be modal again). The memory of each Qt object the program makes
// is the program's, and fails.
#pragma once

#include <cstdint>

namespace failingnew {

/// From now on, the `k`-th allocation of this thread fails (k counts from 1).
void arm(std::int64_t k);

/// Stops counting; the allocations counted since arm, and whether the k-th was reached.
struct Count {
    std::int64_t allocations = 0;
    bool failed = false;
};
Count disarm();

/// While one lives, this thread's allocations are neither counted nor failed: for the test's
/// own work inside an armed command (answering a message box, say).
class Paused {
public:
    Paused();
    ~Paused();
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;

private:
    bool m_wasArmed;
};

} // namespace failingnew
