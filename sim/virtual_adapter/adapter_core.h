#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/fake_hid_adapter.h"

namespace torvik::sim {

// The USB link adapter as its hidraw node shows it: what open, read, write, poll and the HID
// ioctls do, with the ESC's byte stream on the other side. No I/O of its own: the file system
// that serves the node calls in, the relay to the ESC feeds and drains the stream, and answers
// that had to wait go out through Replies.
//
// Reports are those of the fake adapter (FakeHidAdapter::reportDescriptor): numbered, input report
// 2 and output reports 1 (data) and 3 (start), "ID, n, payload"; unnumbered, 64 bytes on the wire,
// input "2, n, payload", output "n, payload" after the 0 that hidraw takes off. The start report
// (the first output report of an unnumbered session) begins a new session with the ESC.
//
// Like hidraw, every open file gets every input report, at most kQueuedReports of them; the
// adapter holds the ESC's bytes back while a reader's queue is full, as a device whose endpoint
// is not polled would. With pacing, at most one report per frame moves in each direction, and a
// write returns once its frame has come, as on a full-speed interrupt endpoint.
//
// Thread-safe: the file system and the relay call in from their own threads. Replies run outside
// the lock.
class AdapterCore {
  public:
    using Layout = FakeHidAdapter::Layout;
    // The file system's handles of a waiting request and of a poll registration.
    using Request = void*;
    using PollHandle = void*;

    class Replies {
      public:
        virtual ~Replies() = default;
        virtual void data(Request request, const uint8_t* bytes, size_t size) = 0;
        virtual void written(Request request, size_t size) = 0;
        virtual void error(Request request, int errnum) = 0;
        // Whether the caller of a request gave up on it (a signal); asked under the lock.
        [[nodiscard]] virtual bool interrupted(Request request) = 0;
        // Tells the poller that the node is ready, and lets go of the handle.
        virtual void pollReady(PollHandle handle) = 0;
        // Lets go of a handle without telling anybody.
        virtual void dropPoll(PollHandle handle) = 0;
    };

    struct Options {
        Layout layout = Layout::Numbered;
        // Frame length in milliseconds; 0: no pacing.
        uint32_t paceMs = 0;
        // Opens fail with EACCES until grant().
        bool denyAccess = false;
    };

    // Input reports a file holds before the adapter waits for its reader (hidraw's buffer).
    static constexpr size_t kQueuedReports = 64;
    // Largest write hidraw takes.
    static constexpr size_t kMaxWrite = 16384;
    static constexpr uint16_t kBusUsb = 3;
    static constexpr uint16_t kVendorId = 0x10C4;
    static constexpr uint16_t kProductId = 0xFCA7;
    static constexpr const char* kName = "Torvik USB Link Adapter";

    AdapterCore(Options options, Clock& clock, Replies& replies);
    AdapterCore(const AdapterCore&) = delete;
    AdapterCore& operator=(const AdapterCore&) = delete;

    // Called (with no lock held) whenever the relay has something new to do.
    void setWakeUp(std::function<void()> wakeUp);
    // PHYS and UNIQ of the plugged-in adapter (HIDIOCGRAWPHYS, HIDIOCGRAWUNIQ).
    void setPhysical(std::string phys, std::string uniq);

    // ---- the node's file operations; errors are negative errno values ------------------------
    // A new open file; its handle in `handle`.
    [[nodiscard]] int open(uint64_t& handle);
    void release(uint64_t handle);
    [[nodiscard]] int access(int mask);
    // One input report, cut to `size` bytes; waits (answering through Replies) unless
    // `nonBlocking`.
    void read(Request request, uint64_t handle, size_t size, bool nonBlocking);
    // The caller of a waiting read gave up: it is answered with EINTR.
    void interrupt(Request request);
    // One output report, ID byte first (0 for the unnumbered layout); answered through Replies.
    void write(Request request, uint64_t handle, const uint8_t* report, size_t size);
    // POLLIN/POLLOUT/POLLERR/POLLHUP as hidraw reports them; with a handle, the poller is told
    // when that changes (one handle per file, the newest kept).
    [[nodiscard]] unsigned poll(uint64_t handle, PollHandle pollHandle);
    // The HID ioctls: the result (>= 0) with `out` filled (at most `outSize` bytes), or -errno.
    [[nodiscard]] int ioctl(uint64_t handle, unsigned command, const uint8_t* in, size_t inSize,
                            size_t outSize, std::vector<uint8_t>& out);

