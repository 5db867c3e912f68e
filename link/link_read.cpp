// Block read: the request, then the device's answer with its check word.
#include "link/link_base.h"

namespace torvik {

bool LinkBase::beginRead(DataBlock& block) {
    // retryClaim() polls every 10 ms for up to 500 ms. If no attempt starts, ReadDone reports the
    // block unchanged.
    if (retryClaim([&] { return tryBeginRead(block); }))
        return true;
    giveUpRead(block);
    return false;
}

LinkBase::Begin LinkBase::tryBeginRead(DataBlock& block) {
    std::unique_lock<std::mutex> lock;
    // AlreadyThere counts as a start: the running read restarts with this block. The held lock
    // keeps readStep() under the state lock.
    if (claimLink(Reading, block.code, lock) == Claim::Busy)
        return Begin::Busy;
    // Taken only once the link is ours: a request that gives up never redirects a running read.
    read_.block = &block;
    step_ = steps::ReadStart;
    readStep();
    return Begin::Started;
}

void LinkBase::readStep(std::optional<uint8_t> byte) {
    restartSilenceTimer();
    DataBlock* block = read_.block.load();
    if (!byte) {
        if (step_.load() != steps::ReadStart)
            return;
        write_.frame.clear();  // the last block written is not needed any more
        read_.phaseIndex = 0;
        read_.phaseLength = 0;
        read_.firstAnswerByte = 0;
        read_.crc = kCrcInitial;
        read_.checkWord = 0;
        read_.answerLength = 0;
        read_.sum = 0;
        read_.failed = false;
        // The device's prompt decides what follows: 0xA3 is answered with the block code, and 0xA2
        // opens the answer.
        step_ = steps::AnswerPrompt;
        queue(proto::ReadRequest);
        return;
    }
    const uint8_t b = *byte;
    const uint8_t code = block ? block->code : 0;
    if (step_.load() == steps::AnswerPrompt) {
        if (b == proto::Next) {
            queue(code);
        } else if (b == proto::AnswerFollows) {
            step_ = steps::AnswerBytes;
        } else if (!read_.failed) {
            // Reported once; the read then ends by the silence limit.
            read_.failed = true;
            post(ReadFailed, code);
        }
        return;
    }
    if (step_.load() != steps::AnswerBytes || !block)
        return;

    // The answer is laid out as one first byte, a little-endian length, that many data bytes, a
    // two-byte check word (low byte first, none for CmdResetBlackBox) and then 0xA5. With length
    // 4, the data sits at indexes 3..6, the check word at 7..8 and End at 9.
    const uint32_t index = read_.phaseIndex++;
    if (index == 0) {
        read_.firstAnswerByte = b;
    } else if (index == 1) {
        read_.answerLength = b;
    } else if (index == 2) {
        read_.answerLength = static_cast<uint16_t>(read_.answerLength | (b << 8));
        block->length = read_.answerLength;
        read_.phaseLength = 0;
        // The buffer holds length × count zero bytes. Data beyond it still feeds the CRC and the
        // sum, but is not stored.
        block->data.assign(size_t{block->length} * block->count, 0);
        read_.pos = 0;
    } else if (index - 3 < block->length) {
        crc16Update(read_.crc, b);
        read_.sum = static_cast<uint16_t>(read_.sum + b);
        if (read_.pos < block->data.size())
            block->data[read_.pos] = b;
        ++read_.pos;
    } else if (read_.phaseLength < 2 && block->code != CmdResetBlackBox) {
        read_.checkWord =
            read_.phaseLength == 0 ? b : static_cast<uint16_t>(read_.checkWord | (b << 8));
        ++read_.phaseLength;
    } else if (b == proto::End) {
        if (ownerWindow_.load()) {
            // The read passes if either the CRC or the additive sum matches. Without a window
            // nothing is posted, but the link still goes Idle.
            const bool pass =
                read_.crc == read_.checkWord || additiveCheck(read_.sum) == read_.checkWord;
            post(pass ? ReadDone : ReadFailed, code);
            read_.failed = !pass;
        }
        // Any other byte after the check word is ignored. The read then ends only at 0xA5 or at
        // the silence limit.
        linkState_ = Idle;
    }
}

}  // namespace torvik
