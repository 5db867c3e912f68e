// CPU cost of the link worker while the link is idle: a device identified and polled every
// 500 ms over each port, and no adapter at all. Prints the worker thread's share of one core and
// its wake-ups (voluntary context switches) per second.
//
//   bench_idle_cpu [seconds per case, default 10]
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "link/link_base.h"
#include "link/usb_device.h"
#include "link/wifi_device.h"
#include "platform/clock.h"
#include "platform/tcp/tcp_server.h"
#include "sim/esc_service.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/recording_sink.h"

namespace {

using namespace torvik;
using Steady = std::chrono::steady_clock;

// A link whose identity step posts IdentityReceived only while reporting is switched on, so
// measure can wait for identification and then switch it off, leaving keep-alive polls only.
class BenchLink final : public LinkBase {
  public:
    using LinkBase::LinkBase;
    // The worker is stopped here, in the derived destructor, which runs before the LinkBase part
    // is destroyed.
    ~BenchLink() override { runWorker(false); }
    void onIdentity() override {
        if (reportsIdentity())
            post(IdentityReceived);
    }
};

// Records link events and the time of every answered keep-alive poll.
class TimingSink final : public EventSink {
  public:
    // Every event goes on to the recording sink. Keep-alive answers are also timestamped, under
    // the mutex that meanPollInterval takes when it reads the list.
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == kLinkEventMessage && wParam == KeepAliveAnswered) {
            std::lock_guard lock(mutex_);
            polls_.push_back(Steady::now());
        }
        events_.post(message, wParam, lParam);
    }
    [[nodiscard]] int count(uint32_t code) const { return events_.count(code); }
    // Mean milliseconds between the polls answered after `from`.
    [[nodiscard]] double meanPollInterval(Steady::time_point from) const {
        std::lock_guard lock(mutex_);
        std::vector<Steady::time_point> after;
        for (auto t : polls_) {
            if (t >= from)
                after.push_back(t);
        }
        // Fewer than two polls give no interval, and 0 is printed. Otherwise the first-to-last
        // span is divided by the gaps: polls at 0, 500 and 1000 ms give 1000 / 2 = 500 ms.
        if (after.size() < 2)
            return 0;
        return std::chrono::duration<double, std::milli>(after.back() - after.front()).count() /
               static_cast<double>(after.size() - 1);
    }

  private:
    RecordingSink events_;
    mutable std::mutex mutex_;
    std::vector<Steady::time_point> polls_;
};

using sim::EscService;

// Lists the process's thread ids from /proc/self/task, skipping the "." and ".." entries.
std::set<int> threadIds() {
    std::set<int> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] != '.')
                ids.insert(std::atoi(e->d_name));
        }
        closedir(dir);
    }
    return ids;
}

struct ThreadTimes {
    double cpuSeconds = 0;
    long wakeUps = 0;
};

// CPU time (schedstat, nanoseconds) and voluntary context switches of one thread.
std::optional<ThreadTimes> threadTimes(int tid) {
    const std::string base = "/proc/self/task/" + std::to_string(tid);
    std::ifstream sched(base + "/schedstat");
    unsigned long long ns = 0;
    // The first field of schedstat is the thread's CPU time in nanoseconds. An unreadable file,
    // such as one for a thread id that does not exist, gives nullopt.
    if (!(sched >> ns))
        return std::nullopt;
    ThreadTimes t;
    t.cpuSeconds = static_cast<double>(ns) / 1e9;
    std::ifstream status(base + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix must match at position 0. The number starts after the 24-character label, and
        // atol skips the whitespace before it.
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            t.wakeUps = std::atol(line.c_str() + 24);
    }
    return t;
}

