// Arbitrary firmware containers through loadImage, from memory and from a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "link/torvik_link_core.h"
#include "platform/hid_transport.h"

namespace {

// A transport with no devices: it lists nothing, opens nothing and reports NotFound, so loadImage
// never reaches hardware.
class NoHid final : public torvik::HidTransport {
  public:
    std::vector<std::string> presentInterfaces() override { return {}; }
    std::unique_ptr<torvik::HidConnection> open(const std::string&) override { return nullptr; }
    std::unique_ptr<torvik::HidMonitor> monitor() override { return nullptr; }
    std::string lastError() const override { return {}; }
    torvik::HidOpenFailure lastOpenFailure() const override {
        return torvik::HidOpenFailure::NotFound;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and shared by every input.
    static NoHid hid;
    static torvik::ManualClock clock;
    static torvik::TorvikLinkCore link(hid, clock);
    torvik::DataBlock block;
    // The memory form: no file, the bytes given directly.
    const size_t loaded = link.loadImage(nullptr, size, block, data);
    // Anything loaded must fill the data exactly and equal block count times block length.
    if (loaded != 0 &&
        (block.data.size() != loaded || size_t{block.count} * block.length != loaded))
        __builtin_trap();
    // fmemopen gives a read-only stream over the same input bytes.
    if (std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
        // The same container read sequentially from a file gives the same result.
        torvik::DataBlock fromFile;
        if (link.loadImage(file, size, fromFile, nullptr) != loaded || fromFile.data != block.data)
            __builtin_trap();
        std::fclose(file);
    }
    return 0;
}
