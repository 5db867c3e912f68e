/*
 * Runs the relay thread, which joins the host network namespace and then loops. On each pass it
 * applies the plug schedule, opens a new non-blocking TCP connection to the ESC whenever the core
 * reports a new session, moves queued host bytes to the socket and received bytes to the core, and
 * lets the core pump its frames. Each pass ends in one ppoll on the eventfd and the socket, timed
 * to the earliest of the next frame tick, schedule step, connect deadline and retry time. Other
 * threads reach the loop only through wake(). Every connection failure goes through
 * connectionLost, which closes the socket, drops pending bytes and sets retryAt_.
 */
#include "sim/virtual_adapter/esc_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/virtual_adapter/private_namespaces.h"

namespace torvik::sim {

namespace {

using namespace std::chrono;

// Limits one non-blocking connect; run() abandons it through connectionLost once connectDeadline_
// passes.
constexpr auto kConnectTimeout = seconds(3);
// After a refused or failed connection.
constexpr auto kRetryDelay = milliseconds(500);
// After the ESC closed the connection: it restarted and is about to listen again.
constexpr auto kReconnectDelay = milliseconds(100);
// ESC bytes held for the host before the relay stops reading (the ESC then waits on TCP).
constexpr size_t kMaxBacklog = 64 * 1024;
// Host bytes held while the ESC is not (yet) connected.
constexpr size_t kMaxToEsc = 1024 * 1024;
// Bytes read per recv; receive() reads one chunk per wake-up, so a larger burst arrives over
// several passes.
constexpr size_t kReceiveChunk = 4096;
constexpr unsigned long kTimerSlackNs = 1000;

// Reads errno, so it must be called before anything else can change it.
std::string sysError(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

}  // namespace

EscRelay::EscRelay(AdapterCore& core, TcpAdapter esc, PlugSchedule schedule, Plugging& plugging,
                   Log log, bool verbose)
    : core_(core),
      esc_(std::move(esc)),
      schedule_(schedule),
      plugging_(plugging),
      log_(std::move(log)),
      verbose_(verbose) {}

EscRelay::~EscRelay() {
    stop();
    // Closed only now: an answer sent just before stop() may still be waking us.
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

// The eventfd is made before the thread and the wake hook exist, so the hook always has a
// descriptor to write. On failure no thread is started.
bool EscRelay::start(int hostNet, std::string& error) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        error = sysError("eventfd");
        return false;
    }
    // The core calls this hook when it has new work, ending the relay's ppoll early.
    core_.setWakeUp([this] { wake(); });
    thread_ = std::thread([this, hostNet] { run(hostNet); });
    return true;
}

// Returns at once when no thread runs, so the destructor may call it after an earlier stop(). The
// hook is cleared only after join.
void EscRelay::stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    wake();
    thread_.join();
    core_.setWakeUp(nullptr);
}

// The result is ignored: a counter that is already non-zero keeps the eventfd readable, so a lost
// increment changes nothing.
void EscRelay::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

