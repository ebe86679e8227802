/*
 * Replaces the global operator new and delete so that, on the thread that armed it, exactly one
 * chosen allocation fails: the k-th one asked for from code in the program itself or in libstdc++.
 * arm(k) resets the count and sets k, disarm() stops counting and returns how many allocations
 * were counted and whether one failed, and Paused suspends counting for a scope. Whether an
 * allocation counts is decided by its caller's return address, checked against executable segments
 * found once with dl_iterate_phdr. Memory comes from malloc or aligned_alloc and every delete
 * releases it with free.
 */
#include "failingnew.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <new>

namespace failingnew {

namespace {

// Set on the thread that armed; the others allocate as ever.
thread_local bool t_armed = false;
// Only allocations from program code made while armed are counted; t_failAt is 1-based, so arm(3)
// fails the third counted allocation and lets all later ones succeed.
thread_local std::int64_t t_count = 0;
thread_local std::int64_t t_failAt = 0;
thread_local bool t_failed = false;

// The code of the program: the test binary, which holds it whole, and the C++ library its code
// calls, found once (nothing is allocated on the way).
struct Range {
    std::uintptr_t start = 0, end = 0;
};
struct ProgramCode {
    // At most eight executable ranges are kept; the loop that fills them stops adding once the
    // array is full.
    std::array<Range, 8> ranges{};
    std::size_t count = 0;
    bool holds(const void* address) const {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        for (std::size_t i = 0; i < count; ++i) {
            if (at >= ranges[i].start && at < ranges[i].end)
                return true;
        }
        return false;
    }
};
const ProgramCode& programCode() {
    static const ProgramCode code = [] {
        ProgramCode found;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* data) {
                auto& code = *static_cast<ProgramCode*>(data);
                const char* name = info->dlpi_name;
                // The main executable is reported with a null or empty name.
                const bool program = name == nullptr || *name == '\0';
                if (!program && std::strstr(name, "/libstdc++") == nullptr)
                    return 0;
                for (int i = 0; i < info->dlpi_phnum && code.count < code.ranges.size(); ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                        continue;
                    // dlpi_addr is the load offset, added to the segment's virtual address to give
                    // where it sits in memory.
                    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                    code.ranges[code.count++] = {start, start + segment.p_memsz};
                }
                return 0;
            },
            &found);
        return found;
    }();
    return code;
}

// Whether this allocation, asked for from `caller`, is the one to fail.
bool failsNow(const void* caller) {
    if (!t_armed || !programCode().holds(caller))
        return false;
    // The increment comes first, so the count starts at 1 and a k of zero or less never fails.
    if (++t_count != t_failAt)
        return false;
    t_failed = true;
    return true;
}

void* allocate(std::size_t size, std::size_t alignment, const void* caller) {
    if (failsNow(caller))
        return nullptr;
    // An allocation of zero bytes must still return a distinct non-null pointer, so one byte is
    // asked for.
    if (size == 0)
        size = 1;
    // Plain new passes an alignment of 0, which also takes this path.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // aligned_alloc wants the size as a multiple of the alignment: size 40 at alignment 64 gives
    // (40 + 63) / 64 * 64 = 64.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment, const void* caller) {
    void* p = allocate(size, alignment, caller);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

} // namespace

void arm(std::int64_t k) {
    t_count = 0;
    t_failAt = k;
    t_failed = false;
    t_armed = true;
}

Count disarm() {
    t_armed = false;
    return {t_count, t_failed};
}

// The earlier armed state is restored on destruction, so nested pauses leave the outer state as it
// was.
Paused::Paused() : m_wasArmed(t_armed) {
    t_armed = false;
}

Paused::~Paused() {
    t_armed = m_wasArmed;
}

} // namespace failingnew

// Qt's libraries are built without exceptions: a failure thrown through them skips their
// clean-ups, and what they had allocated on the way is lost. That is what the test makes
// happen, thousands of times; leaks whose allocation passed through Qt are not the program's.
extern "C" const char* __lsan_default_suppressions() {
    // Each newline-separated entry suppresses leak reports whose stack matches that library.
    return "leak:libQt6Core\nleak:libQt6Widgets\nleak:libQt6Gui\n";
}

using failingnew::allocate;
using failingnew::allocateOrThrow;

void* operator new(std::size_t size) {
    // The return address is a location in the code that called new, which failsNow checks against
    // the program's code ranges.
    return allocateOrThrow(size, 0, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size, 0, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}

// free matches both malloc and aligned_alloc, so every form of delete can use it.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
