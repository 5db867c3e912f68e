/*
 * Simulates the USB link adapter as a HID transport in front of an EscSimulator. open() returns an
 * AdapterConnection for the adapter path or an OtherConnection for a listed extra interface.
 * Connections and monitors share one State through a shared_ptr, which keeps it alive as long as
 * any of them exists. Writes turn output reports into bytes for the device, and reads pack the
 * device's pending output (or injected reports) into input reports. Every State access takes its
 * mutex, and waits release it before sleeping on the Clock. Unplugging bumps a counter that
 * retires earlier connections and signals every registered FakeMonitor.
 */
#include "sim/fake_hid_adapter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "link/link_base.h"

namespace torvik::sim {

namespace {

// The errno text hidraw gives for each kind of open failure.
const char* openFailureText(HidOpenFailure kind) {
    switch (kind) {
        case HidOpenFailure::AccessDenied:
            return "Permission denied";
        case HidOpenFailure::Busy:
            return "Device or resource busy";
        case HidOpenFailure::Gone:
            return "No such device";
        case HidOpenFailure::NotFound:
            return "No such file or directory";
        default:
            return "Input/output error";
    }
}

// The two handles differ, so the adapter's connection never reports the same handle as any other
// connection.
constexpr int kAdapterHandle = 7;
constexpr int kOtherHandle = 9;

// Declared here because State keeps FakeMonitor pointers and is defined before the class.
class FakeMonitor;

}  // namespace

// State shared by the transport, its connections and its monitors. After construction, members
// below the mutex are touched only with the mutex held, which FakeMonitor::push and
// AdapterConnection::usable rely on.
struct FakeHidAdapter::State {
    State(EscSimulator& d, Clock& c, Options o) : device(d), clock(c), options(o) {}

    EscSimulator& device;
    Clock& clock;
    Options options;

    mutable std::mutex mutex;
    std::vector<Interface> front;
    std::vector<Interface> back;
    std::string adapterPath = kAdapterPath;
    bool plugged = true;
    HidOpenFailure failOpen = HidOpenFailure::None;
    HidOpenFailure lastOpenFailure = HidOpenFailure::None;
    bool stalled = false;
    // A connection stores this count when opened and is unusable once it changes, so a connection
    // opened before an unplug stays dead even after plug().
    uint64_t unplugs = 0;
    // Set by the first start report after open and cleared by open(). In the unnumbered layout it
    // decides whether a report-ID-0 report starts or carries data, and writesToFail only counts
    // down once it is set.
    bool started = false;
    // Bytes the ESC sent that no input report has carried yet.
    std::deque<uint8_t> fromDevice;
    // Whole reports handed out before any device bytes, one per read.
    std::deque<std::vector<uint8_t>> injected;
    // Every output report writeReport accepted, exactly as written, including start reports and
    // reports too short to carry data.
    std::vector<std::vector<uint8_t>> outputs;
    int opens = 0;
    int writesToFail = 0;
    // Clock ticks of the last delivered input and accepted output report, used for pacing; open()
    // resets both.
    std::optional<uint32_t> lastInFrame;
    std::optional<uint32_t> lastOutFrame;
    // Each FakeMonitor adds itself in its constructor and removes itself in its destructor.
    std::vector<FakeMonitor*> monitors;
    std::string lastError;
    // Time of the last real device output or repeated announcement; reannounce measures its
    // interval from here.
    uint32_t lastOutputAt = 0;

    // The device restart count already handled; the constructor seeds it so restarts before the
    // adapter existed do not trigger an unplug.
    int restartsSeen = 0;
    // The ESC restarted: the adapter goes away once the host has read (and handled) what the ESC
    // sent before, that is at the host's next read after that.
    bool unplugWhenRead = false;
    // Set once the last byte from before the restart has gone out; the following readReport
    // unplugs instead of reading.
    bool unplugAtNextRead = false;

