// The worker: its passes over the port, the handshake, idle work, the silence limits, the
// transmit queue, and the claim of the idle link by a request.
#include <algorithm>
#include <cstring>

#include "link/link_base.h"

namespace torvik {

namespace {

// A time stamp for a running timer; 0 means "no timer", so tick 0 is taken as 1.
uint32_t timerStamp(uint32_t now) {
    return now == 0 ? 1 : now;
}

// Milliseconds since a timer stamp, or nothing when the tick count wrapped (the caller restarts).
std::optional<uint32_t> elapsedSince(uint32_t since, uint32_t now) {
    if (now + 1 == since)
        return 0;  // a stamp taken at tick 0 reads 1
    return ticksSince(since, now);
}

}  // namespace

bool LinkBase::runWorker(bool start) {
    if (start) {
        worker_.setRunning(true);
        if (worker_.started())
            return false;
        return worker_.start([this] {
            workerStart();
            while (worker_.running()) {
                workerPass();
                worker_.passGate();
            }
        });
    }
    // Every wait inside a pass is bounded, so the join is too; no thread is ever killed.
    worker_.setRunning(false);
    wakeWorker();
    worker_.stop();
    return true;
}

void LinkBase::workerStart() {
    std::scoped_lock lock(portMutex_, stateMutex_);
    if (port_) {
        (void)port_->open();
        notePortPath();
        if (port_->hasHandle())
            step_ = steps::AwaitAnnounce;
    }
    lastRxTime_ = 0;
}

void LinkBase::resetLinkLocked(bool closePort) {
    read_.crc = kCrcInitial;
    if (closePort && port_ && port_->hasHandle())
        port_->close();
    currentCode_ = 0;
    linkState_ = Reset;
    step_ = 0;
    txBuf_.fill(0);
    rxBuf_.fill(0);
    txCount_ = 0;
    txHead_ = 0;
    write_.slowWrite = false;
    write_.retriesLeft = kBlockRetries;
    write_.blocksLeft = 0;
    read_.phaseLength = 0;
    write_.phaseLength = 0;
    write_.frame.clear();
    write_.frame.shrink_to_fit();
    read_.failed = false;
    write_.failed = false;
    line_ = {};
    identifyPending_ = true;
}

void LinkBase::workerPass() {
    if (!port_)
        return;
    switch (port_->state.load()) {
        case Closed:
            // Once the link is reset there is nothing to do until the window changes the port.
            waitForWake(linkState_.load() == Reset ? kMaxReadWaitMs : 1);
            if (linkState_.load() != Reset) {
                std::scoped_lock lock(portMutex_, stateMutex_);
                // A removal and an arrival that come together: the window may have opened the
                // port again during the wait. The old connection is gone all the same, but the
                // new handle stays.
                const bool reopened = port_->state.load() != Closed;
                if (!reopened)
                    port_->close();
                resetLinkLocked(!reopened);
                post(LinkLost);
            }
            return;
        case OpenPending:
            if (!port_->manualOpen) {
                std::scoped_lock lock(portMutex_, stateMutex_);
                (void)port_->open();
                notePortPath();
                if (port_->hasHandle())
                    step_ = steps::AwaitAnnounce;
            }
            // A port that did not open waits for the window, or for the next attempt.
            if (!port_->hasHandle())
                waitForWake(kMaxReadWaitMs);
            return;
        case Open:
        case Identified:
            break;
        default:
            return;
    }

    bool queued = false;
    {
        std::lock_guard lock(stateMutex_);
        queued = txCount_ != 0;
        if (!queued)
            port_->setReadWaitLimit(readWaitLimit());
    }
    if (!queued) {
        int n = 0;
        {
            std::lock_guard lock(portMutex_);
            n = port_->read(rxBuf_.data());
        }
        n = std::clamp(n, 0, static_cast<int>(rxBuf_.size()));
        if (n > 0) {
            lastIoTime_ = now();
            std::lock_guard lock(stateMutex_);
            dispatchBytes(n);
            return;
        }
        std::lock_guard lock(stateMutex_);
        // A request may have queued its first byte during the read.
        if (txCount_ == 0) {
            if (line_.holding) {
                // Nothing came with the held 0x13: once the quiet time is over it was an
                // announcement. Idle work and silence checks wait for the decision.
                const auto held = elapsedSince(line_.heldAt, now());
                if (!held)
                    line_.heldAt = now();
                else if (*held >= kRestartQuietMs)
                    deviceRestarted();
                return;
            }
            if (linkState_.load() == Idle) {
                idleWork();
            } else if (linkState_.load() == Reset) {
                linkState_ = WaitDevice;
            } else {
                silenceChecks();
            }
            return;
        }
    }
    sendQueued();
}

uint32_t LinkBase::readWaitLimit() const {
    // How long the next read may wait for bytes: never past the moment when idle work or a
    // silence check falls due, so waiting for the device adds no latency to the protocol.
    const uint32_t state = linkState_.load();
    const uint32_t t = now();
    uint32_t wait = kMaxReadWaitMs;
    // Shortens the wait to the moment `limit` ms after `since` is passed, if that lies ahead.
    auto dueAt = [&](uint32_t since, uint32_t limit) {
        const auto elapsed = elapsedSince(since, t);
        if (!elapsed) {
            wait = 0;  // the tick count wrapped: the next pass restarts the measurement
        } else if (*elapsed <= limit) {
            wait = std::min(wait, limit - *elapsed + 1);
        }
    };
    if (line_.holding) {
        const auto held = elapsedSince(line_.heldAt, t);
        if (!held || *held >= kRestartQuietMs)
            return 0;
        return std::min(wait, kRestartQuietMs - *held);
    }
    if (state == Reset)
        return 0;
    if (state == Idle) {
        if (identifyPending_.load() || write_.blocksLeft.load() != 0)
            return 0;
        if (port_->keepAliveEnabled.load()) {
            dueAt(lastIoTime_.load(), kKeepAliveMs);
            const auto idle = elapsedSince(lastIoTime_.load(), t);
            if (idle && *idle > kKeepAliveMs)
                return 0;  // the poll starts on this pass
        }
        return wait;
    }
    if (lastRxTime_ != 0) {
        dueAt(lastRxTime_, kSilenceLimitMs);
        if (state == Reading)
            dueAt(lastRxTime_, kReadWarningMs);
    }
    return wait;
}

void LinkBase::queue(uint8_t byte) {
    const size_t at = size_t{txHead_} + txCount_;
    if (at >= txBuf_.size())
        return;  // never happens with the protocol's one-byte replies
    txBuf_[at] = byte;
    ++txCount_;
}

void LinkBase::restartSilenceTimer() {
    lastRxTime_ = timerStamp(now());
}

void LinkBase::sendQueued() {
    std::array<uint8_t, kLinkBufferSize> out;
    size_t count = 0;
    {
        std::lock_guard lock(stateMutex_);
        count = txCount_;
        if (count == 0)
            return;
        std::memcpy(out.data(), txBuf_.data() + txHead_, count);
    }
    int taken = 0;
    {
        std::lock_guard lock(portMutex_);
        taken = port_->write(out.data(), static_cast<int>(count));
    }
    if (taken <= 0)
        return;  // the queue stays for the next pass
    taken = std::min<int>(taken, static_cast<int>(count));
    bool slow = false;
    {
        std::lock_guard lock(stateMutex_);
        lastIoTime_ = now();
        txHead_ = static_cast<uint16_t>(txHead_ + taken);
        txCount_ = static_cast<uint16_t>(txCount_ - taken);
        if (txCount_ == 0)
            txHead_ = 0;
        line_.turnOpen = true;
        slow = write_.slowWrite;
    }
    if (taken > 2)
        clock_.sleep(1);
    if (slow)
        clock_.sleep(1);
}

// A restarted device announces itself with 0x13 and then waits for the host's 0xA3. A 0x13 is
// held back when it is the first byte of the device's turn (after the host sent something, or
// after the device's last byte ended a transaction) or follows 120 ms of quiet on the line, in
// every link state but Reset and the handshake. Any byte that arrives within 120 ms after it
// makes it data again: it is fed first, then that byte. A 0x13 still alone 120 ms later is an
// announcement. The device sends the bytes of an answer back to back, so a 0x13 inside a live
// answer, or inside the late rest of an answer the window abandoned, always has company.
void LinkBase::dispatchBytes(int n) {
    if (!port_->hasHandle())
        linkState_ = Reset;
    const uint32_t t = now();
    for (int i = 0; i < n; ++i) {
        const uint8_t byte = rxBuf_[static_cast<size_t>(i)];
        const auto sinceLast = elapsedSince(line_.lastByteAt, t);
        const bool quietBefore =
            line_.lastByteAt == 0 || !sinceLast || *sinceLast >= kRestartQuietMs;
        const bool opensTurn = line_.turnOpen;
        line_.turnOpen = false;
        line_.lastByteAt = timerStamp(t);
        if (line_.holding) {
            line_.holding = false;
            if (dispatchByte(proto::Announce))
                return;
        }
        const uint32_t state = linkState_.load();
        if (byte == proto::Announce && state != Reset && state != WaitDevice &&
            (quietBefore || opensTurn)) {
            line_.holding = true;
            line_.heldAt = t;
            continue;
        }
        if (dispatchByte(byte))
            return;
        if (state != Idle && linkState_.load() == Idle)
            line_.turnOpen = true;
    }
}

bool LinkBase::dispatchByte(uint8_t byte) {
    switch (linkState_.load()) {
        case Idle:
            if (write_.retriesLeft == 0 && ownerWindow_.load()) {
                linkState_ = WaitDevice;
                step_ = steps::AwaitAnnounce;
                post(LinkLost);
            }
            return false;
        case WaitDevice: {
            bool discardRest = false;
            handshake(byte, discardRest);
            return discardRest;
        }
        case Identify:
        case KeepAlive:
            identifyStep(byte);
            return false;
        case Reading:
            readStep(byte);
            return false;
        case Writing:
            writeStep(byte);
            return false;
        default:
            return false;
    }
}

void LinkBase::deviceRestarted() {
    line_.holding = false;
    const uint32_t state = linkState_.load();
    // After a rejected identity (Reset) the window expects a new handshake without events.
    if (state != Reset && state != WaitDevice) {
        if (state == Reading && !read_.failed) {
            const DataBlock* block = read_.block.load();
            post(ReadFailed, block ? block->code : 0);
        }
        const bool writeRuns =
            state == Writing ? !write_.failed : state == Idle && write_.blocksLeft.load() != 0;
        if (writeRuns) {
            const DataBlock* block = write_.block.load();
            post(WriteFailed, block ? block->code : currentCode_.load());
        }
        post(LinkLost);
    }
    write_.blocksLeft = 0;
    write_.frame.clear();
    write_.slowWrite = false;
    write_.retriesLeft = kBlockRetries;
    txCount_ = 0;
    txHead_ = 0;
    // The held announcement opens the handshake: the device need not announce again.
    linkState_ = WaitDevice;
    step_ = steps::AwaitAnnounce;
    bool discardRest = false;
    handshake(proto::Announce, discardRest);
}

void LinkBase::handshake(uint8_t byte, bool& discardRest) {
    restartSilenceTimer();
    if (step_.load() == steps::AwaitAnnounce) {
        if (byte == proto::Next) {
            queue(proto::Reject);
            linkState_ = Idle;
        } else if (byte == proto::Announce) {
            queue(proto::Next);
            step_ = steps::AwaitConfirm;
            discardRest = true;
        }
        return;
    }
    if (step_.load() == steps::AwaitConfirm) {
        if (byte == proto::Reject) {
            step_ = steps::AwaitAnnounce;
            linkState_ = Idle;
            post(DeviceAnnounced);
        } else if (byte == proto::Next) {
            step_ = steps::AwaitAnnounce;
            linkState_ = Idle;
        } else {
            step_ = steps::AwaitAnnounce;
        }
    }
}

void LinkBase::idleWork() {
    lastRxTime_ = 0;
    if (identifyPending_.load()) {
        linkState_ = Identify;
        step_ = steps::IdentifyStart;
        identifyStep();
        return;
    }
    if (write_.blocksLeft.load() != 0) {
        takeNextBlock();
        return;
    }
    const uint32_t t = now();
    const auto idle = elapsedSince(lastIoTime_.load(), t);
    if (!idle) {
        lastIoTime_ = t;  // the tick count wrapped: the interval starts again
        return;
    }
    if (*idle > kKeepAliveMs && port_->keepAliveEnabled.load()) {
        linkState_ = KeepAlive;
        step_ = steps::IdentifyStart;
        identifyStep();
    }
}

void LinkBase::silenceChecks() {
    if (lastRxTime_ == 0)
        return;
    const uint32_t t = now();
    const auto elapsed = elapsedSince(lastRxTime_, t);
    if (!elapsed) {
        lastRxTime_ = timerStamp(t);
        return;
    }
    const uint32_t state = linkState_.load();
    if (*elapsed > kSilenceLimitMs) {
        lastRxTime_ = 0;
        reportIdentity_ = true;
        write_.blocksLeft = 0;
        if (ownerWindow_.load()) {
            const intptr_t s = step_.load();
            switch (state) {
                case WaitDevice:
                    post(HandshakeTimeout, s);
                    break;
                case Identify:
                    post(IdentifyTimeout, s);
                    break;
                case Reading:
                    post(ReadTimeout, s);
                    break;
                case Writing:
                    post(WriteTimeout, s);
                    break;
                default:
                    break;
            }
            post(LinkLost);
        }
        step_ = steps::AwaitAnnounce;
        linkState_ = WaitDevice;
    } else if (*elapsed > kReadWarningMs && state == Reading) {
        const DataBlock* block = read_.block.load();
        post(ReadTimeout, block ? block->code : 0);
    }
}

LinkBase::Claim LinkBase::claimLink(uint32_t wanted, uint8_t code,
                                    std::unique_lock<std::mutex>& lock) {
    lock = std::unique_lock(stateMutex_);
    if (linkState_.load() == wanted) {
        // The transfer restarts with the new block, under its code.
        currentCode_ = code;
        return Claim::AlreadyThere;
    }
    if (linkState_.load() == Idle) {
        currentCode_ = code;
        linkState_ = wanted;
        return Claim::Claimed;
    }
    lock.unlock();
    return Claim::Busy;
}

bool LinkBase::retryClaim(const std::function<Begin()>& attempt) {
    uint32_t start = now();
    for (;;) {
        // An idle link is taken even when it became idle just as the wait ran out.
        if (attempt() == Begin::Started)
            return true;
        const uint32_t t = now();
        const auto waited = ticksSince(start, t);
        if (!waited)
            start = t;
        else if (*waited > kClaimWaitMs)
            return false;
        clock_.sleep(kClaimPollMs);
    }
}

}  // namespace torvik
