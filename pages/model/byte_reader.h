#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace torvik {

// Bounds-checked reads from a settings block. Nothing read from the block can lead a read
// outside it: a number that does not fit is absent and a text without its NUL inside the
// block is empty.
class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] size_t size() const { return bytes_.size(); }
    [[nodiscard]] std::span<const uint8_t> bytes() const { return bytes_; }

    [[nodiscard]] std::optional<uint8_t> u8(size_t pos) const {
        if (pos >= bytes_.size())
            return std::nullopt;
        return bytes_[pos];
    }

    // Offsets inside the settings blocks are big-endian.
    [[nodiscard]] std::optional<uint16_t> be16(size_t pos) const {
        if (pos >= bytes_.size() || bytes_.size() - pos < 2)
            return std::nullopt;
        return static_cast<uint16_t>((bytes_[pos] << 8) | bytes_[pos + 1]);
    }

    // NUL-ended text at pos; empty when pos or the terminator lies outside the block.
    [[nodiscard]] std::string_view text(size_t pos) const {
        if (pos >= bytes_.size())
            return {};
        for (size_t end = pos; end < bytes_.size(); ++end) {
            if (bytes_[end] == 0)
                return view(pos, end - pos);
        }
        return {};
    }

    // Text in a fixed-width slot: ends at the first NUL or at the slot's end, whichever comes
    // first; the part of the slot outside the block is not read.
    [[nodiscard]] std::string_view slotText(size_t pos, size_t width) const {
        if (pos >= bytes_.size())
            return {};
        const size_t limit = pos + std::min(width, bytes_.size() - pos);
        size_t end = pos;
        while (end < limit && bytes_[end] != 0)
            ++end;
        return view(pos, end - pos);
    }

  private:
    [[nodiscard]] std::string_view view(size_t pos, size_t len) const {
        return {reinterpret_cast<const char*>(bytes_.data() + pos), len};
    }

    std::span<const uint8_t> bytes_;
};

}  // namespace torvik
