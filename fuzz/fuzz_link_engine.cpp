// Arbitrary byte streams from the device, fed to the link engine in every link state.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "link/link_base.h"
#include "tests/support/link_test_access.h"

namespace {

using namespace torvik;

// Concrete LinkBase for the fuzzer; the destructor calls runWorker(false) before the base is torn
// down.
class FuzzLink final : public LinkBase {
  public:
    using LinkBase::LinkBase;
    ~FuzzLink() override { runWorker(false); }
    // Reads all four identity words whenever the engine reports an identity, so each index 0..3 of
    // identityWord is exercised.
    void onIdentity() override {
        for (int i = 0; i < 4; ++i)
            words[static_cast<size_t>(i)] = identityWord(i);
    }
    uint16_t words[4] = {};
};

// Hands out the input in chunks as the device's bytes; takes what the engine sends.
class ScriptedPort final : public PortBase {
  public:
    ScriptedPort(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool open() override {
        handle = 3;
        state = Open;
        return true;
    }
    bool close() override {
        handle = kNoHandle;
        return true;
    }
    // Takes at most 100 bytes per call, so longer writes are accepted in parts: a write of 250
    // bytes reports 100. Nothing is taken while closed.
    int write(const uint8_t*, int count) override {
        if (!hasHandle())
            return 0;
        return count > 100 ? 100 : count;
    }
    int read(uint8_t* buffer) override {
        if (!hasHandle() || pos_ >= size_)
            return 0;
        // The next input byte mod 80 gives the chunk length and is not delivered itself. Byte 200
        // gives 40 bytes, or fewer when less input remains.
        size_t n = data_[pos_++] % 80;
        if (n > size_ - pos_)
            n = size_ - pos_;
        std::memcpy(buffer, data_ + pos_, n);
        pos_ += n;
        return static_cast<int>(n);
    }
    // True once the whole input has been handed out; this ends the worker loop below.
    [[nodiscard]] bool done() const { return pos_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class NullSink final : public EventSink {
  public:
    void post(uint32_t, uintptr_t, intptr_t) override {}
};

// 0x42 is none of the command codes, so beginWrite also meets an unknown code.
constexpr uint8_t kWriteCodes[] = {CmdWriteFirmware, CmdWriteBlackBox,  CmdWriteFirmwareAlt,
                                   CmdWriteParams,   CmdWriteParamsExt, 0x42};
constexpr uint8_t kReadCodes[] = {CmdReadParams,       CmdReadParamsExt, CmdReadAttribTable,
                                  CmdReadBlackBoxHead, CmdResetBlackBox, CmdReadBlackBoxData};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first six bytes configure the run. data[0] sets the clock start; data[1] holds flag
    // bits; data[2] picks the read code and the state; data[3] picks the write code and the step;
    // data[4] and data[5] set the write length and count. The rest is the device's byte stream.
    if (size < 6)
        return 0;
    // The byte is repeated in all four bytes: 0x12 starts at 0x12121212, and 0xFF at 0xFFFFFFFF.
    ManualClock clock(data[0] * 0x01010101u);
    NullSink sink;
    FuzzLink link(clock);
    ScriptedPort port(data + 6, size - 6);
    link.setPort(&port);
    link.setOwnerWindow((data[1] & 1) ? &sink : nullptr);
    link.setReportIdentity(data[1] & 2);
    link.resetLink();
    LinkBaseTestAccess in(link);
    in.workerStart();

    DataBlock readBlock;
    readBlock.code = kReadCodes[data[2] % std::size(kReadCodes)];
    readBlock.count = (data[1] & 4) ? 0 : 1;
    DataBlock writeBlock;
    writeBlock.code = kWriteCodes[data[3] % std::size(kWriteCodes)];
    // The length can reach 255 * 9 = 2295 and the count 0..3. With data[4] = 10 and data[5] = 3
    // the data holds 270 bytes, or 277 when bit 3 adds seven spare bytes.
    writeBlock.length = static_cast<uint16_t>(data[4] * 9);
    writeBlock.count = static_cast<uint8_t>(data[5] % 4);
    writeBlock.data.assign(size_t{writeBlock.length} * writeBlock.count + (data[1] & 8 ? 7 : 0),
                           0x5A);

    // The same byte also chose the read code. Reading and Writing start from Idle through
    // beginRead and beginWrite; a write with empty data falls through to the direct branch
    // instead.
    const uint32_t state = data[2] % 7;
    if (state == Reading) {
        in.linkState = Idle;
        (void)link.beginRead(readBlock);
    } else if (state == Writing && !writeBlock.data.empty()) {
        in.linkState = Idle;
        (void)link.beginWrite(writeBlock);
    } else {
        // Any other state is forced directly, with a step and both blocks, so states that begin
        // calls would not set up are reached too.
        in.linkState = state;
        in.step = data[3] % 4;
        in.readBlock = &readBlock;
        in.writeBlock = &writeBlock;
    }
    // Capped at 100000 passes. Each pass advances the clock by 0..96, taken in turn from the six
    // header bytes.
    for (int guard = 0; guard < 100000 && !port.done(); ++guard) {
        in.workerPass();
        clock.advance(data[guard % 6] % 97);
    }
    return 0;
}