// Starts the worker, finds its thread, waits until `ready` holds, then measures `seconds`.
void measure(const char* name, BenchLink& link, TimingSink& sink, double seconds,
             const std::function<bool()>& ready) {
    // The worker is the thread id that was absent before runWorker(true), looked for over up to
    // 1000 tries of 1 ms. If none appears, worker stays -1, threadTimes fails and the case reports
    // thread times unavailable.
    const auto before = threadIds();
    link.setReportIdentity(true);
    link.runWorker(true);
    int worker = -1;
    for (int i = 0; i < 1000 && worker < 0; ++i) {
        for (int id : threadIds()) {
            if (!before.count(id))
                worker = id;
        }
        if (worker < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Readiness gets up to 10 s; the no-adapter case is ready at once.
    const auto deadline = Steady::now() + std::chrono::seconds(10);
    while (!ready() && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ready()) {
        std::printf("%-30s did not get ready\n", name);
        return;
    }
    link.setReportIdentity(false);  // from now on, keep-alive polls only
    // Polls and CPU time are counted from this point, so the identification traffic before
    // readiness is left out.
    const int pollsBefore = sink.count(KeepAliveAnswered);
    const auto t0 = threadTimes(worker);
    const auto w0 = Steady::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto t1 = threadTimes(worker);
    // The measured wall time, not the requested seconds, divides the CPU time and wake-ups, since
    // the sleep may overrun.
    const double wall = std::chrono::duration<double>(Steady::now() - w0).count();
    const int polls = sink.count(KeepAliveAnswered) - pollsBefore;
    const double interval = sink.meanPollInterval(w0);
    // The worker stops before the thread-time check, so the early return below still leaves no
    // worker running.
    link.runWorker(false);
    if (!t0 || !t1) {
        std::printf("%-30s thread times unavailable\n", name);
        return;
    }
    std::printf(
        "%-30s worker CPU %6.3f %% of a core, %6.1f wake-ups/s, %3d keep-alive polls "
        "(every %5.1f ms), link lost %d\n",
        name, 100.0 * (t1->cpuSeconds - t0->cpuSeconds) / wall,
        static_cast<double>(t1->wakeUps - t0->wakeUps) / wall, polls, interval,
        sink.count(LinkLost));
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument reads as 0 seconds per case.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::printf("idle link, %.0f s per case\n", seconds);

    {  // Wi-Fi port against the simulator served on loopback.
        sim::EscSimulator device;
        EscService service(device);
        TcpServer server;
        // Port 0 lets the system pick a free port, which server.port() reads back for the Wi-Fi
        // device's peer.
        if (!server.listen("127.0.0.1", 0)) {
            std::fprintf(stderr, "%s\n", server.error().c_str());
            return 1;
        }
        // The server runs on its own thread until stop(); join waits for that thread before the
        // service and simulator go out of scope.
        std::thread serving([&] { server.run(service); });
        WiFiDevice port;
        (void)port.setPeer("127.0.0.1", server.port());
        TimingSink sink;
        BenchLink link;
        link.setPort(&port);
        link.setOwnerWindow(&sink);
        link.resetLink();
        measure("Wi-Fi port, keep-alive polls", link, sink, seconds,
                [&] { return sink.count(IdentityReceived) > 0; });
        server.stop();
        serving.join();
    }
    {  // USB port against the fake adapter in real time.
        sim::EscSimulator device;
        sim::FakeHidAdapter adapter(device, SteadyClock::instance());
        USBDevice port(adapter);
        TimingSink sink;
        BenchLink link;
        link.setPort(&port);
        link.setOwnerWindow(&sink);
        link.resetLink();
        measure("USB port, keep-alive polls", link, sink, seconds,
                [&] { return sink.count(IdentityReceived) > 0; });
    }
    {  // No adapter: the port stays closed.
        sim::EscSimulator device;
        sim::FakeHidAdapter adapter(device, SteadyClock::instance());
        // Unplugged, the adapter leaves the USB port closed, so no identity can arrive and the
        // readiness check is simply true.
        adapter.unplug();
        USBDevice port(adapter);
        TimingSink sink;
        BenchLink link;
        link.setPort(&port);
        link.setOwnerWindow(&sink);
        link.resetLink();
        measure("no adapter", link, sink, seconds, [] { return true; });
    }
    return 0;
}
