#include "failingnew.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace failingnew {

namespace {

// Set on the thread that armed; the others allocate as ever.
thread_local bool t_armed = false;
thread_local std::int64_t t_count = 0;
thread_local std::int64_t t_failAt = 0;
thread_local bool t_failed = false;

// Whether this allocation is the one to fail.
bool failsNow() {
    if (!t_armed)
        return false;
    if (++t_count != t_failAt)
        return false;
    t_failed = true;
    return true;
}

void* allocate(std::size_t size, std::size_t alignment) {
    if (failsNow())
        return nullptr;
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    void* p = allocate(size, alignment);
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
    return "leak:libQt6Core\nleak:libQt6Widgets\nleak:libQt6Gui\n";
}

using failingnew::allocate;
using failingnew::allocateOrThrow;

void* operator new(std::size_t size) {
    return allocateOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}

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
