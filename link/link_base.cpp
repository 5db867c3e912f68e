#include "link/link_base.h"

#include <algorithm>
#include <cstring>

namespace torvik {

namespace {

int slotOfTag(uint8_t tag) {
    switch (tag) {
        case proto::TagModel:
            return 0;
        case proto::TagVersion:
            return 1;
        case proto::TagFeature:
            return 2;
        case proto::TagSubVersion:
            return 3;
        default:
            return -1;
    }
}

bool isCrcFrameCode(uint8_t code) {
    return code == CmdWriteBlackBox || code == CmdWriteParams || code == CmdWriteParamsExt;
}

bool isPlainFrameCode(uint8_t code) {
    return code == CmdWriteFirmware || code == CmdWriteFirmwareAlt;
}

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

LinkBase::LinkBase(Clock& clock) : clock_(clock) {}

LinkBase::~LinkBase() {
    runWorker(false);
    blockBuf.clear();
}

void LinkBase::post(uint32_t code, intptr_t lParam) {
    if (EventSink* sink = ownerWindow.load())
        sink->post(kLinkEventMessage, code, lParam);
}

void LinkBase::queue(uint8_t byte) {
    const size_t at = size_t{txHead} + txCount;
    if (at >= txBuf.size())
        return;  // never happens with the protocol's one-byte replies
    txBuf[at] = byte;
    ++txCount;
}

uint16_t LinkBase::identityWord(int slot) const {
    const auto& r = records[static_cast<size_t>(slot)];
    return static_cast<uint16_t>(r[1] | (r[2] << 8));
}

// ---- worker -------------------------------------------------------------------------------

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
    std::scoped_lock lock(portMutex, stateMutex);
    if (port) {
        (void)port->open();
        if (port->hasHandle())
            step = 0;
    }
    lastRxTime = 0;
}

void LinkBase::resetLink() {
    std::scoped_lock lock(portMutex, stateMutex);
    resetLinkLocked();
}

void LinkBase::resetLinkLocked() {
    crc = kCrcInitial;
    if (port && port->hasHandle())
        port->close();
    currentCode = 0;
    linkState = Reset;
    step = 0;
    txBuf.fill(0);
    rxBuf.fill(0);
    txCount = 0;
    txHead = 0;
    slowWrite = false;
    retriesLeft = kBlockRetries;
    blocksLeft = 0;
    phaseLength = 0;
    blockBuf.clear();
    blockBuf.shrink_to_fit();
    identifyPending = true;
}

void LinkBase::workerPass() {
    if (!port)
        return;
    switch (port->state.load()) {
        case Closed:
            // Once the link is reset there is nothing to do until the window changes the port.
            waitForWake(linkState.load() == Reset ? kMaxReadWaitMs : 1);
            if (linkState.load() != Reset) {
                std::scoped_lock lock(portMutex, stateMutex);
                port->close();
                resetLinkLocked();
                post(LinkLost);
            }
            return;
        case OpenPending:
            if (!port->manualOpen) {
                std::scoped_lock lock(portMutex, stateMutex);
                (void)port->open();
                if (port->hasHandle())
                    step = 0;
            }
            // A port that did not open waits for the window, or for the next attempt.
            if (!port->hasHandle())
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
        std::lock_guard lock(stateMutex);
        queued = txCount != 0;
        if (!queued)
            port->setReadWaitLimit(readWaitLimit());
    }
    if (!queued) {
        int n = 0;
        {
            std::lock_guard lock(portMutex);
            n = port->read(rxBuf.data());
        }
        n = std::clamp(n, 0, static_cast<int>(rxBuf.size()));
        if (n > 0) {
            lastIoTime = now();
            std::lock_guard lock(stateMutex);
            dispatchBytes(n);
            return;
        }
        std::lock_guard lock(stateMutex);
        // A request may have queued its first byte during the read.
        if (txCount == 0) {
            if (linkState.load() == Idle) {
                idleWork();
            } else if (linkState.load() == Reset) {
                linkState = WaitDevice;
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
    const uint32_t state = linkState.load();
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
    if (state == Reset)
        return 0;
    if (state == Idle) {
        if (identifyPending.load() || blocksLeft.load() != 0)
            return 0;
        if (port->keepAliveEnabled.load()) {
            dueAt(lastIoTime.load(), kKeepAliveMs);
            const auto idle = elapsedSince(lastIoTime.load(), t);
            if (idle && *idle > kKeepAliveMs)
                return 0;  // the poll starts on this pass
        }
        return wait;
    }
    if (lastRxTime != 0) {
        dueAt(lastRxTime, kSilenceLimitMs);
        if (state == Reading)
            dueAt(lastRxTime, kReadWarningMs);
    }
    return wait;
}

void LinkBase::wakeWorker() {
    wake_.notify();
}

void LinkBase::sendQueued() {
    std::array<uint8_t, kLinkBufferSize> out;
    size_t count = 0;
    {
        std::lock_guard lock(stateMutex);
        count = txCount;
        if (count == 0)
            return;
        std::memcpy(out.data(), txBuf.data() + txHead, count);
    }
    int taken = 0;
    {
        std::lock_guard lock(portMutex);
        taken = port->write(out.data(), static_cast<int>(count));
    }
    if (taken <= 0)
        return;  // the queue stays for the next pass
    taken = std::min<int>(taken, static_cast<int>(count));
    bool slow = false;
    {
        std::lock_guard lock(stateMutex);
        lastIoTime = now();
        txHead = static_cast<uint16_t>(txHead + taken);
        txCount = static_cast<uint16_t>(txCount - taken);
        if (txCount == 0)
            txHead = 0;
        slow = slowWrite;
    }
    if (taken > 2)
        clock_.sleep(1);
    if (slow)
        clock_.sleep(1);
}

void LinkBase::dispatchBytes(int n) {
    if (!port->hasHandle())
        linkState = Reset;
    for (int i = 0; i < n; ++i) {
        const uint8_t byte = rxBuf[static_cast<size_t>(i)];
        switch (linkState.load()) {
            case Idle:
                if (retriesLeft == 0 && ownerWindow.load()) {
                    linkState = WaitDevice;
                    step = 0;
                    post(LinkLost);
                }
                break;
            case WaitDevice: {
                bool discardRest = false;
                handshake(byte, discardRest);
                if (discardRest)
                    return;
                break;
            }
            case Identify:
            case KeepAlive:
                identifyStep(byte);
                break;
            case Reading:
                readStep(byte);
                break;
            case Writing:
                writeStep(byte);
                break;
            default:
                break;
        }
    }
}

void LinkBase::handshake(uint8_t byte, bool& discardRest) {
    lastRxTime = timerStamp(now());
    rxByte = byte;
    if (step.load() == 0) {
        if (byte == proto::Next) {
            queue(proto::Reject);
            linkState = Idle;
        } else if (byte == proto::Announce) {
            queue(proto::Next);
            step = 2;
            discardRest = true;
        }
        return;
    }
    if (step.load() == 2) {
        if (byte == proto::Reject) {
            step = 0;
            linkState = Idle;
            post(DeviceAnnounced);
        } else if (byte == proto::Next) {
            step = 0;
            linkState = Idle;
        } else {
            step = 0;
        }
    }
}

void LinkBase::idleWork() {
    lastRxTime = 0;
    if (identifyPending.load()) {
        linkState = Identify;
        step = 1;
        identifyStep();
        return;
    }
    if (blocksLeft.load() != 0) {
        takeNextBlock();
        return;
    }
    const uint32_t t = now();
    const auto idle = elapsedSince(lastIoTime.load(), t);
    if (!idle) {
        lastIoTime = t;  // the tick count wrapped: the interval starts again
        return;
    }
    if (*idle > kKeepAliveMs && port->keepAliveEnabled.load()) {
        linkState = KeepAlive;
        step = 1;
        identifyStep();
    }
}

void LinkBase::silenceChecks() {
    if (lastRxTime == 0)
        return;
    const uint32_t t = now();
    const auto elapsed = elapsedSince(lastRxTime, t);
    if (!elapsed) {
        lastRxTime = timerStamp(t);
        return;
    }
    const uint32_t state = linkState.load();
    if (*elapsed > kSilenceLimitMs) {
        lastRxTime = 0;
        reportIdentity = true;
        blocksLeft = 0;
        if (ownerWindow.load()) {
            const intptr_t s = step.load();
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
        step = 0;
        linkState = WaitDevice;
    } else if (*elapsed > kReadWarningMs && state == Reading) {
        const DataBlock* block = readBlock.load();
        post(ReadTimeout, block ? block->code : 0);
    }
}

void LinkBase::takeNextBlock() {
    DataBlock* block = writeBlock.load();
    blockBuf.clear();
    // A read that took an idle moment between two blocks replaced currentCode; every block of
    // the write goes out under the write's own code.
    if (block)
        currentCode = block->code;
    const uint8_t code = currentCode.load();
    const size_t length = block ? block->length : 0;
    const bool crcFrame = isCrcFrameCode(code);
    // A block that does not lie inside the image or does not fit the transmit queue is not sent.
    const bool fits =
        crcFrame ? length <= kLinkBufferSize - 2
                 : !isPlainFrameCode(code) || (length >= 2 && length <= kLinkBufferSize + 2);
    if (!block || source > block->data.size() || length > block->data.size() - source || !fits) {
        blocksLeft = 0;
        post(WriteFailed, block ? block->code : code);
        return;
    }
    post(WriteProgress, blocksLeft.load());
    blockBuf.assign(length + 3, 0);
    if (length > 0)
        std::memcpy(blockBuf.data() + (crcFrame ? 3 : 1), block->data.data() + source, length);
    source += length;
    blocksLeft = static_cast<uint8_t>(blocksLeft.load() - 1);
    linkState = Writing;
    step = 0;
    writeStep();
}

// ---- step routines ------------------------------------------------------------------------

void LinkBase::identifyStep(std::optional<uint8_t> byte) {
    lastRxTime = timerStamp(now());
    if (!byte) {
        if (step.load() != 1)
            return;
        post(IdentifyStarted);
        recordCount = 0;
        recordIndex = 1;
        queue(proto::IdentifyRequest);
        step = 3;
        for (auto& slot : records)
            slot.fill(0xFF);
        recordSlot = -1;
        recordFill = 0;
        if (port)
            port->keepAliveEnabled = true;
        return;
    }
    rxByte = *byte;
    const uint8_t b = *byte;
    switch (step.load()) {
        case 3:
            if (recordCount == 0) {
                if (b == proto::Announce && ownerWindow.load()) {
                    // The device restarted.
                    linkState = Reset;
                    step = 0;
                    post(LinkLost);
                }
                recordCount = b;
                return;
            }
            if (const int slot = slotOfTag(b); slot >= 0) {
                recordSlot = slot;
                records[static_cast<size_t>(slot)][0] = b;
                recordFill = 1;
                step = 2;
            } else if (b == proto::End) {
                linkState = Idle;
                identifyPending = false;
                if (port) {
                    uint32_t open = Open;
                    port->state.compare_exchange_strong(open, Identified);
                }
                onIdentity();
            }
            return;
        case 2:
            if (recordSlot < 0 || recordFill >= recordSize)
                return;
            records[static_cast<size_t>(recordSlot)][recordFill++] = b;
            if (recordFill < recordSize)
                return;
            step = 3;
            if (recordIndex == recordCount)
                return;  // the device sends 0xA5 next
            ++recordIndex;
            if (linkState.load() == KeepAlive && !reportIdentity.load()) {
                queue(proto::End);
                linkState = Idle;
                post(KeepAliveAnswered);
            } else {
                queue(proto::Next);
            }
            return;
        default:
            return;
    }
}

void LinkBase::readStep(std::optional<uint8_t> byte) {
    lastRxTime = timerStamp(now());
    DataBlock* block = readBlock.load();
    if (!byte) {
        if (step.load() != 1)
            return;
        blockBuf.clear();
        phaseIndex = 0;
        phaseLength = 0;
        firstAnswerByte = 0;
        crc = kCrcInitial;
        checkWord = 0;
        answerLength = 0;
        readSum = 0;
        step = 3;
        queue(proto::ReadRequest);
        return;
    }
    rxByte = *byte;
    const uint8_t b = *byte;
    const uint8_t code = block ? block->code : 0;
    if (step.load() == 3) {
        if (b == proto::Next) {
            queue(code);
        } else if (b == proto::AnswerFollows) {
            step = 2;
        } else {
            post(ReadFailed, code);
        }
        return;
    }
    if (step.load() != 2 || !block)
        return;

    const uint32_t index = phaseIndex++;
    if (index == 0) {
        firstAnswerByte = b;
    } else if (index == 1) {
        answerLength = b;
    } else if (index == 2) {
        answerLength = static_cast<uint16_t>(answerLength | (b << 8));
        block->length = answerLength;
        phaseLength = 0;
        block->data.assign(size_t{block->length} * block->count, 0);
        readPos = 0;
    } else if (index - 3 < block->length) {
        crc16Update(crc, b);
        readSum = static_cast<uint16_t>(readSum + b);
        if (readPos < block->data.size())
            block->data[readPos] = b;
        ++readPos;
    } else if (phaseLength < 2 && block->code != CmdResetBlackBox) {
        checkWord = phaseLength == 0 ? b : static_cast<uint16_t>(checkWord | (b << 8));
        ++phaseLength;
    } else if (b == proto::End) {
        if (ownerWindow.load()) {
            const bool pass = crc == checkWord || additiveCheck(readSum) == checkWord;
            post(pass ? ReadDone : ReadFailed, code);
        }
        linkState = Idle;
    }
}

void LinkBase::writeStep(std::optional<uint8_t> byte) {
    lastRxTime = timerStamp(now());
    DataBlock* block = writeBlock.load();
    const uint8_t blockCode = block ? block->code : 0;
    const uint8_t code = currentCode.load();
    const size_t length = block ? block->length : 0;
    if (!byte) {
        if (step.load() != 0)
            return;
        phaseIndex = 0;
        phaseLength = 0;
        post(WriteBlockStarted, blockCode);
        if (blockBuf.size() < length + 3) {
            linkState = Idle;  // no frame: nothing is sent
            return;
        }
        if (isPlainFrameCode(code)) {
            reportIdentity = true;
            phaseLength = 3;
            blockBuf[0] = code;
            step = 1;
        } else if (isCrcFrameCode(code)) {
            phaseLength = 1;
            blockBuf[0] = code;
            const uint16_t check = crc16(blockBuf.data() + 3, length);
            blockBuf[1] = static_cast<uint8_t>(check & 0xFF);
            blockBuf[2] = static_cast<uint8_t>(check >> 8);
            step = 1;
        } else {
            linkState = Idle;
        }
        if (step.load() == 1)
            queue(proto::WriteRequest);
        return;
    }
    rxByte = *byte;
    const uint8_t b = *byte;
    if (step.load() == 1) {
        if (blockBuf.empty()) {
            // The header failed: every further byte other than 0xA3 reports it again.
            if (b != proto::Next)
                post(WriteFailed, blockCode);
            return;
        }
        if (b == proto::Next) {
            if (phaseIndex < blockBuf.size())
                queue(blockBuf[phaseIndex]);
            ++phaseIndex;
            if (phaseIndex == phaseLength)
                step = 3;
        } else {
            post(WriteFailed, blockCode);
            blockBuf.clear();
        }
        return;
    }
    if (step.load() != 3)
        return;
    if (b == proto::Next) {
        if (blockBuf.size() < length + 3)
            return;
        const bool crcFrame = isCrcFrameCode(code);
        const size_t from = crcFrame ? 1 : 3;
        const size_t n = crcFrame ? length + 2 : length - 2;
        txHead = 0;
        txCount = static_cast<uint16_t>(n);
        std::memcpy(txBuf.data(), blockBuf.data() + from, n);
    } else if (b == proto::End) {
        if (ownerWindow.load() && blocksLeft.load() == 0)
            post(WriteDone, blockCode);
        linkState = Idle;
        retriesLeft = kBlockRetries;
        slowWrite = false;
    } else if (b == proto::Reject) {
        linkState = Idle;
        slowWrite = true;
        if (retriesLeft > 0) {
            source -= std::min(source, length);
            blocksLeft = static_cast<uint8_t>(blocksLeft.load() + 1);
            --retriesLeft;
        } else {
            blocksLeft = 0;
            post(WriteFailed, blockCode);
        }
    }
}

// ---- requests and the window's writes -------------------------------------------------------

LinkBase::Claim LinkBase::claimLink(uint32_t wanted, uint8_t code,
                                    std::unique_lock<std::mutex>& lock) {
    lock = std::unique_lock(stateMutex);
    if (linkState.load() == wanted)
        return Claim::AlreadyThere;
    uint32_t start = now();
    for (;;) {
        // An idle link is taken even when it became idle just as the wait ran out.
        if (linkState.load() == Idle) {
            currentCode = code;
            linkState = wanted;
            return Claim::Claimed;
        }
        const uint32_t t = now();
        const auto waited = ticksSince(start, t);
        if (!waited) {
            start = t;
        } else if (*waited > kClaimWaitMs) {
            lock.unlock();
            return Claim::TimedOut;
        }
        lock.unlock();
        clock_.sleep(kClaimPollMs);
        lock.lock();
    }
}

bool LinkBase::beginRead(DataBlock& block) {
    readBlock = &block;
    std::unique_lock<std::mutex> lock;
    if (claimLink(Reading, block.code, lock) == Claim::TimedOut) {
        post(ReadDone, block.code);
        return false;
    }
    step = 1;
    readStep();
    return true;
}

bool LinkBase::beginWrite(DataBlock& block) {
    if (block.data.empty())
        return false;
    std::unique_lock<std::mutex> lock;
    if (claimLink(Writing, block.code, lock) == Claim::TimedOut) {
        post(WriteFailed, block.code);
        return false;
    }
    // Taken only once the link is ours, so a write in progress never sees another block.
    writeBlock = &block;
    retriesLeft = kBlockRetries;
    blocksLeft = block.count;
    source = 0;
    currentCode = block.code;
    linkState = Idle;
    return true;
}

void LinkBase::abandonRead() {
    std::lock_guard lock(stateMutex);
    linkState = Idle;
    step = 0;
}

void LinkBase::rejectIdentity() {
    std::lock_guard lock(stateMutex);
    linkState = Reset;
}

void LinkBase::announceNextIdentity() {
    std::lock_guard lock(stateMutex);
    reportIdentity = true;
    identifyPending = true;
}

bool LinkBase::openPort() {
    std::scoped_lock lock(portMutex, stateMutex);
    if (!port || !port->open())
        return false;
    step = 0;
    wakeWorker();
    return true;
}

void LinkBase::holdWorker() {
    worker_.hold();
}
void LinkBase::releaseWorker() {
    worker_.release();
}

}  // namespace torvik
