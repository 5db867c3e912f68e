#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "link/link_base.h"

namespace torvik {

// The engine's internals, for tests and fuzz targets that drive it without a thread, set up a
// link state directly or look at the transmit queue. The one way in past LinkBase's interface.
struct LinkBaseTestAccess {
    explicit LinkBaseTestAccess(LinkBase& l)
        : link(l),
          linkState(l.linkState_),
          step(l.step_),
          currentCode(l.currentCode_),
          identifyPending(l.identifyPending_),
          txCount(l.txCount_),
          txHead(l.txHead_),
          txBuf(l.txBuf_),
          lastRxTime(l.lastRxTime_),
          lastIoTime(l.lastIoTime_),
          recordCount(l.identify_.recordCount),
          firstAnswerByte(l.read_.firstAnswerByte),
          readBlock(l.read_.block),
          writeBlock(l.write_.block),
          blockBuf(l.write_.frame),
          source(l.write_.source),
          slowWrite(l.write_.slowWrite),
          retriesLeft(l.write_.retriesLeft),
          blocksLeft(l.write_.blocksLeft),
          stateMutex(l.stateMutex_),
          portMutex(l.portMutex_) {}

    void workerStart() { link.workerStart(); }
    [[nodiscard]] EventSink* ownerWindow() const { return link.ownerWindow(); }
    void workerPass() { link.workerPass(); }
    void identifyStep(std::optional<uint8_t> byte = std::nullopt) { link.identifyStep(byte); }
    void readStep(std::optional<uint8_t> byte = std::nullopt) { link.readStep(byte); }
    void writeStep(std::optional<uint8_t> byte = std::nullopt) { link.writeStep(byte); }

    // The bytes queued for the port and not yet sent.
    [[nodiscard]] std::vector<uint8_t> queued() const {
        return {txBuf.begin() + txHead, txBuf.begin() + txHead + txCount};
    }

    LinkBase& link;
    std::atomic<uint32_t>& linkState;
    std::atomic<uint32_t>& step;
    std::atomic<uint8_t>& currentCode;
    std::atomic<bool>& identifyPending;
    uint16_t& txCount;
    uint16_t& txHead;
    std::array<uint8_t, kLinkBufferSize>& txBuf;
    uint32_t& lastRxTime;
    std::atomic<uint32_t>& lastIoTime;
    uint32_t& recordCount;
    uint8_t& firstAnswerByte;
    std::atomic<DataBlock*>& readBlock;
    std::atomic<DataBlock*>& writeBlock;
    std::vector<uint8_t>& blockBuf;
    size_t& source;
    bool& slowWrite;
    uint32_t& retriesLeft;
    std::atomic<uint8_t>& blocksLeft;
    std::mutex& stateMutex;
    std::mutex& portMutex;
};

}  // namespace torvik