    // Moves whatever the device produced into fromDevice and detects a restart by comparing the
    // device's restart count with restartsSeen. Must run with the mutex held.
    void collect() {
        const bool restarted = device.restarts() != restartsSeen;
        if (restarted) {
            restartsSeen = device.restarts();
            unplugWhenRead = options.unplugOnRestart;
        }
        auto out = device.takeOutput();
        // The adapter goes away with the restart, so the restarted ESC's announcement never
        // reaches the host; it announces again once plugged in.
        if (restarted && options.unplugOnRestart && !out.empty() && out.back() == proto::Announce)
            out.pop_back();
        // Only real output restarts the reannounce timer, so an empty takeOutput does not postpone
        // a repeat.
        if (!out.empty())
            lastOutputAt = clock.now();
        fromDevice.insert(fromDevice.end(), out.begin(), out.end());
    }
    // The ESC's own time: a restart it delayed after an update.
    void pollDevice() {
        // Lets the device advance to the clock's current time; output is collected only if
        // hasOutput reports some.
        device.poll(clock.now());
        if (device.hasOutput())
            collect();
    }
    // The ESC repeats its announcement while nobody answers it.
    void reannounce() {
        // Nothing to repeat when repeats are disabled, when bytes still wait for the host, or when
        // the device is not waiting for a handshake.
        if (options.reannounceMs == 0 || !fromDevice.empty() || !device.awaitingHandshake())
            return;
        const uint32_t now = clock.now();
        // Unsigned subtraction keeps the interval right across a tick wrap. With reannounceMs 200
        // and output at 1000, a read at 1150 returns here; at 1200 the announcement repeats and
        // the timer restarts at 1200.
        if (now - lastOutputAt < options.reannounceMs)
            return;
        device.repeatAnnouncement();
        lastOutputAt = now;
        collect();
    }
    void notify(HidChange change, const std::string& path);
    // Clears both restart flags even when already unplugged, so a later plug() is not followed by
    // a stale unplug. Only a plugged-to-unplugged change is counted and notified.
    void unplugLocked() {
        unplugWhenRead = false;
        unplugAtNextRead = false;
        if (!plugged)
            return;
        plugged = false;
        ++unplugs;
        notify(HidChange::Removed, adapterPath);
    }
    [[nodiscard]] uint16_t length() const { return reportLength(options.layout); }
};

namespace {

class FakeMonitor final : public HidMonitor {
  public:
    // Registers under the lock; holding the shared State keeps the monitor list valid until the
    // destructor unregisters.
    explicit FakeMonitor(std::shared_ptr<FakeHidAdapter::State> state)
        : state_(std::move(state)), fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        std::lock_guard lock(state_->mutex);
        state_->monitors.push_back(this);
    }
    // Unregisters under the lock before closing the fd, so notify, which also runs under the lock,
    // never writes to a closed fd.
    ~FakeMonitor() override {
        {
            std::lock_guard lock(state_->mutex);
            std::erase(state_->monitors, this);
        }
        // fd_ is negative when eventfd failed, and then there is nothing to close.
        if (fd_ >= 0)
            ::close(fd_);
    }
    FakeMonitor(const FakeMonitor&) = delete;
    FakeMonitor& operator=(const FakeMonitor&) = delete;

    [[nodiscard]] int fd() const override { return fd_; }
    // Returns queued changes one at a time in push order. The eventfd is read only once the queue
    // is empty, which resets its counter to zero so the fd stops polling readable. EFD_NONBLOCK
    // makes that read return at once when the counter is already zero.
    [[nodiscard]] std::optional<HidDeviceChange> receive() override {
        std::lock_guard lock(state_->mutex);
        if (changes_.empty()) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(fd_, &value, sizeof value);
            return std::nullopt;
        }
        HidDeviceChange change = changes_.front();
        changes_.pop_front();
        return change;
    }
    // Called with the state's lock held.
    void push(HidDeviceChange change) {
        // Queued before signalling, so a reader woken by the fd finds the change.
        changes_.push_back(std::move(change));
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }

