/*
 * Emulates a hidraw USB HID adapter that sits between a host program using the device file and a
 * simulated ESC. File operations arrive with a Request; their answers are collected in a Batch
 * while mutex_ is held and are handed to Replies only after the lock is released. handleReport
 * parses the output reports that the host writes: a start report opens a new session, and data
 * reports append bytes to toEsc_, which the ESC side drains through takeToEsc. The ESC's answers
 * come back through fromEsc, and formReports cuts them into 64-byte input reports queued on every
 * live file. When paceMs is set, at most one output report and one input report pass per frame,
 * and pump tells the caller when to call again.
 */
#include "sim/virtual_adapter/adapter_core.h"

#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace torvik::sim {

namespace {

// Every input report on the wire: 64 bytes, "2, n, payload" (2 is the report ID when numbered,
// the marker when not).
constexpr size_t kInputReportBytes = 64;
// Each input report holds a marker byte and a length byte before its payload, so one report
// carries at most 62 ESC bytes.
constexpr size_t kInputHeader = 2;
constexpr uint8_t kInputMarker = FakeHidAdapter::kInputReportId;
// A start report only starts a session when its first payload byte equals this value.
constexpr uint8_t kStartPayload = 1;

// The ioctl numbers that carry their buffer length.
constexpr unsigned kNrRawName = _IOC_NR(HIDIOCGRAWNAME(0));
constexpr unsigned kNrRawPhys = _IOC_NR(HIDIOCGRAWPHYS(0));
constexpr unsigned kNrRawUniq = _IOC_NR(HIDIOCGRAWUNIQ(0));
constexpr unsigned kNrFeatureReports[] = {
    _IOC_NR(HIDIOCSFEATURE(0)), _IOC_NR(HIDIOCGFEATURE(0)), _IOC_NR(HIDIOCSINPUT(0)),
    _IOC_NR(HIDIOCGINPUT(0)),   _IOC_NR(HIDIOCSOUTPUT(0)),  _IOC_NR(HIDIOCGOUTPUT(0)),
};

// A text as HIDIOCGRAWNAME gives it: with its NUL, cut to the caller's buffer.
int textAnswer(const std::string& text, size_t outSize, std::vector<uint8_t>& out) {
    // For example, text "abc" with outSize 2 gives n = 2 and the bytes "ab", without the NUL. With
    // outSize 10 it gives all 4 bytes, NUL included. The return value is the number of bytes kept.
    const size_t n = std::min(text.size() + 1, outSize);
    out.assign(text.begin(), text.end());
    out.push_back(0);
    out.resize(n);
    return static_cast<int>(n);
}

// Copies the value's bytes in host byte order.
template <typename T>
void appendValue(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

// Each file operation declares its Batch before its lock_guard, so the guard is destroyed first
// and this destructor runs after mutex_ is released. Replies and the wake-up callback are
// therefore never called with the lock held.
class AdapterCore::Batch {
  public:
    explicit Batch(AdapterCore& core) : core_(core) {}
    ~Batch() {
        Replies& r = core_.replies_;
        for (auto& a : answers_) {
            switch (a.kind) {
                case Kind::Data:
                    r.data(a.target, a.bytes.data(), a.bytes.size());
                    break;
                case Kind::Written:
                    r.written(a.target, a.size);
                    break;
                case Kind::Error:
                    r.error(a.target, a.errnum);
                    break;
                case Kind::PollReady:
                    r.pollReady(a.target);
                    break;
                case Kind::DropPoll:
                    r.dropPoll(a.target);
                    break;
            }
        }
        if (!wake_)
            return;
        std::function<void()> wakeUp;
        {
            std::lock_guard lock(core_.mutex_);
            // The callback is copied under the lock so that a concurrent setWakeUp cannot change
            // it during the call; the copy then runs unlocked.
            wakeUp = core_.wakeUp_;
        }
        if (wakeUp)
            wakeUp();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void data(Request r, std::vector<uint8_t> bytes) {
        answers_.push_back({Kind::Data, r, std::move(bytes), 0, 0});
    }
    void written(Request r, size_t size) { answers_.push_back({Kind::Written, r, {}, size, 0}); }
    void error(Request r, int errnum) { answers_.push_back({Kind::Error, r, {}, 0, errnum}); }
    void pollReady(PollHandle h) { answers_.push_back({Kind::PollReady, h, {}, 0, 0}); }
    void dropPoll(PollHandle h) { answers_.push_back({Kind::DropPoll, h, {}, 0, 0}); }
    void wake() { wake_ = true; }

  private:
    enum class Kind { Data, Written, Error, PollReady, DropPoll };
    struct Answer {
        Kind kind;
        void* target;
        std::vector<uint8_t> bytes;
        size_t size;
        int errnum;
    };
    AdapterCore& core_;
    std::vector<Answer> answers_;
    bool wake_ = false;
};

AdapterCore::AdapterCore(Options options, Clock& clock, Replies& replies)
    : options_(options), clock_(clock), replies_(replies), denied_(options.denyAccess) {}

void AdapterCore::setWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

void AdapterCore::setPhysical(std::string phys, std::string uniq) {
    std::lock_guard lock(mutex_);
    phys_ = std::move(phys);
    uniq_ = std::move(uniq);
}

// Divides time into frames of paceMs. With paceMs 4, time 10 is frame 2. A paceMs of 0 gives no
// frame and turns pacing off.
std::optional<uint32_t> AdapterCore::frameNow() const {
    if (options_.paceMs == 0)
        return std::nullopt;
    return clock_.now() / options_.paceMs;
}

// ---- file operations ----------------------------------------------------------------------

int AdapterCore::open(uint64_t& handle) {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return -ENODEV;
    if (denied_) {
        // Only the first refused open is timed; later ones keep that time.
        if (!firstDeniedAt_)
            firstDeniedAt_ = clock_.now();
        batch.wake();
        return -EACCES;
    }
    if (!firstOpenAt_)
        firstOpenAt_ = clock_.now();
    // If no live file remains, this open begins a new host session, so a start seen earlier is
    // forgotten.
    const bool firstFile = std::none_of(files_.begin(), files_.end(),
                                        [this](const auto& f) { return live(f.second); });
    if (firstFile) {
        // A new host: an unnumbered adapter takes its first output report as the start report.
        started_ = false;
        firstOutputSeen_ = false;
    }
    handle = nextHandle_++;
    // The file is stamped with the current generation, which an unplug later raises past it.
    files_[handle].generation = generation_;
    batch.wake();
    return 0;
}

void AdapterCore::release(uint64_t handle) {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    const auto it = files_.find(handle);
    if (it == files_.end())
        return;
    File& file = it->second;
    // A release fails every read still waiting on this file with EIO and drops the file's poll
    // registration.
    for (const auto& r : file.reads)
        batch.error(r.request, EIO);
    if (file.poll)
        batch.dropPoll(file.poll);
    const bool wasLive = live(file);
    files_.erase(it);
    const bool othersLive =
        std::any_of(files_.begin(), files_.end(), [this](const auto& f) { return live(f.second); });
    // The session ends and both byte queues are emptied only when the last live file goes.
    if (wasLive && !othersLive) {
        // Nobody polls the adapter any more: the session with the ESC ends.
        started_ = false;
        fromEsc_.clear();
        toEsc_.clear();
    } else {
        // The file may have been the one whose full queue held the ESC back.
        formReports(batch);
    }
    batch.wake();
}

int AdapterCore::access(int mask) {
    std::lock_guard lock(mutex_);
    if (denied_ && (mask & (R_OK | W_OK)) != 0)
        return -EACCES;
    return 0;
}

void AdapterCore::read(Request request, uint64_t handle, size_t size, bool nonBlocking) {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    const auto it = files_.find(handle);
    if (it == files_.end()) {
        batch.error(request, EBADF);
        return;
    }
    File& file = it->second;
    // Queued reports are served first, even on a file that is no longer live, so reports queued
    // before an unplug can still be read.
    if (!file.reports.empty()) {
        file.reads.push_back({request, size});
        deliver(file, batch);
        // A reader made room: held-back ESC bytes may move now.
        formReports(batch);
        if (!fromEsc_.empty())
            batch.wake();
        return;
    }
    if (!live(file)) {
        batch.error(request, EIO);
        return;
    }
    // The order matters. On an empty queue, a dead file gives EIO before a non-blocking read gets
    // EAGAIN, and a request that is already interrupted fails with EINTR instead of waiting.
    if (nonBlocking) {
        batch.error(request, EAGAIN);
        return;
    }
    if (replies_.interrupted(request)) {
        batch.error(request, EINTR);
        return;
    }
    // The read now waits until formReports delivers a report, interrupt cancels it, or release or
    // unplug fails it.
    file.reads.push_back({request, size});
}

void AdapterCore::interrupt(Request request) {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    // Searches every file for the waiting read. A request found nowhere, such as one already
    // answered, is ignored.
    for (auto& [handle, file] : files_) {
        const auto it =
            std::find_if(file.reads.begin(), file.reads.end(),
                         [request](const PendingRead& r) { return r.request == request; });
        if (it != file.reads.end()) {
            file.reads.erase(it);
            batch.error(request, EINTR);
            return;
        }
    }
}

void AdapterCore::write(Request request, uint64_t handle, const uint8_t* report, size_t size) {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    const auto it = files_.find(handle);
    if (it == files_.end()) {
        batch.error(request, EBADF);
        return;
    }
    if (!live(it->second)) {
        batch.error(request, ENODEV);
        return;
    }
    // A write of fewer than two bytes, or of more than kMaxWrite, fails with EINVAL before
    // anything is queued.
    if (!report || size < 2 || size > kMaxWrite) {
        batch.error(request, EINVAL);
        return;
    }
    // The write is stamped with the current generation, so an unplug before it is processed fails
    // it with ENODEV.
    writes_.push_back({request, generation_, std::vector<uint8_t>(report, report + size)});
    processWrites(batch);
    // A write held back by pacing stays queued, and the wake-up prompts the caller to pump again.
    if (!writes_.empty())
        batch.wake();
}

unsigned AdapterCore::poll(uint64_t handle, PollHandle pollHandle) {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    const auto it = files_.find(handle);
    if (it == files_.end()) {
        // For an unknown handle, a poll handle passed in is still dropped, so it is not left
        // waiting.
        if (pollHandle)
            batch.dropPoll(pollHandle);
        return POLLERR | POLLNVAL;
    }
    File& file = it->second;
    if (pollHandle) {
        // A new registration replaces the previous one, which is dropped. formReports fires the
        // registration once when a report arrives.
        if (file.poll)
            batch.dropPoll(file.poll);
        file.poll = pollHandle;
    }
    // Always writable, as hidraw.
    unsigned events = POLLOUT | POLLWRNORM;
    if (!file.reports.empty())
        events |= POLLIN | POLLRDNORM;
    if (!live(file))
        events |= POLLERR | POLLHUP;
    return events;
}

int AdapterCore::ioctl(uint64_t handle, unsigned command, const uint8_t* in, size_t inSize,
                       size_t outSize, std::vector<uint8_t>& out) {
    out.clear();
    const int result = answerIoctl(handle, command, in, inSize, outSize, out);
    // Never more than the caller's buffer holds.
    out.resize(std::min(out.size(), outSize));
    return result;
}

int AdapterCore::answerIoctl(uint64_t handle, unsigned command, const uint8_t* in, size_t inSize,
                             size_t outSize, std::vector<uint8_t>& out) {
    (void)in;
    (void)inSize;
    std::lock_guard lock(mutex_);
    const auto it = files_.find(handle);
    if (it == files_.end())
        return -EBADF;
    if (!live(it->second))
        return -ENODEV;
    if (_IOC_TYPE(command) != 'H')
        return -EINVAL;
    // The descriptor depends on whether the layout is numbered or unnumbered.
    const auto descriptor = FakeHidAdapter::reportDescriptor(options_.layout);
    if (command == HIDIOCGRDESCSIZE) {
        appendValue(out, static_cast<int32_t>(descriptor.size()));
        return 0;
    }
    if (command == HIDIOCGRDESC) {
        // The size field comes back as the descriptor's size, then the descriptor.
        appendValue(out, static_cast<uint32_t>(descriptor.size()));
        out.insert(out.end(), descriptor.begin(), descriptor.end());
        return 0;
    }
    if (command == HIDIOCGRAWINFO) {
        // Bus type, vendor and product, in the field order of struct hidraw_devinfo.
        appendValue(out, uint32_t{kBusUsb});
        appendValue(out, static_cast<int16_t>(kVendorId));
        appendValue(out, static_cast<int16_t>(kProductId));
        return 0;
    }
    // The name, phys, uniq and report ioctls encode the buffer length inside the command, so they
    // are matched by their number only.
    const unsigned nr = _IOC_NR(command);
    if (std::find(std::begin(kNrFeatureReports), std::end(kNrFeatureReports), nr) !=
        std::end(kNrFeatureReports)) {
        // The adapter answers no GET_REPORT or SET_REPORT: its endpoint stalls.
        return -EPIPE;
    }
    // From here on, only read-direction commands are answered.
    if (_IOC_DIR(command) != _IOC_READ)
        return -EINVAL;
    if (nr == kNrRawName)
        return textAnswer(kName, outSize, out);
    if (nr == kNrRawPhys)
        return textAnswer(phys_, outSize, out);
    if (nr == kNrRawUniq)
        return textAnswer(uniq_, outSize, out);
    // Any other 'H' ioctl is unknown to this adapter.
    return -ENOTTY;
}

// ---- the ESC's side -----------------------------------------------------------------------

uint64_t AdapterCore::session() const {
    std::lock_guard lock(mutex_);
    // session_ rises with every start report. The ESC side passes it back to fromEsc, so bytes
    // meant for an earlier session are dropped.
    return session_;
}

bool AdapterCore::sessionActive() const {
    std::lock_guard lock(mutex_);
    return started_ && plugged_ && std::any_of(files_.begin(), files_.end(), [this](const auto& f) {
               return live(f.second);
           });
}

AdapterCore::ToEsc AdapterCore::takeToEsc() {
    std::lock_guard lock(mutex_);
    // Hands over every byte written since the last call, together with the session they belong to.
    // toEsc_ is cleared after the move so it is left empty.
    ToEsc out{session_, std::move(toEsc_)};
    toEsc_.clear();
    return out;
}

void AdapterCore::fromEsc(uint64_t session, const uint8_t* bytes, size_t size) {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    // Bytes from an old session, bytes sent before a start or while unplugged, and empty calls are
    // dropped without being counted.
    if (session != session_ || !started_ || !plugged_ || size == 0)
        return;
    fromEsc_.insert(fromEsc_.end(), bytes, bytes + size);
    counters_.bytesFromEsc += static_cast<long>(size);
    formReports(batch);
}

size_t AdapterCore::escBacklog() const {
    std::lock_guard lock(mutex_);
    return fromEsc_.size();
}

// Processes waiting writes and forms reports. With pacing, it then returns the start of the next
// frame if anything is still held back: paceMs 4 at time 10 returns 12. Without pacing, or with
// nothing waiting, it returns nullopt.
std::optional<uint32_t> AdapterCore::pump() {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    processWrites(batch);
    formReports(batch);
    if (options_.paceMs == 0)
        return std::nullopt;
    // Held-back ESC bytes only count when a report could be queued. Bytes stalled by a full reader
    // queue wait for a read instead, and read calls formReports itself.
    const bool waiting = !writes_.empty() || (!fromEsc_.empty() && roomForReport());
    if (!waiting)
        return std::nullopt;
    return (clock_.now() / options_.paceMs + 1) * options_.paceMs;
}

// The slowest live reader sets the pace: one live file with kQueuedReports queued stops reports
// for all files. With no live file there is no room.
bool AdapterCore::roomForReport() const {
    bool anyLive = false;
    for (const auto& [handle, file] : files_) {
        if (!live(file))
            continue;
        anyLive = true;
        if (file.reports.size() >= kQueuedReports)
            return false;
    }
    return anyLive;
}

void AdapterCore::formReports(Batch& batch) {
    // Each pass makes one report and copies it to every live file. With pacing, a second report in
    // the same frame waits for pump.
    while (!fromEsc_.empty() && plugged_ && roomForReport()) {
        const auto frame = frameNow();
        if (frame && lastInFrame_ == frame)
            break;
        lastInFrame_ = frame;
        std::vector<uint8_t> report(kInputReportBytes, 0);
        // For example, 100 waiting bytes give a report with length 62, then a report with length
        // 38. Payload bytes past the length stay 0.
        const size_t n = std::min(fromEsc_.size(), kInputReportBytes - kInputHeader);
        report[0] = kInputMarker;
        report[1] = static_cast<uint8_t>(n);
        std::copy_n(fromEsc_.begin(), n, report.begin() + kInputHeader);
        fromEsc_.erase(fromEsc_.begin(), fromEsc_.begin() + static_cast<std::ptrdiff_t>(n));
        ++counters_.inputReports;
        for (auto& [handle, file] : files_) {
            if (!live(file))
                continue;
            file.reports.push_back(report);
            deliver(file, batch);
            // A poll registration fires once and is then cleared; the host registers again with
            // its next poll.
            if (file.poll) {
                batch.pollReady(file.poll);
                file.poll = nullptr;
            }
        }
    }
}

void AdapterCore::deliver(File& file, Batch& batch) {
    // Waiting reads and queued reports are paired oldest first until either runs out.
    while (!file.reads.empty() && !file.reports.empty()) {
        const PendingRead read = file.reads.front();
        file.reads.pop_front();
        std::vector<uint8_t> report = std::move(file.reports.front());
        file.reports.pop_front();
        // A short buffer gets the start of the report; the rest is lost, as with hidraw.
        report.resize(std::min(report.size(), read.size));
        batch.data(read.request, std::move(report));
    }
}

void AdapterCore::processWrites(Batch& batch) {
    while (!writes_.empty()) {
        PendingWrite& next = writes_.front();
        // Writes stamped before an unplug fail with ENODEV without using up the frame.
        if (next.generation != generation_) {
            batch.error(next.request, ENODEV);
            writes_.pop_front();
            continue;
        }
        const auto frame = frameNow();
        // With pacing, only one output report is handled per frame; the rest wait for a later
        // pump.
        if (frame && lastOutFrame_ == frame)
            break;
        lastOutFrame_ = frame;
        handleReport(next.report);
        batch.written(next.request, next.report.size());
        writes_.pop_front();
        batch.wake();
    }
}

void AdapterCore::handleReport(const std::vector<uint8_t>& report) {
    ++counters_.outputReports;
    const bool numbered = options_.layout == Layout::Numbered;
    // What reaches the adapter: hidraw takes off a 0 in front (no report ID); a numbered report
    // keeps its ID. The adapter reads as many bytes as its report has.
    size_t skip = (!numbered && report[0] == 0) ? 1 : 0;
    const uint8_t* wire = report.data() + skip;
    // The adapter reads no more than one 64-byte report, so a longer write is cut.
    const size_t wireSize = std::min(report.size() - skip, kInputReportBytes);
    uint8_t id = 0;
    if (numbered) {
        id = wire[0];
        ++wire;
    }
    const size_t header = numbered ? 2 : 1;
    if (wireSize < header) {
        ++counters_.ignoredReports;
        return;
    }
    // The length byte is trusted only up to the number of bytes actually present.
    const size_t n = std::min<size_t>(wire[0], wireSize - header);
    const uint8_t* payload = wire + 1;
    const bool startPayload = n >= 1 && payload[0] == kStartPayload;

    bool start = false;
    bool data = false;
    if (numbered) {
        start = id == FakeHidAdapter::kStartReportId;
        data = id == FakeHidAdapter::kDataReportId;
    } else if (!firstOutputSeen_) {
        firstOutputSeen_ = true;
        start = true;
    } else {
        data = true;
    }
    if (start && startPayload) {
        // The ESC is switched on anew: what either side had not yet passed on is gone.
        started_ = true;
        // The new session number makes fromEsc drop answers that the ESC side still sends for the
        // old session.
        ++session_;
        fromEsc_.clear();
        toEsc_.clear();
        // Clearing the last input frame lets the new session's first report go out without waiting
        // for the next frame.
        lastInFrame_.reset();
        return;
    }
    if (data && started_) {
        toEsc_.insert(toEsc_.end(), payload, payload + n);
        counters_.bytesToEsc += static_cast<long>(n);
        return;
    }
    // Data that arrives before a start, and a report that is neither start nor data, only raise
    // ignoredReports.
    ++counters_.ignoredReports;
}

// ---- plugging and access ------------------------------------------------------------------

void AdapterCore::unplug() {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return;
    plugged_ = false;
    // Writes still queued fail with ENODEV below. Open files keep the older generation they were
    // stamped with.
    ++generation_;
    hangUp(batch);
    batch.wake();
}

void AdapterCore::hangUp(Batch& batch) {
    for (auto& [handle, file] : files_) {
        // Reports already queued stay readable; a reader waiting for more learns of the loss.
        for (const auto& r : file.reads)
            batch.error(r.request, EIO);
        file.reads.clear();
        if (file.poll) {
            batch.pollReady(file.poll);
            file.poll = nullptr;
        }
    }
    for (const auto& w : writes_)
        batch.error(w.request, ENODEV);
    writes_.clear();
    started_ = false;
    fromEsc_.clear();
    toEsc_.clear();
}

void AdapterCore::plug() {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    // Plugging in again lets new opens succeed. Files opened before the unplug keep their old
    // generation.
    plugged_ = true;
    batch.wake();
}

bool AdapterCore::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

void AdapterCore::grant() {
    Batch batch(*this);
    std::lock_guard lock(mutex_);
    // Only clears the denial; firstDeniedAt_ keeps the time of the first refused open.
    denied_ = false;
    batch.wake();
}

bool AdapterCore::accessDenied() const {
    std::lock_guard lock(mutex_);
    return denied_;
}

std::optional<uint32_t> AdapterCore::firstOpenAt() const {
    std::lock_guard lock(mutex_);
    return firstOpenAt_;
}

std::optional<uint32_t> AdapterCore::firstDeniedAt() const {
    std::lock_guard lock(mutex_);
    return firstDeniedAt_;
}

AdapterCore::Counters AdapterCore::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

}  // namespace torvik::sim
