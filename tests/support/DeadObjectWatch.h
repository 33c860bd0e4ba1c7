#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace testing_support
{
// Room for one object whose death is watched in a plain build: once destroyed, its bytes are
// filled with a pattern, so that a later write through a dangling pointer shows as a changed byte
// (and a call through one most likely crashes) where only a sanitizer would see it otherwise.
template <typename T>
class DeadObjectWatch
{
public:
    DeadObjectWatch() = default;
    ~DeadObjectWatch()
    {
        if (object != nullptr)
            object->~T();
    }

    template <typename... Args>
    T& emplace (Args&&... args)
    {
        object = new (storage.data()) T (std::forward<Args> (args)...);
        return *object;
    }

    void destroy()
    {
        object->~T();
        object = nullptr;
        storage.fill (pattern);
    }

    // True when nothing wrote to the dead object.
    bool untouched() const
    {
        return object == nullptr &&
               std::all_of (storage.begin(), storage.end(), [] (std::byte b) { return b == pattern; });
    }

private:
    static constexpr std::byte pattern{0x5a};
    alignas (T) std::array<std::byte, sizeof (T)> storage{};
    T* object = nullptr;

    DeadObjectWatch (const DeadObjectWatch&) = delete;
    DeadObjectWatch& operator= (const DeadObjectWatch&) = delete;
};
} // namespace testing_support
