// The virtual adapter's node without FUSE: what reads, writes, polls and ioctls answer, the
// reports both ways in each layout, pacing on a manual clock, unplugging and denied access.
#include <gtest/gtest.h>

#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <numeric>

#include "sim/virtual_adapter/adapter_core.h"

namespace torvik::sim {
namespace {

using Bytes = std::vector<uint8_t>;
using Layout = FakeHidAdapter::Layout;

// Requests are numbers; their answers are kept by number.
struct Answer {
    // Kind tells which Replies callback answered the request: Data carries bytes, Written carries
    // size, and Error carries errnum.
    enum Kind { Data, Written, Error } kind;
    Bytes bytes;
    size_t size = 0;
    int errnum = 0;
};

// Records each answer under its request, reports as interrupted only the requests a test marks,
// and keeps polls made ready or dropped in the order they came.
class RecordingReplies final : public AdapterCore::Replies {
  public:
    void data(AdapterCore::Request r, const uint8_t* b, size_t n) override {
        add(r, {Answer::Data, Bytes(b, b + n)});
    }
    void written(AdapterCore::Request r, size_t n) override { add(r, {Answer::Written, {}, n}); }
    void error(AdapterCore::Request r, int e) override { add(r, {Answer::Error, {}, 0, e}); }
    bool interrupted(AdapterCore::Request r) override { return interruptedRequests.count(r) != 0; }
    void pollReady(AdapterCore::PollHandle h) override { readyPolls.push_back(h); }
    void dropPoll(AdapterCore::PollHandle h) override { droppedPolls.push_back(h); }

    // A second answer to the same request fails the test and is not stored, so the first answer
    // stays.
    void add(AdapterCore::Request r, Answer a) {
        ASSERT_EQ(answers.count(r), 0u) << "a request answered twice";
        answers.emplace(r, std::move(a));
    }

    std::map<AdapterCore::Request, Answer> answers;
    std::map<AdapterCore::Request, bool> interruptedRequests;
    std::vector<AdapterCore::PollHandle> readyPolls;
    std::vector<AdapterCore::PollHandle> droppedPolls;
};

// Request handles are made from plain numbers so that tests can look up answers by number.
AdapterCore::Request req(uintptr_t n) {
    return reinterpret_cast<AdapterCore::Request>(n);
}

// An output report as the port writes it: ID (0 unnumbered), n, payload, zeros.
Bytes outputReport(Layout layout, uint8_t id, const Bytes& payload) {
    // Numbered reports are 64 bytes with the report ID first; unnumbered ones are 65 bytes with a
    // leading 0 in place of the ID, then the count at index 1 and the payload after it.
    Bytes r(layout == Layout::Numbered ? 64 : 65, 0);
    r[0] = layout == Layout::Numbered ? id : 0;
    r[1] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), r.begin() + 2);
    return r;
}

// An input report as hidraw reads it: 2, n, payload, zeros to 64 bytes.
Bytes inputReport(const Bytes& payload) {
    // Room for 62 payload bytes after the ID 2 and the count.
    Bytes r(64, 0);
    r[0] = 2;
    r[1] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), r.begin() + 2);
    return r;
}

class AdapterCoreTest : public ::testing::Test {
  protected:
    // Each call replaces the core with a fresh one over the fixture's clock and replies.
    void make(AdapterCore::Options options) {
        core = std::make_unique<AdapterCore>(options, clock, replies);
    }
    uint64_t openFile() {
        uint64_t h = 0;
        EXPECT_EQ(core->open(h), 0);
        return h;
    }
    // An unanswered request yields an Error with errnum -1, so checks fail instead of reaching
    // into an empty map.
    const Answer& answer(uintptr_t n) {
        static const Answer none{Answer::Error, {}, 0, -1};
        const auto it = replies.answers.find(req(n));
        return it == replies.answers.end() ? none : it->second;
    }
    bool answered(uintptr_t n) const { return replies.answers.count(req(n)) != 0; }
    void write(uintptr_t n, uint64_t h, const Bytes& report) {
        core->write(req(n), h, report.data(), report.size());
    }
    // Opens a file and starts a session in the core's layout.
    uint64_t startSession() {
        const uint64_t h = openFile();
        // Report ID 3 with the payload 1 is the start report.
        write(nextRequest++, h, outputReport(core->options().layout, 3, {1}));
        return h;
    }
    // A non-blocking read of 64 bytes; EAGAIN or any other error gives an empty result.
    Bytes readNow(uint64_t h) {
        const uintptr_t n = nextRequest++;
        core->read(req(n), h, 64, true);
        const Answer& a = answer(n);
        return a.kind == Answer::Data ? a.bytes : Bytes{};
    }