  private:
    std::shared_ptr<FakeHidAdapter::State> state_;
    int fd_;
    std::deque<HidDeviceChange> changes_;
};

// The adapter's interface, open.
class AdapterConnection final : public HidConnection {
  public:
    // unplugs is the transport's unplug count at open time; usable() compares the current count
    // against it.
    AdapterConnection(std::shared_ptr<FakeHidAdapter::State> state, uint64_t unplugs)
        : state_(std::move(state)), unplugs_(unplugs) {}

    [[nodiscard]] int handle() const override { return kAdapterHandle; }
    [[nodiscard]] HidAttributes attributes() const override { return {0x10C4, 0xFCA7}; }
    [[nodiscard]] std::optional<std::vector<uint8_t>> reportDescriptor() override {
        return FakeHidAdapter::reportDescriptor(state_->options.layout);
    }
    [[nodiscard]] std::string lastError() const override { return {}; }

    // Returns the number of bytes copied. It returns 0 after waiting out timeoutMs when the
    // connection is unusable, when an unplug is due, or when there is nothing to deliver. Injected
    // reports go out before device bytes, and each call packs device bytes into a single report.
    [[nodiscard]] int readReport(uint8_t* buffer, size_t size, uint32_t timeoutMs) override {
        auto& s = *state_;
        std::unique_lock lock(s.mutex);
        if (!usable())
            return waitOut(lock, timeoutMs);
        // Unplugs on the read after the one that delivered the last pre-restart byte, so that
        // byte's report reached the host first.
        if (s.unplugAtNextRead) {
            s.unplugLocked();
            return waitOut(lock, timeoutMs);
        }
        // With pacing, a second read in the same tick waits one tick, or returns 0 at once when
        // timeoutMs is 0. The lock is dropped while sleeping, so usable() must be checked again
        // afterwards.
        if (s.options.paced && s.lastInFrame == s.clock.now()) {
            // One report per frame: the next one comes with the next frame.
            lock.unlock();
            if (timeoutMs == 0)
                return 0;
            s.clock.sleep(1);
            lock.lock();
            if (!usable())
                return 0;
        }
        // Polling first puts fresh output into fromDevice, which makes reannounce skip its repeat.
        s.pollDevice();
        s.reannounce();
        std::vector<uint8_t> report;
        if (!s.injected.empty()) {
            report = std::move(s.injected.front());
            s.injected.pop_front();
        } else if (!s.fromDevice.empty()) {
            const bool numbered = s.options.layout == FakeHidAdapter::Layout::Numbered;
            // Numbered reports read ID, n, payload. Unnumbered ones keep a leading zero byte
            // before the ID, so their payload starts one byte later.
            const size_t header = numbered ? 2 : 3;
            report.assign(s.length(), 0);
            // Either layout carries at most 62 bytes (64 minus 2, or 65 minus 3). With 100 bytes
            // waiting, this read takes 62 and leaves 38 for the next read.
            const size_t n = std::min(s.fromDevice.size(), report.size() - header);
            if (numbered) {
                report[0] = FakeHidAdapter::kInputReportId;
                report[1] = static_cast<uint8_t>(n);
            } else {
                report[1] = FakeHidAdapter::kInputReportId;
                report[2] = static_cast<uint8_t>(n);
            }
            for (size_t i = 0; i < n; ++i) {
                report[header + i] = s.fromDevice.front();
                s.fromDevice.pop_front();
            }
        } else {
            return waitOut(lock, timeoutMs);
        }
        // Set only when a report is delivered, so reads that time out do not trigger pacing.
        s.lastInFrame = s.clock.now();
        // A buffer smaller than the report gets a truncated copy, and the rest of that report is
        // not kept for a later call.
        const size_t n = std::min(size, report.size());
        std::copy_n(report.begin(), n, buffer);
        // The unplug is armed only after every byte from before the restart has gone out; until
        // then, later reads keep draining them.
        if (s.unplugWhenRead && s.fromDevice.empty()) {
            s.unplugWhenRead = false;
            s.unplugAtNextRead = true;
        }
        return static_cast<int>(n);
    }

