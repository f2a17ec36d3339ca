// Reads typed values off the front of a fuzzer's byte string. Past the end
// every read gives zero bytes, so any input is a valid one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace brevolin::fuzz {

// A broken invariant ends the run where the fuzzer sees it, with its name.
inline void require(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    template <typename T> T take() {
        T value{};
        std::uint8_t bytes[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T) && pos_ < size_; ++i)
            bytes[i] = data_[pos_++];
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    std::uint8_t byte() { return take<std::uint8_t>(); }
    std::int32_t int32() { return take<std::int32_t>(); }
    bool flag() { return (byte() & 1) != 0; }

    std::string_view rest() const {
        return {reinterpret_cast<const char *>(data_) + pos_, size_ - pos_};
    }
    std::size_t remaining() const { return size_ - pos_; }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace brevolin::fuzz