    ManualClock clock;
    RecordingReplies replies;
    std::unique_ptr<AdapterCore> core;
    // Helper requests are numbered from 1000 up, clear of the small numbers the tests pick
    // themselves.
    uintptr_t nextRequest = 1000;
};

TEST_F(AdapterCoreTest, CarriesThePayloadBothWaysInEachLayout) {
    for (Layout layout : {Layout::Numbered, Layout::Unnumbered}) {
        SCOPED_TRACE(layout == Layout::Numbered ? "numbered" : "unnumbered");
        // Answers are cleared because the next layout reuses the same request numbers.
        replies = {};
        make({layout});
        const uint64_t h = openFile();
        // Data before the start report reaches no ESC.
        if (layout == Layout::Numbered) {
            write(1, h, outputReport(layout, 1, {0x55}));
            EXPECT_EQ(answer(1).kind, Answer::Written);
            EXPECT_FALSE(core->sessionActive());
        }
        write(2, h, outputReport(layout, 3, {1}));
        EXPECT_EQ(answer(2).kind, Answer::Written);
        // The whole report is counted as written: 64 bytes numbered, 65 unnumbered.
        EXPECT_EQ(answer(2).size, outputReport(layout, 3, {1}).size());
        ASSERT_TRUE(core->sessionActive());
        const uint64_t session = core->session();

        write(3, h, outputReport(layout, 1, {0xA3, 0x00, 0xFF}));
        // The payload goes to the ESC tagged with the session it belongs to.
        const AdapterCore::ToEsc to = core->takeToEsc();
        EXPECT_EQ(to.session, session);
        EXPECT_EQ(to.bytes, (Bytes{0xA3, 0x00, 0xFF}));

        // 130 bytes from the ESC: reports of 62, 62 and 6 payload bytes.
        Bytes stream(130);
        std::iota(stream.begin(), stream.end(), uint8_t{0});
        core->fromEsc(session, stream.data(), stream.size());
        EXPECT_EQ(readNow(h), inputReport(Bytes(stream.begin(), stream.begin() + 62)));
        EXPECT_EQ(readNow(h), inputReport(Bytes(stream.begin() + 62, stream.begin() + 124)));
        EXPECT_EQ(readNow(h), inputReport(Bytes(stream.begin() + 124, stream.end())));
        EXPECT_TRUE(readNow(h).empty());
        // Bytes of a session that is over go nowhere.
        core->fromEsc(session - 1, stream.data(), 5);
        EXPECT_TRUE(readNow(h).empty());
    }
}

