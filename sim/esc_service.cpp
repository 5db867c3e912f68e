/*
 * Connects a TcpServer to an EscSimulator: each hook drives the device, then returns what it
 * produced through output(). output() can hold bytes in backlog_ and release them at a limited
 * rate per millisecond. onReceive snapshots the device's counters first, so report() logs only
 * what that chunk changed. Restarts are spotted by comparing the device's restart count before and
 * after. The optional timed restart is armed in onConnect and fired from onTick.
 */
#include "sim/esc_service.h"

#include <algorithm>
#include <cstdarg>

#include "link/data_block.h"

namespace torvik::sim {

namespace {

constexpr uint8_t kReadCodes[] = {CmdReadParams,       CmdReadParamsExt, CmdReadAttribTable,
                                  CmdReadBlackBoxHead, CmdResetBlackBox, CmdReadBlackBoxData};

std::string hex(const uint8_t* data, size_t size) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < size; ++i) {
        // No leading space before the first byte, so bytes 0x01 0xFF print as "01 FF". The
        // four-character buffer holds " XX" and the terminator.
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", data[i]);
        text += byte;
    }
    return text;
}

}  // namespace

void EscService::print(const char* format, ...) {
    if (!log_)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
    // Flushed at once so the log keeps pace with the exchange.
    std::fflush(log_);
}

std::vector<uint8_t> EscService::onConnect(const std::string& peer) {
    ++connections_;
    print("client %s connected; the ESC announces itself\n", peer.c_str());
    // Reset so each connection logs its first identification again.
    identifyLogged_ = false;
    restartPending_ = restartAfter_.has_value();
    if (restartAfter_)
        restartAt_ = std::chrono::steady_clock::now() + *restartAfter_;
    // The announcement that powerUp queues is the first data the new client receives.
    device_.powerUp();
    return output();
}

std::vector<uint8_t> EscService::onReceive(const uint8_t* data, size_t size) {
    if (verbose_)
        print("host -> ESC: %s\n", hex(data, size).c_str());
    // Snapshot taken before the bytes go in; report() compares against it afterwards.
    const Counters before = counters();
    const int restarts = device_.restarts();
    device_.receive(data, size);
    report(before);
    if (device_.restarts() > restarts)
        printRestart();
    return output();
}

std::vector<uint8_t> EscService::onTick() {
    const auto now = std::chrono::steady_clock::now();
    const int restarts = device_.restarts();
    // Steady-clock milliseconds, so a delayed update restart falls due at the first tick past its
    // time.
    device_.poll(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count()));
    if (device_.restarts() > restarts)
        printRestart();
    if (restartPending_ && now >= restartAt_) {
        restartPending_ = false;
        device_.restart();
        printRestart();
    } else if (device_.awaitingHandshake() && now - lastOutput_ >= announceInterval_) {
        device_.repeatAnnouncement();
    }
    return output();
}

void EscService::onDisconnect() {
    // Dropped so paced bytes meant for this client never reach the next one.
    backlog_.clear();
    print("client disconnected\n");
}

void EscService::onRejected(const std::string& peer) {
    print("refused %s: a client is already connected\n", peer.c_str());
}

EscService::Counters EscService::counters() const {
    Counters c{device_.identifyRequests(), device_.acceptedBlocks(),  device_.rejectedBlocks(),
               device_.completedUpdates(), device_.updatesNotTaken(), {}};
    // Kept in kReadCodes order so report() pairs each count with its code by index.
    for (uint8_t code : kReadCodes)
        c.reads.push_back(device_.readRequests(code));
    return c;
}

void EscService::report(const Counters& before) {
    if (!log_)
        return;
    const Counters now = counters();
    if (now.identifications > before.identifications && (!identifyLogged_ || verbose_)) {
        print("identification requested (later keep-alive polls are not shown)\n");
        identifyLogged_ = true;
    }
    for (size_t i = 0; i < now.reads.size(); ++i) {
        if (now.reads[i] > before.reads[i])
            print("read of block 0x%02X\n", kReadCodes[i]);
    }
    if (now.accepted > before.accepted)
        print("block accepted (%d in all)\n", now.accepted);
    if (now.rejected > before.rejected)
        print("block rejected (%d in all)\n", now.rejected);
    if (now.notTaken > before.notTaken)
        print("firmware upload complete, but the update does not take\n");
    if (now.updates > before.updates)
        print("firmware update complete\n");
}

void EscService::printRestart() {
    const SimIdentity& id = device_.identity();
    print("the ESC restarts as model 0x%02X %c%0.1f, feature level %u\n", id.modelCode,
          id.versionLetter, id.versionNumber / 10.0, id.featureLevel);
}

std::vector<uint8_t> EscService::output() {
    auto out = device_.takeOutput();
    if (maxBytesPerMs_ != 0) {
        // New bytes always join the back of the backlog, so order is kept. Whatever release()
        // leaves waits for later ticks, which come every millisecond while the backlog is not
        // empty.
        backlog_.insert(backlog_.end(), out.begin(), out.end());
        out = release();
    }
    if (!out.empty()) {
        lastOutput_ = std::chrono::steady_clock::now();
        if (verbose_)
            print("ESC -> host: %s\n", hex(out.data(), out.size()).c_str());
    }
    return out;
}

std::vector<uint8_t> EscService::release() {
    const auto now = std::chrono::steady_clock::now();
    if (now - sliceStart_ >= std::chrono::milliseconds(1)) {
        sliceStart_ = now;
        sliceBytes_ = 0;
    }
    // At 10 bytes per ms with 25 waiting, 10 go now and no more in that millisecond, then 10 and 5
    // in the next two. n never exceeds the room left, so sliceBytes_ stays at most maxBytesPerMs_.
    const size_t n = std::min(backlog_.size(), maxBytesPerMs_ - sliceBytes_);
    std::vector<uint8_t> out(backlog_.begin(), backlog_.begin() + static_cast<long>(n));
    backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<long>(n));
    sliceBytes_ += n;
    return out;
}

}  // namespace torvik::sim