    // Records the report, routes its payload to the device by layout, then collects the device's
    // answer. Returns size when accepted, or 0 after waiting out timeoutMs when unusable or while
    // failing writes are being counted off.
    [[nodiscard]] int writeReport(const uint8_t* report, size_t size, uint32_t timeoutMs) override {
        auto& s = *state_;
        std::unique_lock lock(s.mutex);
        if (!usable())
            return waitOut(lock, timeoutMs);
        // Counting starts only after the start report, so writes before it are never failed.
        if (s.started && s.writesToFail > 0) {
            --s.writesToFail;
            return waitOut(lock, timeoutMs);
        }
        // Unlike reads, a paced write sleeps one tick even when timeoutMs is 0.
        if (s.options.paced && s.lastOutFrame == s.clock.now()) {
            lock.unlock();
            s.clock.sleep(1);
            lock.lock();
            if (!usable())
                return 0;
        }
        s.lastOutFrame = s.clock.now();
        s.outputs.emplace_back(report, report + size);
        // Without a length byte nothing reaches the device, yet the write still counts as
        // accepted.
        if (size < 2)
            return static_cast<int>(size);
        // The length byte is clamped to the bytes actually written: a 10-byte report claiming 200
        // passes 8 payload bytes.
        const size_t n = std::min<size_t>(report[1], size - 2);
        const uint8_t* payload = report + 2;
        if (s.options.layout == FakeHidAdapter::Layout::Numbered) {
            // Numbered layout: report 3 starts the device and report 1 carries data; other IDs are
            // recorded and otherwise ignored.
            if (report[0] == FakeHidAdapter::kStartReportId) {
                s.started = true;
                start(n >= 1 && payload[0] == 1);
            } else if (report[0] == FakeHidAdapter::kDataReportId) {
                s.device.receive(payload, n);
            }
        } else if (report[0] == 0) {
            if (!s.started) {
                s.started = true;
                start(n >= 1 && payload[0] == 1);
            } else {
                s.device.receive(payload, n);
            }
        }
        // Runs after every write of at least 2 bytes, whatever its ID.
        s.collect();
        return static_cast<int>(size);
    }

  private:
    // Called with the state's lock held.
    [[nodiscard]] bool usable() const {
        // False after an unplug even once plugged again, since the unplug count has moved on, and
        // false while stalled.
        return state_->plugged && state_->unplugs == unplugs_ && !state_->stalled;
    }
    // An invalid start report still marks the connection started but leaves the device off. A
    // valid one drops stale bytes before powerUp, so the host reads only what the device sends
    // from then on.
    void start(bool valid) {
        if (!valid)
            return;
        state_->fromDevice.clear();
        state_->device.powerUp();
    }
    // Releases the lock before sleeping so other threads can act meanwhile; callers return right
    // after and do not touch state again.
    int waitOut(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs) {
        lock.unlock();
        state_->clock.sleep(timeoutMs);
        return 0;
    }

    std::shared_ptr<FakeHidAdapter::State> state_;
    uint64_t unplugs_;
};

// Any other HID interface: it opens, and never carries anything.
class OtherConnection final : public HidConnection {
  public:
    // Holds its own copy of the interface, so later changes to the transport's lists do not affect
    // it.
    OtherConnection(FakeHidAdapter::Interface interface, Clock& clock)
        : interface_(std::move(interface)), clock_(clock) {}

