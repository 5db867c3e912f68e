// Identification, also the keep-alive poll: the device sends its records one per prompt.
#include "link/link_base.h"

namespace torvik {

namespace {

// The slot order 0x11, 0x13, 0x15, 0x14 follows the DeviceIdentity field pairs. It returns -1 for
// any other byte.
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

}  // namespace

uint16_t LinkBase::identityWord(int slot) const {
    const auto& r = identify_.records[static_cast<size_t>(slot)];
    // b1 is the low byte and b2 the high byte, so the record {0x13, 0x34, 0x12} gives 0x1234.
    return static_cast<uint16_t>(r[1] | (r[2] << 8));
}

void LinkBase::identifyStep(std::optional<uint8_t> byte) {
    restartSilenceTimer();
    if (!byte) {
        // Only IdentifyStart starts a poll, so a second call without a byte sends no second
        // request.
        if (step_.load() != steps::IdentifyStart)
            return;
        post(IdentifyStarted);
        identify_.recordCount = 0;
        identify_.recordIndex = 1;
        queue(proto::IdentifyRequest);
        step_ = steps::RecordTag;
        // Every slot reads 0xFF 0xFF until its record arrives, so a record the device never sends
        // stays 0xFF.
        for (auto& slot : identify_.records)
            slot.fill(0xFF);
        identify_.recordSlot = -1;
        identify_.recordFill = 0;
        if (port_)
            port_->keepAliveEnabled = true;
        return;
    }
    const uint8_t b = *byte;
    switch (step_.load()) {
        case steps::RecordTag:
            // The first byte after the request is the record count. recordIndex, which was set to
            // 1, numbers the record being received.
            if (identify_.recordCount == 0) {
                // A 0x13 here counts as a restart only while a window is attached. The byte is
                // still stored as the count.
                if (b == proto::Announce && ownerWindow_.load()) {
                    // The device restarted.
                    linkState_ = Reset;
                    step_ = steps::AwaitAnnounce;
                    post(LinkLost);
                }
                identify_.recordCount = b;
                return;
            }
            // Bytes that are neither a known tag nor 0xA5 are ignored, and the step stays
            // RecordTag.
            if (const int slot = slotOfTag(b); slot >= 0) {
                identify_.recordSlot = slot;
                identify_.records[static_cast<size_t>(slot)][0] = b;
                identify_.recordFill = 1;
                step_ = steps::RecordBytes;
            } else if (b == proto::End) {
                linkState_ = Idle;
                identifyPending_ = false;
                if (port_) {
                    // The port goes from Open to Identified only if it is still Open. onIdentity()
                    // then runs under the state lock.
                    uint32_t open = Open;
                    port_->state.compare_exchange_strong(open, Identified);
                }
                onIdentity();
            }
            return;
        case steps::RecordBytes:
            // An unknown tag never leaves RecordTag, so this guard only drops bytes beyond a full
            // record.
            if (identify_.recordSlot < 0 || identify_.recordFill >= identify_.recordSize)
                return;
            identify_.records[static_cast<size_t>(identify_.recordSlot)][identify_.recordFill++] =
                b;
            if (identify_.recordFill < identify_.recordSize)
                return;
            step_ = steps::RecordTag;
            if (identify_.recordIndex == identify_.recordCount)
                return;  // the device sends 0xA5 next
            ++identify_.recordIndex;
            // A keep-alive with reporting off ends after one record. For example, with count 4,
            // only record 1 arrives before the host sends 0xA5 itself. A reported identification
            // prompts each record with 0xA3.
            if (linkState_.load() == KeepAlive && !reportIdentity_.load()) {
                queue(proto::End);
                linkState_ = Idle;
                post(KeepAliveAnswered);
            } else {
                queue(proto::Next);
            }
            return;
        default:
            return;
    }
}

}  // namespace torvik