// A failed namespace join is only logged; the loop still runs sessions and the schedule while
// connects fail.
void EscRelay::run(int hostNet) {
    if (hostNet >= 0) {
        std::string error;
        if (!joinNetworkNamespace(hostNet, error))
            log_(error + " (the ESC is out of reach)");
    }
    // Frames are a millisecond long: wake close to their start.
    (void)::prctl(PR_SET_TIMERSLACK, kTimerSlackNs);

    while (!stopping_) {
        const SteadyTime now = steady_clock::now();
        std::optional<uint32_t> scheduleMs;
        runSchedule(SteadyClock::instance().now(), scheduleMs);

        // No session: drop the connection, queued bytes and retry time, so the next session starts
        // with a fresh connect.
        if (!core_.sessionActive()) {
            disconnect();
            connectedSession_ = 0;
            retryAt_.reset();
            toEsc_.clear();
        } else if (core_.session() != connectedSession_) {
            disconnect();
            toEsc_.clear();
            connectedSession_ = core_.session();
            startConnect(now);
        } else if (socket_ < 0 && retryAt_ && now >= *retryAt_) {
            startConnect(now);
        }

        AdapterCore::ToEsc to = core_.takeToEsc();
        if (!to.bytes.empty() && to.session != connectedSession_ && core_.sessionActive()) {
            // A session began since the look above; these bytes are its first.
            disconnect();
            toEsc_.clear();
            connectedSession_ = to.session;
            startConnect(now);
        }
        // Bytes of another session are dropped, and so is a whole batch that would take the queue
        // past kMaxToEsc.
        if (to.session == connectedSession_ && toEsc_.size() + to.bytes.size() <= kMaxToEsc)
            toEsc_.insert(toEsc_.end(), to.bytes.begin(), to.bytes.end());
        // Sends at once when connected rather than waiting a ppoll round for POLLOUT.
        if (socket_ >= 0 && !connecting_ && !toEsc_.empty())
            sendPending(now);

        const std::optional<uint32_t> frameTick = core_.pump();
        // The clock's ticks are steady_clock's milliseconds, cut to 32 bits.
        const auto tickStart = floor<milliseconds>(steady_clock::now());
        const auto tickNow = static_cast<uint32_t>(tickStart.time_since_epoch().count());

        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
        nfds_t count = 1;
        if (socket_ >= 0) {
            short events = 0;
            // While connecting, only writability is watched: it marks the end of the connect,
            // whether it succeeded or failed.
            if (connecting_) {
                events = POLLOUT;
            } else {
                if (core_.escBacklog() < kMaxBacklog)
                    events |= POLLIN;
                if (!toEsc_.empty())
                    events |= POLLOUT;
            }
            fds[1] = {socket_, events, 0};
            count = 2;
        }
        std::optional<SteadyTime> deadline;
        const auto earliest = [&deadline](SteadyTime t) {
            if (!deadline || t < *deadline)
                deadline = t;
        };
        if (frameTick)
            earliest(tickStart + milliseconds(static_cast<int32_t>(*frameTick - tickNow)));
        if (scheduleMs)
            earliest(tickStart + milliseconds(*scheduleMs));
        if (connecting_)
            earliest(connectDeadline_);
        if (socket_ < 0 && retryAt_)
            earliest(*retryAt_);
        timespec wait{};
        timespec* waitPtr = nullptr;
        if (deadline) {
            // A passed deadline is clamped to zero, making ppoll a plain check; with no deadline
            // ppoll waits for the eventfd or the socket.
            const auto left = std::max(nanoseconds(0), *deadline - steady_clock::now());
            wait.tv_sec = static_cast<time_t>(duration_cast<seconds>(left).count());
            wait.tv_nsec = static_cast<long>((left % seconds(1)).count());
            waitPtr = &wait;
        }
        // EINTR just starts the next pass; any other error ends the thread, which closes the
        // socket on its way out.
        if (::ppoll(fds, count, waitPtr, nullptr) < 0 && errno != EINTR) {
            log_(sysError("ppoll"));
            break;
        }
        const SteadyTime after = steady_clock::now();
        if ((fds[0].revents & POLLIN) != 0) {
            uint64_t value = 0;
            // Reading resets the counter so that the next ppoll blocks again.
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &value, sizeof value);
        }
        if (count == 2 && fds[1].revents != 0 && socket_ >= 0) {
            // Any event while connecting, POLLERR included, goes to finishConnect, which learns
            // the outcome from SO_ERROR.
            if (connecting_) {
                finishConnect(after);
            } else {
                // POLLHUP and POLLERR go to receive, whose recv then returns 0 or an error and
                // reports the lost connection.
                if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    receive(after);
                // receive may have closed the socket, hence the recheck.
                if (socket_ >= 0 && (fds[1].revents & POLLOUT) != 0)
                    sendPending(after);
            }
        }
        if (connecting_ && after >= connectDeadline_)
            connectionLost("connect: timed out", after, kRetryDelay);
    }
    disconnect();
}