    [[nodiscard]] int handle() const override { return kOtherHandle; }
    [[nodiscard]] HidAttributes attributes() const override { return interface_.attributes; }
    [[nodiscard]] std::optional<std::vector<uint8_t>> reportDescriptor() override {
        if (!interface_.descriptorReadable)
            return std::nullopt;
        return interface_.descriptor;
    }
    // Reads and writes only spend the timeout on the clock and return 0.
    [[nodiscard]] int readReport(uint8_t*, size_t, uint32_t timeoutMs) override {
        clock_.sleep(timeoutMs);
        return 0;
    }
    [[nodiscard]] int writeReport(const uint8_t*, size_t, uint32_t timeoutMs) override {
        clock_.sleep(timeoutMs);
        return 0;
    }
    // The error text follows descriptorReadable, matching a descriptor read that returned nothing.
    [[nodiscard]] std::string lastError() const override {
        return interface_.descriptorReadable ? std::string{}
                                             : "ioctl HIDIOCGRDESC: Input/output error";
    }

  private:
    FakeHidAdapter::Interface interface_;
    Clock& clock_;
};

}  // namespace

// Called with the state's lock held, from unplugLocked and plug.
void FakeHidAdapter::State::notify(HidChange change, const std::string& path) {
    for (FakeMonitor* m : monitors)
        m->push({change, path});
}

// Seeding restartsSeen means restarts that happened before construction never cause an unplug.
FakeHidAdapter::FakeHidAdapter(EscSimulator& device, Clock& clock, Options options)
    : state_(std::make_shared<State>(device, clock, options)) {
    state_->writesToFail = options.failFirstWrites;
    state_->restartsSeen = device.restarts();
}

FakeHidAdapter::~FakeHidAdapter() = default;

uint16_t FakeHidAdapter::reportLength(Layout layout) {
    return layout == Layout::Numbered ? 64 : 65;
}

// Builds a vendor-page descriptor with one input and one output report, plus a start output report
// in the numbered layout. Report ID items appear only when numbered. count is report length minus
// one: 63 numbered, 64 unnumbered.
std::vector<uint8_t> FakeHidAdapter::reportDescriptor(Layout layout) {
    const bool numbered = layout == Layout::Numbered;
    // Bytes after the ID byte of every report.
    const auto count = static_cast<uint8_t>(reportLength(layout) - 1);
    std::vector<uint8_t> d = {
        0x06, 0x00, 0xFF,  // Usage Page (vendor defined 0xFF00)
        0x09, 0x01,        // Usage (1)
        0xA1, 0x01,        // Collection (Application)
        0x15, 0x00,        //   Logical Minimum (0)
        0x26, 0xFF, 0x00,  //   Logical Maximum (255)
        0x75, 0x08,        //   Report Size (8)
    };
    // Appends one report: an optional Report ID, then Report Count, Usage and the given main item
    // with data, variable and absolute flags.
    auto report = [&](uint8_t id, uint8_t main) {
        if (numbered)
            d.insert(d.end(), {0x85, id});                         // Report ID
        d.insert(d.end(), {0x95, count, 0x09, 0x01, main, 0x02});  // Report Count, Usage, main item
    };
    report(kInputReportId, 0x81);  // Input (Data, Var, Abs)
    report(kDataReportId, 0x91);   // Output (Data, Var, Abs)
    if (numbered)
        report(kStartReportId, 0x91);
    d.push_back(0xC0);  // End Collection
    return d;
}

// Duplicate paths are kept; open() returns the first match, searching the front list before the
// back list.
void FakeHidAdapter::addInterface(Interface interface, bool front) {
    std::lock_guard lock(state_->mutex);
    (front ? state_->front : state_->back).push_back(std::move(interface));
}

// Affects later open(), presentInterfaces() and notifications; connections that are already open
// never look at the path.
void FakeHidAdapter::setAdapterPath(std::string path) {
    std::lock_guard lock(state_->mutex);
    state_->adapterPath = std::move(path);
}

void FakeHidAdapter::setFailOpen(bool fail) {
    setFailOpen(fail ? HidOpenFailure::AccessDenied : HidOpenFailure::None);
}

void FakeHidAdapter::setFailOpen(HidOpenFailure kind) {
    std::lock_guard lock(state_->mutex);
    state_->failOpen = kind;
}

