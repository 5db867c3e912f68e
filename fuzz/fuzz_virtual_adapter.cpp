// What the host may do to the virtual adapter's node: any sequence of opens, reads, writes of any
// bytes, polls, ioctls with any command and size, interrupts, ESC bytes, frames, unplugs and
// grants. Every request must be answered at most once, answers stay inside their buffers, and
// ioctl answers fit the caller's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "sim/virtual_adapter/adapter_core.h"

namespace {

using torvik::sim::AdapterCore;

// Records each request answered by data, written or error in a set, and aborts on a second answer.
// It never reports an interruption and ignores poll notices.
class CheckingReplies final : public AdapterCore::Replies {
  public:
    void data(AdapterCore::Request r, const uint8_t* bytes, size_t size) override {
        answer(r);
        // The volatile sum reads every byte of a data answer, so ASan catches an answer that
        // points outside its buffer.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < size; ++i)
            sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    void written(AdapterCore::Request r, size_t) override { answer(r); }
    void error(AdapterCore::Request r, int) override { answer(r); }
    bool interrupted(AdapterCore::Request) override { return false; }
    void pollReady(AdapterCore::PollHandle) override {}
    void dropPoll(AdapterCore::PollHandle) override {}

  private:
    void answer(AdapterCore::Request r) {
        if (!answered_.insert(r).second)
            std::abort();  // a request answered twice
    }
    std::set<AdapterCore::Request> answered_;
};

}  // namespace

// Byte 0 sets the layout (bit 0), paceMs 0..3 (bits 1-2) and denyAccess (bit 3). The remaining
// bytes are a stream of operations, each chosen by a byte mod 12 and followed by its operands.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    torvik::ManualClock clock;
    CheckingReplies replies;
    AdapterCore::Options options;
    options.layout =
        (data[0] & 1) != 0 ? AdapterCore::Layout::Unnumbered : AdapterCore::Layout::Numbered;
    options.paceMs = (data[0] >> 1) & 3;
    options.denyAccess = (data[0] & 8) != 0;
    AdapterCore core(options, clock, replies);
    std::vector<uint64_t> handles;
    // Requests are pointers made from a counter starting at 1, so each one is distinct and none is
    // null.
    uintptr_t nextRequest = 1;
    size_t pos = 1;
    // Returns 0 once the input runs out, so an operation cut off at the end still runs with zero
    // operands.
    const auto next = [&]() -> uint8_t { return pos < size ? data[pos++] : 0; };
    // Picks among handles that open returned, or uses the raw byte when none exist, so unknown
    // handles reach the core too. Released handles stay in the list and are picked again later.
    const auto handle = [&]() -> uint64_t {
        const uint8_t pick = next();
        return handles.empty() ? pick : handles[pick % handles.size()];
    };
    while (pos < size) {
        const auto request = reinterpret_cast<AdapterCore::Request>(nextRequest++);
        switch (next() % 12) {
            case 0: {
                uint64_t h = 0;
                if (core.open(h) == 0)
                    handles.push_back(h);
                break;
            }
            case 1:
                core.release(handle());
                break;
            case 2: {
                const uint64_t h = handle();
                core.read(request, h, next(), (next() & 1) != 0);
                break;
            }
            case 3: {
                const uint64_t h = handle();
                const size_t n = next();
                // A length byte, then up to that many following bytes, clamped to what is left: n
                // = 200 with 50 bytes left takes 50. These bytes are consumed as payload, not read
                // as operations.
                const size_t take = n < size - pos ? n : size - pos;
                core.write(request, h, data + pos, take);
                pos += take;
                break;
            }
            case 4: {
                const size_t n = next();
                const size_t take = n < size - pos ? n : size - pos;
                core.fromEsc(core.session(), data + pos, take);
                pos += take;
                break;
            }
            case 5:
                // Moves time on by 0..3, then lets the core run and drains what it queued for the
                // ESC.
                clock.advance(next() % 4);
                (void)core.pump();
                (void)core.takeToEsc();
                break;
            case 6:
                core.unplug();
                break;
            case 7:
                core.plug();
                break;
            case 8:
                (void)core.poll(handle(), request);
                break;
            case 9: {
                const uint64_t h = handle();
                // Four input bytes make the command. outSize is 0..255, and no input buffer is
                // passed.
                const unsigned command =
                    next() | (next() << 8) | (next() << 16) | (static_cast<unsigned>(next()) << 24);
                const size_t outSize = next();
                std::vector<uint8_t> out;
                (void)core.ioctl(h, command, nullptr, 0, outSize, out);
                if (out.size() > outSize)
                    std::abort();  // an answer larger than the caller's buffer
                break;
            }
            case 10:
                // Offset 0 names this pass's own request, which the core never received. Larger
                // offsets name earlier requests, whether answered or not.
                core.interrupt(reinterpret_cast<AdapterCore::Request>(nextRequest - 1 - next()));
                break;
            // Operation 11 grants access.
            default:
                core.grant();
                break;
        }
    }
    return 0;
}
