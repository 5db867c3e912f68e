// Block write: the request, the blocks taken one by one from the image, each sent as a header
// and a body, and the device's verdict.
#include <algorithm>
#include <cstring>

#include "link/block_frame.h"
#include "link/link_base.h"

namespace torvik {

// CRC codes: the header is the code alone, and the body is the two CRC bytes followed by the
// block.
bool isCrcFrameCode(uint8_t code) {
    return code == CmdWriteBlackBox || code == CmdWriteParams || code == CmdWriteParamsExt;
}

// Plain codes: the header is the code and the block's first two bytes, and the body is the rest.
bool isPlainFrameCode(uint8_t code) {
    return code == CmdWriteFirmware || code == CmdWriteFirmwareAlt;
}

// Builds a zeroed frame of length + 3 bytes. For CRC codes the block is copied at offset 3,
// leaving slots 0 to 2 for the code and CRC; for other codes it is copied at offset 1. Example: a
// plain block of 1028 bytes fills bytes 1 to 1028 of a 1031-byte frame.
std::optional<std::vector<uint8_t>> blockFrame(uint8_t code, const DataBlock& image, size_t source,
                                               size_t length) {
    const bool crcFrame = isCrcFrameCode(code);
    // A block that does not lie inside the image or does not fit the transmit queue is not sent.
    const bool fits =
        crcFrame ? length <= kLinkBufferSize - 2
                 : !isPlainFrameCode(code) || (length >= 2 && length <= kLinkBufferSize + 2);
    // Comparing length with the room left after source, instead of adding them, keeps the test
    // from wrapping. fits keeps the later body (length + 2 or length - 2 bytes) within
    // kLinkBufferSize.
    if (source > image.data.size() || length > image.data.size() - source || !fits)
        return std::nullopt;
    std::vector<uint8_t> frame(length + 3, 0);
    if (length > 0)
        std::memcpy(frame.data() + (crcFrame ? 3 : 1), image.data.data() + source, length);
    return frame;
}

bool LinkBase::beginWrite(DataBlock& block) {
    if (block.data.empty())
        return false;
    if (retryClaim([&] { return tryBeginWrite(block); }))
        return true;
    giveUpWrite(block);
    return false;
}

LinkBase::Begin LinkBase::tryBeginWrite(DataBlock& block) {
    if (block.data.empty())
        return Begin::Refused;
    std::unique_lock<std::mutex> lock;
    // The lock stays in scope until return, so whatever claimLink holds through it covers the
    // stores below.
    if (claimLink(Writing, block.code, lock) == Claim::Busy)
        return Begin::Busy;
    // Taken only once the link is ours, so a write in progress never sees another block.
    write_.block = &block;
    write_.retriesLeft = kBlockRetries;
    write_.blocksLeft = block.count;
    write_.source = 0;
    currentCode_ = block.code;
    linkState_ = Idle;
    return Begin::Started;
}

void LinkBase::takeNextBlock() {
    DataBlock* block = write_.block.load();
    write_.frame.clear();
    // A read that took an idle moment between two blocks replaced currentCode; every block of
    // the write goes out under the write's own code.
    if (block)
        currentCode_ = block->code;
    const uint8_t code = currentCode_.load();
    const size_t length = block ? block->length : 0;
    auto frame = block ? blockFrame(code, *block, write_.source, length) : std::nullopt;
    if (!frame) {
        write_.blocksLeft = 0;
        post(WriteFailed, block ? block->code : code);
        return;
    }
    // Progress carries the count before this block is taken off, so a three-block write reports 3,
    // 2, 1.
    post(WriteProgress, write_.blocksLeft.load());
    write_.frame = std::move(*frame);
    write_.source += length;
    write_.blocksLeft = static_cast<uint8_t>(write_.blocksLeft.load() - 1);
    linkState_ = Writing;
    step_ = steps::BlockStart;
    writeStep();
}

void LinkBase::writeStep(std::optional<uint8_t> byte) {
    // The silence timer restarts on every call, even for a byte that is then ignored.
    restartSilenceTimer();
    DataBlock* block = write_.block.load();
    const uint8_t blockCode = block ? block->code : 0;
    const uint8_t code = currentCode_.load();
    const size_t length = block ? block->length : 0;
    if (!byte) {
        if (step_.load() != steps::BlockStart)
            return;
        write_.phaseIndex = 0;
        write_.phaseLength = 0;
        write_.failed = false;
        post(WriteBlockStarted, blockCode);
        // A frame cleared after a header failure is shorter than length + 3, so the block stops
        // here.
        if (write_.frame.size() < length + 3) {
            linkState_ = Idle;  // no frame: nothing is sent
            return;
        }
        if (isPlainFrameCode(code)) {
            reportIdentity_ = true;
            write_.phaseLength = 3;
            write_.frame[0] = code;
            step_ = steps::HeaderBytes;
        } else if (isCrcFrameCode(code)) {
            write_.phaseLength = 1;
            write_.frame[0] = code;
            // The CRC covers only the block bytes from frame[3] on and is stored low byte first in
            // frame[1] and frame[2].
            const uint16_t check = crc16(write_.frame.data() + 3, length);
            write_.frame[1] = static_cast<uint8_t>(check & 0xFF);
            write_.frame[2] = static_cast<uint8_t>(check >> 8);
            step_ = steps::HeaderBytes;
        } else {
            linkState_ = Idle;
        }
        if (step_.load() == steps::HeaderBytes)
            queue(proto::WriteRequest);
        return;
    }
    const uint8_t b = *byte;
    if (step_.load() == steps::HeaderBytes) {
        if (write_.frame.empty())
            return;  // the header failed and was reported; the silence limit ends the block
        // Each Next releases one header byte, and the Next after the last header byte asks for the
        // body. A plain header takes three Next replies, a CRC header one.
        if (b == proto::Next) {
            if (write_.phaseIndex < write_.frame.size())
                queue(write_.frame[write_.phaseIndex]);
            ++write_.phaseIndex;
            if (write_.phaseIndex == write_.phaseLength)
                step_ = steps::BodyVerdict;
        } else {
            // Clearing the frame makes every later byte of this header step return at once.
            write_.failed = true;
            post(WriteFailed, blockCode);
            write_.frame.clear();
        }
        return;
    }
    if (step_.load() != steps::BodyVerdict)
        return;
    if (b == proto::Next) {
        if (write_.frame.size() < length + 3)
            return;
        const bool crcFrame = isCrcFrameCode(code);
        const size_t from = crcFrame ? 1 : 3;
        // Example: a CRC block of 64 bytes sends 66 bytes from frame[1] (CRC, then data); a plain
        // block of 1028 bytes sends 1026 from frame[3].
        const size_t n = crcFrame ? length + 2 : length - 2;
        txHead_ = 0;
        txCount_ = static_cast<uint16_t>(n);
        std::memcpy(txBuf_.data(), write_.frame.data() + from, n);
    } else if (b == proto::End) {
        // Because the retry budget is restored on End, kBlockRetries limits the rejections of a
        // single block.
        if (ownerWindow_.load() && write_.blocksLeft.load() == 0)
            post(WriteDone, blockCode);
        linkState_ = Idle;
        write_.retriesLeft = kBlockRetries;
        write_.slowWrite = false;
    } else if (b == proto::Reject) {
        linkState_ = Idle;
        write_.slowWrite = true;
        if (write_.retriesLeft > 0) {
            // A rejected block is taken again: source moves back by its length, never below zero,
            // and blocksLeft goes up by one.
            write_.source -= std::min(write_.source, length);
            write_.blocksLeft = static_cast<uint8_t>(write_.blocksLeft.load() + 1);
            --write_.retriesLeft;
        } else {
            write_.blocksLeft = 0;
            write_.failed = true;
            post(WriteFailed, blockCode);
        }
    }
}

}  // namespace torvik
