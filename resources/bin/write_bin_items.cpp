// Writes the demo tables' "BIN" data items as <dir>/<id>.bin for the resource file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "demo/demo_tables.h"

namespace {

// Reports to stderr which call failed. The errno from fwrite is kept before fclose, which may
// change errno.
bool writeItem(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "fopen %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    const int writeErr = written == bytes.size() ? 0 : errno;
    if (std::fclose(f) != 0 || writeErr != 0) {
        std::fprintf(stderr, "%s %s: %s\n", writeErr ? "fwrite" : "fclose", path.c_str(),
                     std::strerror(writeErr ? writeErr : errno));
        return false;
    }
    return true;
}

}  // namespace

// Exit status 2 means bad usage, 1 means an item could not be encoded or written, and 0 means
// success. Items are written in order, and the first failure stops the run; files already written
// stay in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (int id : torvik::demo::kDemoBinIds) {
        const auto bytes = torvik::demo::binResource(id);
        // An empty encoding counts as a failure, so no item is ever written as an empty file.
        if (bytes.empty()) {
            std::fprintf(stderr, "BIN item %d could not be encoded\n", id);
            return 1;
        }
        if (!writeItem(dir + "/" + std::to_string(id) + ".bin", bytes))
            return 1;
    }
    return 0;
}