    // ---- the ESC's side ----------------------------------------------------------------------
    // Starts of a session with the ESC (start reports), counted; the relay connects anew for each.
    [[nodiscard]] uint64_t session() const;
    // Whether the ESC should be connected: a session started, the adapter is plugged in and
    // somebody holds it open.
    [[nodiscard]] bool sessionActive() const;
    struct ToEsc {
        uint64_t session = 0;
        std::vector<uint8_t> bytes;
    };
    // The payload the host sent since the last call, with the session it belongs to.
    [[nodiscard]] ToEsc takeToEsc();
    // Bytes from the ESC, for `session` (dropped when that session is over).
    void fromEsc(uint64_t session, const uint8_t* bytes, size_t size);
    // ESC bytes not yet in a report.
    [[nodiscard]] size_t escBacklog() const;
    // Moves what the frames allow; the tick count at which the next frame with more to move
    // begins, or nullopt when nothing waits for a frame.
    [[nodiscard]] std::optional<uint32_t> pump();

    // ---- plugging and access -----------------------------------------------------------------
    // Files open before an unplug stay dead: reads give EIO once their queue is empty, writes
    // and ioctls ENODEV, poll POLLERR|POLLHUP. Opens fail with ENODEV until plug().
    void unplug();
    void plug();
    [[nodiscard]] bool plugged() const;
    void grant();
    [[nodiscard]] bool accessDenied() const;
    // The tick count of the first open that succeeded, and of the first that was refused.
    [[nodiscard]] std::optional<uint32_t> firstOpenAt() const;
    [[nodiscard]] std::optional<uint32_t> firstDeniedAt() const;

    struct Counters {
        long inputReports = 0;
        long outputReports = 0;
        long ignoredReports = 0;
        long bytesToEsc = 0;
        long bytesFromEsc = 0;
    };
    [[nodiscard]] Counters counters() const;

    [[nodiscard]] const Options& options() const { return options_; }

  private:
    struct PendingRead {
        Request request = nullptr;
        size_t size = 0;
    };
    struct File {
        uint64_t generation = 0;
        std::deque<std::vector<uint8_t>> reports;
        std::deque<PendingRead> reads;
        PollHandle poll = nullptr;
    };
    struct PendingWrite {
        Request request = nullptr;
        uint64_t generation = 0;
        std::vector<uint8_t> report;
    };
    // Answers collected under the lock and sent once it is released.
    class Batch;

    [[nodiscard]] bool live(const File& file) const { return file.generation == generation_; }
    [[nodiscard]] int answerIoctl(uint64_t handle, unsigned command, const uint8_t* in,
                                  size_t inSize, size_t outSize, std::vector<uint8_t>& out);
    [[nodiscard]] bool roomForReport() const;
    [[nodiscard]] std::optional<uint32_t> frameNow() const;
    void formReports(Batch& batch);
    void processWrites(Batch& batch);
    void handleReport(const std::vector<uint8_t>& report);
    void deliver(File& file, Batch& batch);
    void hangUp(Batch& batch);

    const Options options_;
    Clock& clock_;
    Replies& replies_;
    std::function<void()> wakeUp_;

    mutable std::mutex mutex_;
    std::map<uint64_t, File> files_;
    uint64_t nextHandle_ = 1;
    uint64_t generation_ = 1;
    bool plugged_ = true;
    bool denied_;
    bool started_ = false;
    // The unnumbered layout has no start report ID: the host's first output report is the start.
    bool firstOutputSeen_ = false;
    uint64_t session_ = 0;
    std::deque<uint8_t> fromEsc_;
    std::vector<uint8_t> toEsc_;
    std::deque<PendingWrite> writes_;
    std::optional<uint32_t> lastInFrame_;
    std::optional<uint32_t> lastOutFrame_;
    std::optional<uint32_t> firstOpenAt_;
    std::optional<uint32_t> firstDeniedAt_;
    std::string phys_;
    std::string uniq_;
    Counters counters_;
};

}  // namespace torvik::sim
