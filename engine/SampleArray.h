// A resizable array of extended samples indexed from 0, with checked access:
// an index past the end or a negative length raises "Range check error".
#pragma once

#include "Extended.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace brevolin {

class SampleArray {
  public:
    // No table anyone plays back comes near this, yet it is small enough
    // that four slot tables (256 MiB each) are always a sane request; a
    // count typed by mistake is refused instead of exhausting the machine.
    static constexpr std::int64_t kMaxLength = std::int64_t(1) << 24;

    SampleArray() = default;
    explicit SampleArray(std::int32_t length) { setLength(length); }

    // Keeps the first elements, new ones are 0. A negative length raises
    // "Range check error", one beyond kMaxLength "Out of memory"; either
    // changes nothing.
    void setLength(std::int64_t length);
    std::int32_t length() const { return static_cast<std::int32_t>(values_.size()); }

    Extended &at(std::int64_t i) {
        if (i < 0 || static_cast<std::uint64_t>(i) >= values_.size())
            rangeError();
        return values_[static_cast<std::size_t>(i)];
    }
    Extended at(std::int64_t i) const {
        if (i < 0 || static_cast<std::uint64_t>(i) >= values_.size())
            rangeError();
        return values_[static_cast<std::size_t>(i)];
    }
    Extended &operator[](std::int64_t i) { return at(i); }
    Extended operator[](std::int64_t i) const { return at(i); }

    const std::vector<Extended> &values() const { return values_; }
    const Extended *data() const { return values_.data(); }

  private:
    [[noreturn]] static void rangeError();
    std::vector<Extended> values_;
};

// An allocator that leaves new elements uninitialised, for tables that are
// written whole right after they are sized: no pass of zeros first.
template <typename T> class UninitialisedAllocator : public std::allocator<T> {
  public:
    template <typename U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() noexcept = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept {}

    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T> using UninitialisedVector = std::vector<T, UninitialisedAllocator<T>>;

// A table of whole numbers, as the generator writes it.
using WholeTable = UninitialisedVector<std::int64_t>;

} // namespace brevolin