TEST_F(AdapterCoreTest, OutputReportsAsTheAdapterSeesThem) {
    // payload cut to the report; reports that are not the adapter's are ignored.
    struct Case {
        const char* name;
        Layout layout;
        Bytes report;
        Bytes toEsc;
    };
    const Case cases[] = {
        {"count beyond the report", Layout::Numbered,
         [] {
             Bytes r(64, 7);
             r[0] = 1;
             // A count of 200 is cut to the 62 bytes the report holds.
             r[1] = 200;
             return r;
         }(),
         Bytes(62, 7)},
        {"count beyond the write", Layout::Numbered, {1, 5, 9, 9}, {9, 9}},
        {"unknown report ID", Layout::Numbered, {2, 1, 9}, {}},
        {"unnumbered without the 0 in front", Layout::Unnumbered, {3, 9, 9, 9}, {9, 9, 9}},
        {"unnumbered, 63 bytes", Layout::Unnumbered,
         [] {
             Bytes r(65, 4);
             r[0] = 0;
             // An unnumbered report has room for 63 payload bytes, its 65 bytes less the leading 0
             // and the count.
             r[1] = 63;
             return r;
         }(),
         Bytes(63, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replies = {};
        make({c.layout});
        const uint64_t h = startSession();
        write(1, h, c.report);
        EXPECT_EQ(answer(1).kind, Answer::Written);
        EXPECT_EQ(core->takeToEsc().bytes, c.toEsc);
    }
    // hidraw refuses writes shorter than two bytes.
    replies = {};
    make({Layout::Numbered});
    const uint64_t h = openFile();
    // A one-byte write is refused with EINVAL.
    write(1, h, {1});
    EXPECT_EQ(answer(1).errnum, EINVAL);
}

TEST_F(AdapterCoreTest, StartReportsBeginSessions) {
    make({Layout::Unnumbered});
    uint64_t h = openFile();
    // The first report of an unnumbered host is its start report; without the payload 1 the ESC
    // stays off.
    write(1, h, outputReport(Layout::Unnumbered, 0, {2}));
    EXPECT_FALSE(core->sessionActive());
    write(2, h, outputReport(Layout::Unnumbered, 0, {1}));
    EXPECT_FALSE(core->sessionActive()) << "only the first report starts";
    core->release(h);

    h = openFile();
    // A fresh file's first report starts a session again.
    write(3, h, outputReport(Layout::Unnumbered, 0, {1}));
    ASSERT_TRUE(core->sessionActive());
    // A second start report: a new session. What the ESC said in the old one and the adapter
    // had not passed on yet (it waits for a frame) is gone, and so is anything late.
    make({Layout::Numbered, 1});
    h = startSession();
    const uint64_t first = core->session();
    const Bytes announce(100, 0x13);
    // 100 bytes arrive and one report of 62 goes out in this frame; the start report that follows
    // drops the 38 bytes still waiting, and late bytes tagged with the old session are dropped
    // too, so pump has nothing left.
    core->fromEsc(first, announce.data(), announce.size());
    clock.advance(1);
    write(4, h, outputReport(Layout::Numbered, 3, {1}));
    EXPECT_EQ(core->session(), first + 1);
    EXPECT_EQ(readNow(h), inputReport(Bytes(62, 0x13))) << "delivered before the restart";
    clock.advance(1);
    core->fromEsc(first, announce.data(), 1);
    EXPECT_EQ(core->pump(), std::nullopt);
    EXPECT_TRUE(readNow(h).empty());
    // The last file closed ends the session.
    core->release(h);
    EXPECT_FALSE(core->sessionActive());
}

TEST_F(AdapterCoreTest, ReadsWaitUnlessNonBlockingAndCanBeInterrupted) {
    make({Layout::Numbered});
    const uint64_t h = startSession();
    // A non-blocking read with nothing queued gets EAGAIN at once.
    core->read(req(1), h, 64, true);
    EXPECT_EQ(answer(1).errnum, EAGAIN);

    // Blocking reads wait in order; each report answers the oldest one, and a 10-byte buffer gets
    // the first 10 bytes of the report.
    core->read(req(2), h, 64, false);
    core->read(req(3), h, 10, false);
    core->read(req(4), h, 64, false);
    EXPECT_FALSE(answered(2));
    const Bytes one = {0xA4};
    core->fromEsc(core->session(), one.data(), 1);
    EXPECT_EQ(answer(2).bytes, inputReport(one)) << "the oldest waiting read first";
    core->fromEsc(core->session(), one.data(), 1);
    const Bytes report = inputReport(one);
    EXPECT_EQ(answer(3).bytes, Bytes(report.begin(), report.begin() + 10))
        << "a short buffer gets the report's start";

    // Interrupting a waiting read answers it with EINTR; a second interrupt must answer nothing,
    // or the recorder would fail the test.
    core->interrupt(req(4));
    EXPECT_EQ(answer(4).errnum, EINTR);
    core->interrupt(req(4));  // answered already: nothing more

    // A caller interrupted before its read was queued.
    replies.interruptedRequests[req(5)] = true;
    // The read sees the mark when it arrives and answers EINTR at once instead of waiting.
    core->read(req(5), h, 64, false);
    EXPECT_EQ(answer(5).errnum, EINTR);
}

TEST_F(AdapterCoreTest, EveryOpenFileGetsEveryReportAndFullQueuesHoldTheEscBack) {
    make({Layout::Numbered});
    const uint64_t a = startSession();
    const uint64_t b = openFile();
    const auto session = core->session();
    // Every open file's queue holds kQueuedReports reports; the three reports beyond that stay
    // with the ESC as 62 × 3 bytes of backlog until the slowest file reads.
    Bytes stream(62 * (AdapterCore::kQueuedReports + 3), 0x5A);
    core->fromEsc(session, stream.data(), stream.size());
    EXPECT_EQ(core->escBacklog(), 62u * 3) << "held back while a queue is full";
    // Poll: readable, always writable.
    EXPECT_EQ(core->poll(a, nullptr), unsigned(POLLIN | POLLRDNORM | POLLOUT | POLLWRNORM));
    for (size_t i = 0; i < AdapterCore::kQueuedReports; ++i)
        ASSERT_FALSE(readNow(a).empty());
    EXPECT_EQ(core->escBacklog(), 62u * 3) << "b has not read yet";
    // b's read frees a slot in every queue, so one report of 62 bytes moves on to both files and
    // the backlog drops by that much.
    ASSERT_FALSE(readNow(b).empty());
    EXPECT_EQ(core->escBacklog(), 62u * 2);
    EXPECT_FALSE(readNow(a).empty());
    // A reader that goes away holds nothing back any more.
    core->release(b);
    // With b gone, the two reports left fit in a's queue.
    EXPECT_EQ(core->escBacklog(), 0u);
}

TEST_F(AdapterCoreTest, PacingMovesOneReportPerFrameEachWay) {
    // With pacing 1 the start report has used the current frame; each later frame lets one write
    // through, pump gives the time of the next frame while work waits and nullopt once nothing
    // does, and the payloads reach the ESC in order.
    make({Layout::Numbered, 1});
    const uint64_t h = startSession();  // the start report takes this frame
    const uint32_t frame = clock.now();
    write(1, h, outputReport(Layout::Numbered, 1, {1}));
    write(2, h, outputReport(Layout::Numbered, 1, {2}));
    EXPECT_FALSE(answered(1)) << "a write waits for its frame";
    EXPECT_EQ(core->pump(), frame + 1);
    clock.advance(1);
    EXPECT_EQ(core->pump(), frame + 2);
    EXPECT_TRUE(answered(1));
    EXPECT_FALSE(answered(2));
    clock.advance(1);
    EXPECT_EQ(core->pump(), std::nullopt);
    EXPECT_EQ(answer(2).kind, Answer::Written);
    EXPECT_EQ(core->takeToEsc().bytes, (Bytes{1, 2}));

    // 100 bytes need two reports: 62 now and 100 − 62 = 38 with the next frame, which the count
    // byte of the last read shows.
    Bytes stream(100, 1);
    core->fromEsc(core->session(), stream.data(), stream.size());
    EXPECT_EQ(readNow(h).size(), 64u);
    EXPECT_TRUE(readNow(h).empty()) << "the second report comes with the next frame";
    EXPECT_EQ(core->pump(), clock.now() + 1);
    clock.advance(1);
    EXPECT_EQ(core->pump(), std::nullopt);
    EXPECT_EQ(readNow(h)[1], 38);
}

TEST_F(AdapterCoreTest, UnpluggedFilesStayDead) {
    make({Layout::Numbered});
    const uint64_t h = startSession();
    const Bytes bytes = {0x13};
    core->fromEsc(core->session(), bytes.data(), 1);
    core->read(req(1), h, 64, false);  // answered by the queued report
    core->read(req(2), h, 64, false);  // waits
    // The queued report answered read 1 and read 2 is waiting, so no data is ready; the next
    // report wakes poll 50.
    EXPECT_EQ(core->poll(h, req(50)) & POLLIN, 0u);
    core->fromEsc(core->session(), bytes.data(), 1);
    EXPECT_EQ(replies.readyPolls, std::vector<AdapterCore::PollHandle>{req(50)});
    (void)core->poll(h, req(51));
    core->fromEsc(core->session(), bytes.data(), 1);  // queued, still readable after the unplug

    // Unplugging wakes the registered poll 51, and poll then shows error and hangup alongside
    // readable for the report still queued; that report can still be read, after which reads fail
    // with EIO and writes, ioctls and new opens with ENODEV.
    core->unplug();
    EXPECT_FALSE(core->plugged());
    EXPECT_EQ(replies.readyPolls.back(), req(51)) << "pollers learn of the loss";
    EXPECT_EQ(core->poll(h, nullptr),
              unsigned(POLLIN | POLLRDNORM | POLLOUT | POLLWRNORM | POLLERR | POLLHUP));
    EXPECT_EQ(readNow(h), inputReport(bytes));
    core->read(req(3), h, 64, false);
    EXPECT_EQ(answer(3).errnum, EIO);
    write(4, h, outputReport(Layout::Numbered, 1, {1}));
    EXPECT_EQ(answer(4).errnum, ENODEV);
    std::vector<uint8_t> out;
    EXPECT_EQ(core->ioctl(h, HIDIOCGRDESCSIZE, nullptr, 0, 4, out), -ENODEV);
    uint64_t other = 0;
    EXPECT_EQ(core->open(other), -ENODEV);
    EXPECT_FALSE(core->sessionActive());

    core->plug();
    // After plugging back in, a new file gets a new handle and, with nothing queued, polls only
    // writable; the file from before stays dead.
    const uint64_t again = openFile();
    EXPECT_NE(again, h);
    EXPECT_EQ(core->poll(again, nullptr), unsigned(POLLOUT | POLLWRNORM));
    write(5, h, outputReport(Layout::Numbered, 3, {1}));
    EXPECT_EQ(answer(5).errnum, ENODEV) << "a file from before the unplug stays dead";
    core->release(h);
    core->release(again);
}

TEST_F(AdapterCoreTest, DeniedAccessUntilGranted) {
    // The third option denies access: only the first refusal's time, 5000, is kept, the first open
    // after grant is dated 6000, and access denies writing while the existence check passes.
    make({Layout::Numbered, 0, true});
    uint64_t h = 0;
    clock.set(5000);
    EXPECT_EQ(core->open(h), -EACCES);
    clock.set(6000);
    EXPECT_EQ(core->open(h), -EACCES);
    EXPECT_EQ(core->firstDeniedAt(), 5000u);
    EXPECT_EQ(core->firstOpenAt(), std::nullopt);
    EXPECT_EQ(core->access(W_OK), -EACCES);
    EXPECT_EQ(core->access(F_OK), 0);
    core->grant();
    EXPECT_EQ(core->open(h), 0);
    EXPECT_EQ(core->firstOpenAt(), 6000u);
    EXPECT_EQ(core->access(R_OK | W_OK), 0);
}

TEST_F(AdapterCoreTest, HidIoctls) {
    make({Layout::Unnumbered});
    // The physical path given here comes back from the phys ioctl.
    core->setPhysical("usb-vhci_hcd.0-1/input0", "TVK00001");
    const uint64_t h = openFile();
    const Bytes descriptor = FakeHidAdapter::reportDescriptor(Layout::Unnumbered);
    const auto le32 = [](uint32_t v) {
        return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    // The descriptor ioctl returns the size word followed by the descriptor, as in
    // hidraw_report_descriptor.
    Bytes fullDescriptor = le32(static_cast<uint32_t>(descriptor.size()));
    fullDescriptor.insert(fullDescriptor.end(), descriptor.begin(), descriptor.end());
    const std::string name = AdapterCore::kName;
    struct Case {
        const char* what;
        unsigned command;
        int result;
        Bytes out;
    };
    const Case cases[] = {
        {"descriptor size", HIDIOCGRDESCSIZE, 0, le32(static_cast<uint32_t>(descriptor.size()))},
        {"descriptor", HIDIOCGRDESC, 0, fullDescriptor},
        {"raw info", HIDIOCGRAWINFO, 0, {3, 0, 0, 0, 0xC4, 0x10, 0xA7, 0xFC}},
        {"name", HIDIOCGRAWNAME(256), int(name.size() + 1),
         [&] {
             Bytes b(name.begin(), name.end());
             b.push_back(0);
             return b;
         }()},
        {"name cut to the buffer", HIDIOCGRAWNAME(6), 6, Bytes(name.begin(), name.begin() + 6)},
        {"phys", HIDIOCGRAWPHYS(64), 24,
         [] {
             const std::string p = "usb-vhci_hcd.0-1/input0";
             Bytes b(p.begin(), p.end());
             b.push_back(0);
             return b;
         }()},
        {"feature report", HIDIOCGFEATURE(8), -EPIPE, {}},
        {"set feature report", HIDIOCSFEATURE(8), -EPIPE, {}},
        {"another driver's ioctl", _IOR('U', 1, int), -EINVAL, {}},
        {"unknown hidraw ioctl", _IOR('H', 0x7F, int), -ENOTTY, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        // The buffer length is taken from the ioctl number, so the length-encoded name, phys and
        // feature ioctls get 256, 6, 64 and 8 bytes.
        EXPECT_EQ(core->ioctl(h, c.command, nullptr, 0, _IOC_SIZE(c.command), out), c.result);
        EXPECT_EQ(out, c.out);
    }
}

}  // namespace
}  // namespace torvik::sim
