// Writes one stand-in firmware container: the real item's header (04 04 09 00, model code,
// marker, version letter, version number, block count) followed by a deterministic payload. A
// build without real images embeds these, and says so (embeddedFirmwareIsStandIn).

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kBlockSize = 1028;
constexpr size_t kHeaderLength = 9;
constexpr uint8_t kFamilyMarker = 0xA8;

bool parseByte(const char* text, uint8_t& out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || v > 0xFF)
        return false;
    out = static_cast<uint8_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s OUT ID MODEL LETTER NUMBER BLOCKS\n", argv[0]);
        return 2;
    }
    uint8_t id = 0, model = 0, letter = 0, number = 0, blocks = 0;
    // Ids are below 256, so one byte is enough to seed the payload.
    if (!parseByte(argv[2], id) || !parseByte(argv[3], model) || !parseByte(argv[4], letter) ||
        !parseByte(argv[5], number) || !parseByte(argv[6], blocks) || blocks == 0) {
        std::fprintf(stderr, "%s: bad item description\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> bytes(kHeaderLength + size_t{blocks} * kBlockSize);
    const uint8_t header[kHeaderLength] = {
        kBlockSize & 0xFF, kBlockSize >> 8, kHeaderLength, 0,     model,
        kFamilyMarker,     letter,          number,        blocks};
    std::memcpy(bytes.data(), header, kHeaderLength);
    // xorshift32 seeded from the id: the same bytes on every build.
    uint32_t state = 0x9E3779B9u ^ (uint32_t{id} << 8 | id);
    for (size_t i = kHeaderLength; i < bytes.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<uint8_t>(state);
    }

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "fopen %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    const int writeErr = written == bytes.size() ? 0 : errno;
    if (std::fclose(f) != 0 || writeErr != 0) {
        std::fprintf(stderr, "%s %s: %s\n", writeErr ? "fwrite" : "fclose", argv[1],
                     std::strerror(writeErr ? writeErr : errno));
        return 1;
    }
    return 0;
}