// due() compares wrapping 32-bit milliseconds and, when a step is not yet due, lowers nextMs to
// the time left so run() wakes for it: since 4294967290, now 10 and after 20 give an elapsed time
// of 16, so 4 ms remain.
void EscRelay::runSchedule(uint32_t now, std::optional<uint32_t>& nextMs) {
    const auto due = [&](uint32_t since, uint32_t after) {
        const uint32_t elapsed = now - since;
        if (elapsed >= after)
            return true;
        const uint32_t left = after - elapsed;
        if (!nextMs || left < *nextMs)
            nextMs = left;
        return false;
    };
    // grant() is called on every pass that finds access still denied after the delay; unplug and
    // replug are flagged to happen once.
    if (schedule_.grantAfterMs && core_.accessDenied()) {
        if (const auto at = core_.firstDeniedAt(); at && due(*at, *schedule_.grantAfterMs))
            plugging_.grant();
    }
    if (schedule_.unplugAfterMs && !unplugDone_) {
        if (const auto at = core_.firstOpenAt(); at && due(*at, *schedule_.unplugAfterMs)) {
            plugging_.unplug();
            unplugDone_ = true;
            unpluggedAt_ = now;
        }
    }
    if (unplugDone_ && schedule_.replugAfterMs && !replugDone_ &&
        due(*unpluggedAt_, *schedule_.replugAfterMs)) {
        plugging_.plugIn();
        replugDone_ = true;
    }
}

void EscRelay::startConnect(SteadyTime now) {
    retryAt_.reset();
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        connectionLost(sysError("socket"), now, kRetryDelay);
        return;
    }
    const int one = 1;
    (void)::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(esc_.port);
    if (::inet_pton(AF_INET, esc_.host.c_str(), &address.sin_addr) != 1) {
        connectionLost("not an IPv4 address: " + esc_.host, now, kRetryDelay);
        return;
    }
    // A non-blocking connect may complete immediately; EINPROGRESS leaves it pending for ppoll.
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        finishConnect(now);
        return;
    }
    if (errno != EINPROGRESS) {
        connectionLost(sysError("connect"), now, kRetryDelay);
        return;
    }
    connecting_ = true;
    connectDeadline_ = now + kConnectTimeout;
}

void EscRelay::finishConnect(SteadyTime now) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        error = errno;
    if (error != 0) {
        connectionLost(std::string("connect: ") + std::strerror(error), now, kRetryDelay);
        return;
    }
    connecting_ = false;
    // Logged when verbose, or after a logged failure, so that a recovery shows.
    if (verbose_ || !lastFailure_.empty())
        log_("connected to the ESC at " + esc_.host + ":" + std::to_string(esc_.port));
    lastFailure_.clear();
}

// Leaves toEsc_ and retryAt_ alone; callers decide whether to clear them.
void EscRelay::disconnect() {
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    connecting_ = false;
}

// Queued host bytes are dropped because they were meant for the lost connection.
void EscRelay::connectionLost(const std::string& why, SteadyTime now, nanoseconds retry) {
    // A failure that repeats is told once.
    if (why != lastFailure_)
        log_("ESC at " + esc_.host + ":" + std::to_string(esc_.port) + ": " + why);
    lastFailure_ = why;
    disconnect();
    toEsc_.clear();
    retryAt_ = now + retry;
}

void EscRelay::receive(SteadyTime now) {
    uint8_t buffer[kReceiveChunk];
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n > 0) {
        core_.fromEsc(connectedSession_, buffer, static_cast<size_t>(n));
        return;
    }
    if (n == 0) {
        // An orderly close means the ESC restarted, so the reconnect uses the shorter
        // kReconnectDelay.
        connectionLost("the ESC closed the connection", now, kReconnectDelay);
        return;
    }
    if (errno != EAGAIN && errno != EINTR)
        connectionLost(sysError("recv"), now, kRetryDelay);
}

// Erases only the prefix that was sent; the rest waits for the next POLLOUT. MSG_NOSIGNAL makes a
// closed peer yield EPIPE rather than SIGPIPE.
void EscRelay::sendPending(SteadyTime now) {
    const ssize_t n = ::send(socket_, toEsc_.data(), toEsc_.size(), MSG_NOSIGNAL);
    if (n > 0) {
        toEsc_.erase(toEsc_.begin(), toEsc_.begin() + n);
        return;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        connectionLost(sysError("send"), now, kRetryDelay);
}

}  // namespace torvik::sim