// Takes effect at once on open connections, since usable() reads the flag on every call.
void FakeHidAdapter::setStalled(bool stalled) {
    std::lock_guard lock(state_->mutex);
    state_->stalled = stalled;
}

void FakeHidAdapter::unplug() {
    std::lock_guard lock(state_->mutex);
    state_->unplugLocked();
}

// Does not reset the unplug count, so connections opened before the unplug stay unusable and the
// host must open again.
void FakeHidAdapter::plug() {
    std::lock_guard lock(state_->mutex);
    if (state_->plugged)
        return;
    state_->plugged = true;
    state_->notify(HidChange::Added, state_->adapterPath);
}

// Delivered only through a usable connection's reads, ahead of any device bytes and even before
// the start report.
void FakeHidAdapter::injectInputReport(std::vector<uint8_t> report) {
    std::lock_guard lock(state_->mutex);
    state_->injected.push_back(std::move(report));
}

// Collecting afterwards moves the device's output into fromDevice, and notices any restart fn
// caused.
void FakeHidAdapter::withDevice(const std::function<void(EscSimulator&)>& fn) {
    std::lock_guard lock(state_->mutex);
    fn(state_->device);
    state_->collect();
}

std::vector<std::vector<uint8_t>> FakeHidAdapter::outputReports() const {
    std::lock_guard lock(state_->mutex);
    return state_->outputs;
}

int FakeHidAdapter::opens() const {
    std::lock_guard lock(state_->mutex);
    return state_->opens;
}

bool FakeHidAdapter::connected() const {
    std::lock_guard lock(state_->mutex);
    return state_->plugged;
}

// Order: front interfaces, then the adapter while plugged, then back interfaces.
std::vector<std::string> FakeHidAdapter::presentInterfaces() {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> paths;
    for (const auto& i : state_->front)
        paths.push_back(i.path);
    if (state_->plugged)
        paths.push_back(state_->adapterPath);
    for (const auto& i : state_->back)
        paths.push_back(i.path);
    return paths;
}

std::unique_ptr<HidConnection> FakeHidAdapter::open(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    auto& s = *state_;
    // The adapter path matches only while plugged; otherwise it falls through to the lists and,
    // unless listed there, fails as NotFound.
    if (s.plugged && path == s.adapterPath) {
        if (s.failOpen != HidOpenFailure::None) {
            // The message names hidraw0 whatever the adapter path is.
            s.lastError = std::string("open /dev/hidraw0: ") + openFailureText(s.failOpen);
            s.lastOpenFailure = s.failOpen;
            return nullptr;
        }
        s.lastOpenFailure = HidOpenFailure::None;
        ++s.opens;
        // Each open starts unstarted, with no leftover device bytes and no pacing history;
        // injected reports are not cleared.
        s.started = false;
        s.fromDevice.clear();
        s.lastInFrame.reset();
        s.lastOutFrame.reset();
        return std::make_unique<AdapterConnection>(state_, s.unplugs);
    }
    for (const auto* list : {&s.front, &s.back}) {
        for (const auto& i : *list) {
            if (i.path == path) {
                s.lastOpenFailure = HidOpenFailure::None;
                return std::make_unique<OtherConnection>(i, s.clock);
            }
        }
    }
    // Reached for any path that is neither the plugged adapter nor a listed interface.
    s.lastError = "udev_device_new_from_syspath " + path + ": No such device";
    s.lastOpenFailure = HidOpenFailure::NotFound;
    return nullptr;
}

// A monitor receives only changes made after it was created.
std::unique_ptr<HidMonitor> FakeHidAdapter::monitor() {
    return std::make_unique<FakeMonitor>(state_);
}

std::string FakeHidAdapter::lastError() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastError;
}

HidOpenFailure FakeHidAdapter::lastOpenFailure() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastOpenFailure;
}

}  // namespace torvik::sim
