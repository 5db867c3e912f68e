// Firmware upload through USBDevice and the fake adapter paced at one report per 1 ms frame in
// each direction, next to the floor that the protocol allows with that pacing; and the time from
// the device's announcement to its identity (IdentityReceived). Prints figures; asserts nothing.
//
// With --hidraw the upload goes through the system's hidraw node instead, to whatever ESC is
// behind the adapter: run it inside torvik-virtual-adapter with --pace-ms 1 and torvik-esc-sim
// behind it. It exits with 1 when the upload fails.
//
// Real time only: on a manual clock the link's worker and the adapter both advance time as they
// sleep, so a "modelled" figure depends on how the two threads interleave and is not repeatable.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/torvik_link_core.h"
#include "platform/hid/hid_hidraw.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/recording_sink.h"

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
    int payload = 62;  // bytes per output report
};

// `device` is null when the ESC is out of reach (behind a real adapter); the upload then counts
// as done when the link reports it so.
Result run(Clock& clock, HidTransport& adapter, sim::EscSimulator* device) {
    TimedSink timed(clock);
    RecordingSink& sink = timed.events;
    DataBlock image;  // outlives the worker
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
    r.payload = link.usbPort.outputReportLength - 2;

    const auto c = container();
    if (link.loadImage(c, image) == 0)
        return r;
    image.code = CmdWriteFirmware;
    link.setBlocksTotal(image.count);
    link.activePort()->keepAliveEnabled = false;
    const uint32_t start = clock.now();
    if (!link.beginWrite(image))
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
    r.ok = r.ok && sink.count(WriteDone) == 1 && (!device || device->uploadedImage() == image.data);
    return r;
}

Result runFake(Clock& clock, sim::FakeHidAdapter::Layout layout) {
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter(device, clock, {.layout = layout, .paced = true});
    return run(clock, adapter, &device);
}

void printRow(const char* clock, const char* layout, const Result& r) {
    const double floorMs = double(floorFramesPerBlock(r.payload)) * kBlocks;
    std::printf("%-24s %-11s %10.0f %9.0f %7.3f %11.0f %9.0f%s\n", clock, layout, r.uploadMs,
                floorMs, r.uploadMs / floorMs, r.openToIdentityMs, r.announceToIdentityMs,
                r.ok ? "" : "  UPLOAD FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    const bool hidraw = argc > 1 && std::strcmp(argv[1], "--hidraw") == 0;
    if (argc > 1 && !hidraw) {
        std::fprintf(stderr, "usage: bench_upload [--hidraw]\n");
        return 2;
    }
    std::printf("firmware upload: %d blocks of %u bytes (%zu-byte container), %s\n\n", kBlocks,
                kBlockSize, size_t{kBlocks} * kBlockSize + 9,
                hidraw ? "through the system's hidraw node (paced by the adapter)"
                       : "fake USB adapter paced\nat one report per 1 ms frame in each direction");
    std::printf("%-24s %-11s %10s %9s %7s %11s %9s\n", "clock", "layout", "upload ms", "floor ms",
                "ratio", "open->10 ms", "9->10 ms");
    bool ok = true;
    if (hidraw) {
        const Result r = run(SteadyClock::instance(), HidrawTransport::instance(), nullptr);
        printRow("real (hidraw)", r.payload == 63 ? "unnumbered" : "numbered", r);
        ok = r.ok;
    } else {
        for (auto layout :
             {sim::FakeHidAdapter::Layout::Numbered, sim::FakeHidAdapter::Layout::Unnumbered}) {
            const bool numbered = layout == sim::FakeHidAdapter::Layout::Numbered;
            printRow("real (steady clock)", numbered ? "numbered" : "unnumbered",
                     runFake(SteadyClock::instance(), layout));
        }
    }
    std::printf(
        "\nfloor: per block, 4 single-byte output reports (request, code, two header bytes) and\n"
        "the body in reports of 62 (numbered) or 63 (unnumbered) payload bytes, one frame each.\n");
    return ok ? 0 : 1;
}
