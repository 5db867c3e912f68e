/*
 * Runs the device side of the link one host byte at a time: receive hands each byte to handle,
 * which acts on state_, and every reply passes through emit into output_ until takeOutput collects
 * it. Reads are answered from blocks_ by answerRead. Writes gather in writeFrame_ until
 * finishBlock checks and stores them. Accepted firmware goes on to firmwareBlockAccepted, which
 * matches the running upload against the known images and starts the new firmware at once or later
 * from poll. faults_ bends this path at fixed points.
 */
#include "sim/esc_simulator.h"

#include <algorithm>

#include "link/crc.h"
#include "link/data_block.h"
#include "link/device_codes.h"
#include "link/link_base.h"

namespace torvik::sim {

namespace {
// These write codes lead their data with a two-byte little-endian CRC, which finishBlock checks.
bool isCrcFrame(uint8_t code) {
    return code == CmdWriteBlackBox || code == CmdWriteParams || code == CmdWriteParamsExt;
}
// Firmware writes carry no check word, and the device prompts for each of their first two bytes.
bool isPlainFrame(uint8_t code) {
    return code == CmdWriteFirmware || code == CmdWriteFirmwareAlt;
}
}  // namespace

EscSimulator::EscSimulator(SimIdentity identity) {
    setIdentity(identity);
}

void EscSimulator::setIdentity(const SimIdentity& identity) {
    identity_ = identity;
    // Rebuilt from the identity each time, discarding any records given to setRecords: three, or
    // four with a sub-version.
    records_ = {
        {proto::TagModel, identity.modelCode, identity.identityMarker},
        {proto::TagVersion, identity.versionLetter, identity.versionNumber},
        {proto::TagFeature, identity.featureLevel, identity.featureExtra},
    };
    if (identity.hasSubVersion)
        records_.push_back(
            {proto::TagSubVersion, identity.subVersionLetter, identity.subVersionNumber});
}

void EscSimulator::setBlock(uint8_t code, std::vector<uint8_t> data) {
    blocks_[code] = std::move(data);
}

const std::vector<uint8_t>* EscSimulator::block(uint8_t code) const {
    auto it = blocks_.find(code);
    return it == blocks_.end() ? nullptr : &it->second;
}

const std::vector<uint8_t>* EscSimulator::lastWrite(uint8_t code) const {
    auto it = lastWrites_.find(code);
    return it == lastWrites_.end() ? nullptr : &it->second;
}

int EscSimulator::readRequests(uint8_t code) const {
    auto it = readRequests_.find(code);
    return it == readRequests_.end() ? 0 : it->second;
}

uint16_t EscSimulator::writeLength(uint8_t code) const {
    if (auto it = writeLengths_.find(code); it != writeLengths_.end())
        return it->second;
    if (isPlainFrame(code))
        return kFirmwareBlockSize;
    // Lookup order: a length set with setWriteLength, then the firmware block size, then the size
    // of the block the matching read answers. Any other code falls to the black box data read. The
    // result is 0 when that block is absent, so a CRC-framed write then expects only its two check
    // bytes.
    const uint8_t readCode = code == CmdWriteParams      ? CmdReadParams
                             : code == CmdWriteParamsExt ? CmdReadParamsExt
                                                         : CmdReadBlackBoxData;
    if (const auto* b = block(readCode))
        return static_cast<uint16_t>(b->size());
    return 0;
}

void EscSimulator::powerUp() {
    // Announce sends Announce and waits for the host's Next; Direct sends Next and waits for a
    // Reject.
    if (handshake_ == HandshakeKind::Announce) {
        emit(proto::Announce);
        state_ = State::WaitHostNext;
    } else {
        emit(proto::Next);
        state_ = State::WaitHostConfirm;
    }
}

void EscSimulator::restart() {
    // Clears only the exchange in progress. Counters, image_, knownFirmware_ and firmwareBlocks_
    // carry over, so restartAfterBlock keeps counting across restarts.
    ++restarts_;
    pendingUpdate_.reset();
    pendingUpdateAt_.reset();
    restartDue_ = false;
    recordIndex_ = 0;
    writeCode_ = 0;
    headerPrompts_ = 0;
    writeFrame_.clear();
    writeExpected_ = 0;
    state_ = State::Off;
    upload_.clear();
    powerUp();
}

void EscSimulator::poll(uint64_t nowMs) {
    if (!pendingUpdate_)
        return;
    // Two polls are needed: the first after the upload fixes the deadline, e.g. a 500 ms delay
    // polled at 1000 gives 1500. The restart then happens at the first poll at or after 1500.
    if (!pendingUpdateAt_) {
        pendingUpdateAt_ = nowMs + faults_.updateRestartDelayMs;
        return;
    }
    if (nowMs < *pendingUpdateAt_)
        return;
    // Copied before the reset, since restart() also clears pendingUpdate_.
    const SimIdentity id = *pendingUpdate_;
    pendingUpdate_.reset();
    pendingUpdateAt_.reset();
    startUpdatedFirmware(id);
}

void EscSimulator::startUpdatedFirmware(const SimIdentity& identity) {
    setIdentity(identity);
    // Swapped in before restart(), which keeps blocks, so the new firmware's first reads already
    // answer them; both parameter read codes get the same block.
    if (const auto it = tablesAfterUpdate_.find(identity.modelCode);
        it != tablesAfterUpdate_.end()) {
        blocks_[CmdReadParams] = it->second.paramBlock;
        blocks_[CmdReadParamsExt] = it->second.paramBlock;
        blocks_[CmdReadAttribTable] = it->second.attribTable;
    }
    restart();
}

bool EscSimulator::addKnownFirmware(const std::vector<uint8_t>& c) {
    constexpr size_t kInfoHeader = 8;
    constexpr size_t kCountHeader = 9;
    // Container header: block size in bytes 0–1 and header length in bytes 2–3, both
    // little-endian; model code in byte 4, version letter and number in bytes 6 and 7.
    if (c.size() < kInfoHeader)
        return false;
    const size_t blockSize = c[0] | c[1] << 8;
    const size_t header = c[2] | c[3] << 8;
    if (blockSize == 0 || header < kInfoHeader || header > c.size())
        return false;
    size_t length = c.size() - header;
    // With a nine-byte header, a nonzero byte 8 counts the image's blocks: block size 1028 and
    // count 3 give 3084 bytes, which must fit after the header. Otherwise the image is everything
    // after the header.
    if (header == kCountHeader && c[8] != 0)
        length = size_t{c[8]} * blockSize;
    if (length > c.size() - header || length == 0 || length % blockSize != 0)
        return false;
    knownFirmware_.push_back({{c.begin() + static_cast<std::ptrdiff_t>(header),
                               c.begin() + static_cast<std::ptrdiff_t>(header + length)},
                              c[4],
                              c[6],
                              c[7]});
    return true;
}

void EscSimulator::repeatAnnouncement() {
    if (awaitingHandshake())
        emit(state_ == State::WaitHostNext ? proto::Announce : proto::Next);
}

std::vector<uint8_t> EscSimulator::takeOutput() {
    std::vector<uint8_t> out;
    out.swap(output_);
    return out;
}

void EscSimulator::emit(uint8_t byte) {
    // Once silentAfterBytes bytes are out, later bytes are dropped and not counted. At 5, only the
    // first five bytes of all output ever go out.
    if (faults_.silentAfterBytes >= 0 && bytesSent_ >= faults_.silentAfterBytes)
        return;
    output_.push_back(byte);
    ++bytesSent_;
}

void EscSimulator::emitRecord(size_t index) {
    const SimRecord& r = records_[index];
    emit(r.tag);
    emit(r.b1);
    emit(r.b2);
}

void EscSimulator::receive(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        handle(bytes[i]);
}

void EscSimulator::handle(uint8_t byte) {
    // A restart armed by restartAfterBlock fires on this next byte. The recovery variants change
    // the identity for good, since restart() keeps the identity.
    if (restartDue_) {
        // The upload is cut off: the byte is lost and the device comes back as set.
        SimIdentity id = identity_;
        if (faults_.restartAs == ComeBack::RecoveryMode)
            id.featureLevel = kRecoveryModeLevel;
        if (faults_.restartAs == ComeBack::RecoveryLoader)
            id.modelCode = kRecoveryModelCode;
        setIdentity(id);
        restart();
        return;
    }
    switch (state_) {
        case State::Off:
            return;
        case State::WaitHostNext:
            if (byte == proto::Next) {
                emit(proto::Reject);
                state_ = State::Ready;
            }
            return;
        case State::WaitHostConfirm:
            if (byte == proto::Reject)
                state_ = State::Ready;
            return;
        case State::Identifying:
            // With three records, the request yields the count and record 0; the first Next yields
            // record 1; the second yields record 2 followed by End. Other bytes are ignored here.
            if (byte == proto::Next && recordIndex_ + 1 < records_.size()) {
                emitRecord(++recordIndex_);
                if (recordIndex_ + 1 == records_.size()) {
                    emit(proto::End);
                    state_ = State::Ready;
                }
                return;
            }
            if (byte == proto::End) {  // a keep-alive poll cut short
                state_ = State::Ready;
                return;
            }
            if (byte != proto::IdentifyRequest)
                return;
            // A fresh request falls through and starts identification again from record 0.
            [[fallthrough]];
        case State::Ready:
            // An upload is a run of firmware blocks with nothing else in between.
            if (byte == proto::IdentifyRequest || byte == proto::ReadRequest)
                upload_.clear();
            if (byte == proto::IdentifyRequest) {
                ++identifyRequests_;
                if (faults_.announceInsteadOfCount) {
                    // A one-shot fault; the host must go through the handshake again.
                    faults_.announceInsteadOfCount = false;
                    emit(proto::Announce);
                    state_ = State::WaitHostNext;
                    return;
                }
                emit(static_cast<uint8_t>(records_.size()));
                if (records_.empty())
                    return;
                recordIndex_ = 0;
                emitRecord(0);
                if (records_.size() == 1) {
                    emit(proto::End);
                    state_ = State::Ready;
                } else {
                    state_ = State::Identifying;
                }
            } else if (byte == proto::ReadRequest) {
                emit(proto::Next);
                state_ = State::ReadWaitCode;
            } else if (byte == proto::WriteRequest) {
                emit(proto::Next);
                state_ = State::WriteWaitCode;
            }
            return;
        case State::ReadWaitCode:
            // Back to Ready first, so the code byte always ends this exchange, whatever it names.
            state_ = State::Ready;
            if (faults_.restartOnCode != 0 && byte == faults_.restartOnCode) {
                faults_.restartOnCode = 0;
                restart();
                return;
            }
            answerRead(byte);
            return;
        case State::WriteWaitCode:
            state_ = State::Ready;
            if (faults_.restartOnCode != 0 && byte == faults_.restartOnCode) {
                faults_.restartOnCode = 0;
                restart();
                return;
            }
            // Unlike restartOnCode, this fault is never cleared: every write request gets that
            // byte and goes no further.
            if (faults_.headerAnswer != 0) {
                emit(faults_.headerAnswer);
                return;
            }
            if (!isCrcFrame(byte) && !isPlainFrame(byte))
                return;
            writeCode_ = byte;
            writeFrame_.clear();
            emit(proto::Next);
            if (isPlainFrame(byte)) {
                writeExpected_ = writeLength(byte);
                headerPrompts_ = 2;
                state_ = State::WriteHeader;
            } else {
                // The data plus its two check bytes, so a 100-byte parameter block makes 102.
                writeExpected_ = size_t{writeLength(byte)} + 2;
                state_ = State::WriteBody;
            }
            return;
        case State::WriteHeader:
            writeFrame_.push_back(byte);
            --headerPrompts_;
            emit(proto::Next);
            if (headerPrompts_ == 0) {
                state_ = State::WriteBody;
                // A block no longer than its two header bytes completes here, because no body byte
                // will follow.
                if (writeFrame_.size() >= writeExpected_)
                    finishBlock();
            }
            return;
        case State::WriteBody:
            writeFrame_.push_back(byte);
            if (writeFrame_.size() >= writeExpected_)
                finishBlock();
            return;
    }
}

void EscSimulator::answerRead(uint8_t code) {
    // Counted even when the device then stays silent.
    ++readRequests_[code];
    if (faults_.noAnswerCodes.count(code))
        return;
    if (code == CmdResetBlackBox && resetHandler_) {
        resetHandler_(*this);
        return;
    }
    const auto* data = block(code);
    if (!data && code != CmdResetBlackBox) {
        emit(proto::Reject);  // unknown block: the host reports a failed read
        return;
    }
    static const std::vector<uint8_t> kEmpty;
    const std::vector<uint8_t>& bytes = data ? *data : kEmpty;
    const size_t length = std::min<size_t>(bytes.size(), 0xFFFF);
    // Answer frame: AnswerFollows, answerFirstByte_, the length (low byte first), the data, a
    // check word (low byte first, omitted for a reset), then End. A 3-byte block makes 10 bytes.
    emit(proto::AnswerFollows);
    emit(answerFirstByte_);
    emit(static_cast<uint8_t>(length & 0xFF));
    emit(static_cast<uint8_t>(length >> 8));
    for (size_t i = 0; i < length; ++i)
        emit(bytes[i]);
    if (code != CmdResetBlackBox) {
        // Computed over the capped length, which is exactly the bytes sent.
        uint16_t check = checkKind_ == CheckKind::Crc ? crc16(bytes.data(), length)
                                                      : additiveCheck(bytes.data(), length);
        if (faults_.wrongCheckWords)
            check ^= 0x5A5A;
        emit(static_cast<uint8_t>(check & 0xFF));
        emit(static_cast<uint8_t>(check >> 8));
    }
    emit(proto::End);
}

void EscSimulator::finishBlock() {
    state_ = State::Ready;
    bool ok = true;
    std::vector<uint8_t> data;
    if (isCrcFrame(writeCode_)) {
        lastWriteCrc_ = static_cast<uint16_t>(writeFrame_[0] | (writeFrame_[1] << 8));
        data.assign(writeFrame_.begin() + 2, writeFrame_.end());
        lastWriteCrcOk_ = crc16(data.data(), data.size()) == lastWriteCrc_;
        ok = lastWriteCrcOk_;
    } else {
        data = writeFrame_;
    }
    if (faults_.rejectAll)
        ok = false;
    // Checked only on blocks that would otherwise pass, so CRC failures and rejectAll do not use
    // up the count.
    if (ok && faults_.rejectFirstBlocks > 0) {
        --faults_.rejectFirstBlocks;
        ok = false;
    }
    if (!ok) {
        // Rejected blocks are counted but not stored; a rejected firmware block joins neither
        // image_ nor the running upload.
        ++rejectedBlocks_;
        emit(proto::Reject);
        return;
    }
    ++acceptedBlocks_;
    if (isPlainFrame(writeCode_)) {
        // image_ collects every accepted firmware block across uploads until clearUploadedImage.
        image_.insert(image_.end(), data.begin(), data.end());
        if (++firmwareBlocks_ == faults_.restartAfterBlock) {
            faults_.restartAfterBlock = -1;
            restartDue_ = true;
        }
        // The block's End goes out before firmwareBlockAccepted, so the host receives it ahead of
        // any restart announcement.
        emit(proto::End);
        firmwareBlockAccepted(data);
        return;
    }
    // The parameter writes replace what the matching read returns.
    if (writeCode_ == CmdWriteParams)
        blocks_[CmdReadParams] = data;
    if (writeCode_ == CmdWriteParamsExt)
        blocks_[CmdReadParamsExt] = data;
    // Every accepted CRC-framed write is kept here, including the black box write, which no read
    // block mirrors.
    lastWrites_[writeCode_] = std::move(data);
    emit(proto::End);
}

void EscSimulator::firmwareBlockAccepted(const std::vector<uint8_t>& data) {
    if (writeCode_ != uploadCode_)
        upload_.clear();
    uploadCode_ = writeCode_;
    upload_.insert(upload_.end(), data.begin(), data.end());
    // A run that is no known image's beginning starts again with this block.
    const auto begins = [this](const KnownFirmware& f) {
        return upload_.size() <= f.image.size() &&
               std::equal(upload_.begin(), upload_.end(), f.image.begin());
    };
    // With one known image of blocks a1 a2, the run a1, x, a1, a2 drops to x, then to a1, then
    // matches the image.
    if (std::none_of(knownFirmware_.begin(), knownFirmware_.end(), begins))
        upload_ = data;
    // The first image equal to the whole run completes the update.
    for (const KnownFirmware& f : knownFirmware_) {
        if (f.image != upload_)
            continue;
        if (faults_.updateDoesNotTake) {
            // The old firmware starts again.
            ++updatesNotTaken_;
            restart();
            return;
        }
        ++completedUpdates_;
        upload_.clear();
        // Counted as completed while the identity and blocks stay as they were.
        if (faults_.updateWithoutRestart)
            return;  // the old firmware answers on
        // The new firmware starts and reports what the image's header says.
        SimIdentity id = identity_;
        id.modelCode = f.modelCode;
        id.versionLetter = f.versionLetter;
        id.versionNumber = f.versionNumber;
        id.featureLevel = levelAfterUpdate_;
        id.hasSubVersion = false;
        if (faults_.updateRestartDelayMs != 0) {
            pendingUpdate_ = id;
            // Cleared so the delay is measured from the first poll after this upload.
            pendingUpdateAt_.reset();
            return;
        }
        startUpdatedFirmware(id);
        return;
    }
}

}  // namespace torvik::sim
