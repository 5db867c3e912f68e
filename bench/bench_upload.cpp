// Firmware upload through USBDevice and the fake adapter paced at one report per 1 ms frame in
// each direction, next to the floor that the protocol allows with that pacing; and the time from
// the device's announcement to its identity (event 10). Prints figures; asserts nothing.
//
// Real time only: on a manual clock the link's worker and the adapter both advance time as they
// sleep, so a "modelled" figure depends on how the two threads interleave and is not repeatable.
#include <atomic>
#include <cstdio>

#include "link/torvik_link_core.h"
#include "platform/event_sink.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"

using namespace torvik;

namespace {

constexpr int kBlocks = 96;
constexpr uint16_t kBlockSize = 1028;

std::vector<uint8_t> container() {
    std::vector<uint8_t> c = {
        kBlockSize & 0xFF, kBlockSize >> 8, 9, 0, 'Z', 0xA8, 'V', 22, kBlocks};
    for (size_t i = 0; i < size_t{kBlocks} * kBlockSize; ++i)
        c.push_back(static_cast<uint8_t>(i * 31 + i / 1028));
    return c;
}

// Frames one block needs at the floor: every output report takes a frame of its own; an input
// report can arrive in the frame of the output that caused it. Output reports per block: the
// write request, the code, two header bytes, and the body (block size - 2 bytes) in reports of
// `payload` bytes.
int floorFramesPerBlock(int payload) {
    const int body = (kBlockSize - 2 + payload - 1) / payload;
    return 4 + body;
}

// Notes the clock at every link event, beside recording it.
class TimedSink final : public EventSink {
  public:
    explicit TimedSink(Clock& clock) : clock_(clock) {}
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == kLinkEventMessage && wParam == DeviceAnnounced)
            announcedAt.store(clock_.now());
        if (message == kLinkEventMessage && wParam == IdentityReceived && identifiedAt.load() == 0)
            identifiedAt.store(clock_.now());
        events.post(message, wParam, lParam);
    }
    RecordingSink events;
    std::atomic<uint32_t> announcedAt{0};
    std::atomic<uint32_t> identifiedAt{0};

  private:
    Clock& clock_;
};

struct Result {
    double openToIdentityMs = 0;
    double announceToIdentityMs = 0;
    double uploadMs = 0;
    bool ok = false;
};

Result run(Clock& clock, sim::FakeHidAdapter::Layout layout) {
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter(device, clock, {.layout = layout, .paced = true});
    TimedSink timed(clock);
    RecordingSink& sink = timed.events;
    TorvikLinkCore link(adapter, clock);
    link.setOwnerWindow(&timed);
    link.resetLink();
    Result r;
    const uint32_t t0 = clock.now();
    link.runWorker(true);
    link.setReportIdentity(true);
    if (!sink.waitFor(DeviceAnnounced, 1, 30000) || !sink.waitFor(IdentityReceived, 1, 30000))
        return r;
    // The device announces itself when the port opens; that first announcement arrives while the
    // link is still in Reset and goes unanswered, so the link answers the repeated one.
    r.openToIdentityMs = timed.identifiedAt.load() - t0;
    r.announceToIdentityMs = timed.identifiedAt.load() - timed.announcedAt.load();

    const auto c = container();
    if (link.loadImage(c, link.embeddedImage) == 0)
        return r;
    link.embeddedImage.code = CmdWriteFirmware;
    link.setBlocksTotal(link.embeddedImage.count);
    link.activePort()->keepAliveEnabled = false;
    const uint32_t start = clock.now();
    if (!link.beginWrite(link.embeddedImage))
        return r;
    r.ok = sink.waitUntil(
        [](const std::vector<PostedEvent>& events) {
            for (const auto& e : events)
                if (e.wParam == WriteDone || e.wParam == WriteFailed || e.wParam == LinkLost)
                    return true;
            return false;
        },
        120000);
    r.uploadMs = clock.now() - start;
    link.runWorker(false);
    r.ok = r.ok && sink.count(WriteDone) == 1 && device.uploadedImage() == link.embeddedImage.data;
    return r;
}

}  // namespace

int main() {
    std::printf(
        "firmware upload: %d blocks of %u bytes (%zu-byte container), fake USB adapter paced\n"
        "at one report per 1 ms frame in each direction\n\n",
        kBlocks, kBlockSize, size_t{kBlocks} * kBlockSize + 9);
    std::printf("%-24s %-11s %10s %9s %7s %11s %9s\n", "clock", "layout", "upload ms", "floor ms",
                "ratio", "open->10 ms", "9->10 ms");
    for (auto layout :
         {sim::FakeHidAdapter::Layout::Numbered, sim::FakeHidAdapter::Layout::Unnumbered}) {
        const bool numbered = layout == sim::FakeHidAdapter::Layout::Numbered;
        const Result r = run(SteadyClock::instance(), layout);
        const int payload = sim::FakeHidAdapter::reportLength(layout) - 2;
        const double floorMs = double(floorFramesPerBlock(payload)) * kBlocks;
        std::printf("%-24s %-11s %10.0f %9.0f %7.3f %11.0f %9.0f%s\n", "real (steady clock)",
                    numbered ? "numbered" : "unnumbered", r.uploadMs, floorMs, r.uploadMs / floorMs,
                    r.openToIdentityMs, r.announceToIdentityMs, r.ok ? "" : "  UPLOAD FAILED");
    }
    std::printf(
        "\nfloor: per block, 4 single-byte output reports (request, code, two header bytes) and\n"
        "the body in reports of 62 (numbered) or 63 (unnumbered) payload bytes, one frame each.\n");
    return 0;
}
