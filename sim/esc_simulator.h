#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace torvik::sim {

// What the simulated device says about itself in its identification records.
struct SimIdentity {
    uint8_t modelCode = 'Z';
    uint8_t identityMarker = 0xA8;
    uint8_t versionLetter = 'V';
    uint8_t versionNumber = 21;
    uint8_t featureLevel = 12;
    uint8_t featureExtra = 0;
    bool hasSubVersion = false;
    uint8_t subVersionLetter = 0xFF;
    uint8_t subVersionNumber = 0xFF;
};

struct SimRecord {
    uint8_t tag = 0;
    uint8_t b1 = 0;
    uint8_t b2 = 0;
};

// How the device comes back from the restart that cuts an upload off (restartAfterBlock).
enum class ComeBack {
    Unchanged,       // as it was
    RecoveryMode,    // feature level 0xF8
    RecoveryLoader,  // model code 0xFE
};

struct SimFaults {
    // Reject this many block writes (of any code) before accepting.
    int rejectFirstBlocks = 0;
    // Reject every block write.
    bool rejectAll = false;
    // Stop producing output after this many bytes in all (negative: never).
    long silentAfterBytes = -1;
    // Read answers carry a damaged check word.
    bool wrongCheckWords = false;
    // Answer the next identification request with 0x13 instead of the record count (once).
    bool announceInsteadOfCount = false;
    // Read codes the device never answers (it stays silent after the host names the block).
    std::set<uint8_t> noAnswerCodes;
    // Answer a write header with this byte instead of 0xA3 (0: normal).
    uint8_t headerAnswer = 0;
    // Restart (once) instead of answering when the host names this read or write code (0: never).
    uint8_t restartOnCode = 0;
    // Restart (once) at the host's next byte after this many firmware blocks were accepted
    // (negative: never): the upload's next block meets a device that just powered up.
    int restartAfterBlock = -1;
    ComeBack restartAs = ComeBack::Unchanged;
    // A complete upload of a known image restarts the device with its old identity.
    bool updateDoesNotTake = false;
    // A complete upload of a known image is taken without a restart: the device keeps reporting
    // its old identity and answers on.
    bool updateWithoutRestart = false;
    // After a complete upload the device answers as the old firmware for this long before it
    // restarts into the new one (0: at once). Needs the carrier's poll().
    uint32_t updateRestartDelayMs = 0;
};

// An ESC's two settings blocks: the parameter block (answered to 0x82 and 0x83) and the attribute
// table (0x86).
struct SettingsTables {
    std::vector<uint8_t> paramBlock;
    std::vector<uint8_t> attribTable;
};

enum class CheckKind { Crc, Additive };
enum class HandshakeKind { Announce, Direct };  // 0x13 then 0xA3/0xA4, or 0xA3/0xA4 alone

// The device side of the link protocol: takes the host's bytes and produces the device's bytes.
// Plain and single-threaded; the ports that carry it provide locking.
class EscSimulator {
  public:
    static constexpr uint16_t kFirmwareBlockSize = 1028;

    explicit EscSimulator(SimIdentity identity = {});

    // Power-up or reset: the device announces itself.
    void powerUp();
    // A reset while connected (brown-out, watchdog, the reboot after a firmware write): every
    // exchange in progress is forgotten and the device announces itself. Bytes it already sent
    // stay sent; its blocks, identity and faults stay as they are.
    void restart();
    [[nodiscard]] int restarts() const { return restarts_; }
    // While its announcement is unanswered the device repeats it now and then.
    [[nodiscard]] bool awaitingHandshake() const {
        return state_ == State::WaitHostNext || state_ == State::WaitHostConfirm;
    }
    void repeatAnnouncement();
    void receive(const uint8_t* bytes, size_t count);
    void receive(uint8_t byte) { receive(&byte, 1); }
    // Bytes produced since the last call.
    [[nodiscard]] std::vector<uint8_t> takeOutput();
    [[nodiscard]] bool hasOutput() const { return !output_.empty(); }

    void setIdentity(const SimIdentity& identity);
    // Replaces the identification records the identity would give.
    void setRecords(std::vector<SimRecord> records) { records_ = std::move(records); }
    [[nodiscard]] const std::vector<SimRecord>& records() const { return records_; }
    [[nodiscard]] const SimIdentity& identity() const { return identity_; }

    // The block answered to a read of `code`.
    void setBlock(uint8_t code, std::vector<uint8_t> data);
    [[nodiscard]] const std::vector<uint8_t>* block(uint8_t code) const;
    // With a handler a reset request (0x93) runs it and goes unanswered, as an ESC erasing its
    // log does; without one the device answers it with an empty block.
    void setResetHandler(std::function<void(EscSimulator&)> handler) {
        resetHandler_ = std::move(handler);
    }
    void setCheckKind(CheckKind kind) { checkKind_ = kind; }
    void setHandshake(HandshakeKind kind) { handshake_ = kind; }
    void setAnswerFirstByte(uint8_t b) { answerFirstByte_ = b; }
    // Bytes the device expects in a block of this write code (0x81/0x88 default to 1028; 0xA1
    // and 0xA2 to the length of the parameter block read with 0x82 and 0x83).
    void setWriteLength(uint8_t code, uint16_t length) { writeLengths_[code] = length; }
    [[nodiscard]] uint16_t writeLength(uint8_t code) const;

    SimFaults& faults() { return faults_; }

    // Firmware the device recognises. A run of firmware blocks (0x81 or 0x88, nothing else in
    // between) that equals the image of one of these containers completes an update: the device
    // restarts as that image's model code and version, at the feature level set below (or as it
    // was, with updateDoesNotTake). False when the container has no model code or its image does
    // not fit in it.
    bool addKnownFirmware(const std::vector<uint8_t>& container);
    void setLevelAfterUpdate(uint8_t level) { levelAfterUpdate_ = level; }
    // An update that makes the device `modelCode` also gives it these settings blocks: firmware
    // that lays its settings out in its own way, starting from its own values.
    void setTablesAfterUpdate(uint8_t modelCode, SettingsTables tables) {
        tablesAfterUpdate_[modelCode] = std::move(tables);
    }
    // The carrier's clock: a restart delayed after an update happens at the first poll after its
    // time (milliseconds on any steady count).
    void poll(uint64_t nowMs);
    [[nodiscard]] bool restartPending() const { return pendingUpdate_.has_value(); }
    [[nodiscard]] int completedUpdates() const { return completedUpdates_; }
    // Complete uploads after which the device came back with its old identity.
    [[nodiscard]] int updatesNotTaken() const { return updatesNotTaken_; }

    // Results of block writes.
    [[nodiscard]] const std::vector<uint8_t>& uploadedImage() const { return image_; }
    void clearUploadedImage() { image_.clear(); }
    // The last accepted block of a CRC-framed write code (0x85, 0xA1, 0xA2): its data bytes.
    [[nodiscard]] const std::vector<uint8_t>* lastWrite(uint8_t code) const;
    // The check word the host sent with the last CRC-framed block, and whether it matched.
    [[nodiscard]] uint16_t lastWriteCrc() const { return lastWriteCrc_; }
    [[nodiscard]] bool lastWriteCrcOk() const { return lastWriteCrcOk_; }
    [[nodiscard]] int acceptedBlocks() const { return acceptedBlocks_; }
    [[nodiscard]] int rejectedBlocks() const { return rejectedBlocks_; }
    [[nodiscard]] int identifyRequests() const { return identifyRequests_; }
    [[nodiscard]] int readRequests(uint8_t code) const;
    [[nodiscard]] long bytesSent() const { return bytesSent_; }

  private:
    enum class State {
        Off,
        WaitHostNext,     // sent 0x13, expecting the host's 0xA3
        WaitHostConfirm,  // sent 0xA3, expecting the host's 0xA4
        Ready,
        Identifying,  // records sent up to recordIndex_, expecting 0xA3 (or 0xA5)
        ReadWaitCode,
        WriteWaitCode,
        WriteHeader,
        WriteBody,
    };

    void handle(uint8_t byte);
    void emit(uint8_t byte);
    void emitRecord(size_t index);
    void answerRead(uint8_t code);
    void finishBlock();
    void firmwareBlockAccepted(const std::vector<uint8_t>& data);
    // The new firmware of a completed update starts.
    void startUpdatedFirmware(const SimIdentity& identity);

    struct KnownFirmware {
        std::vector<uint8_t> image;
        uint8_t modelCode;
        uint8_t versionLetter;
        uint8_t versionNumber;
    };

    SimIdentity identity_;
    std::vector<SimRecord> records_;
    std::map<uint8_t, std::vector<uint8_t>> blocks_;
    std::map<uint8_t, uint16_t> writeLengths_;
    std::map<uint8_t, std::vector<uint8_t>> lastWrites_;
    std::map<uint8_t, int> readRequests_;
    SimFaults faults_;
    std::function<void(EscSimulator&)> resetHandler_;
    CheckKind checkKind_ = CheckKind::Crc;
    HandshakeKind handshake_ = HandshakeKind::Announce;
    uint8_t answerFirstByte_ = 0;

    State state_ = State::Off;
    std::vector<uint8_t> output_;
    size_t recordIndex_ = 0;
    uint8_t writeCode_ = 0;
    int headerPrompts_ = 0;            // header prompts still to give
    std::vector<uint8_t> writeFrame_;  // bytes of the block after the code
    size_t writeExpected_ = 0;

    std::vector<uint8_t> image_;
    std::vector<KnownFirmware> knownFirmware_;
    std::vector<uint8_t> upload_;  // the current run of firmware blocks
    uint8_t uploadCode_ = 0;
    uint8_t levelAfterUpdate_ = 17;
    std::map<uint8_t, SettingsTables> tablesAfterUpdate_;
    int completedUpdates_ = 0;
    int updatesNotTaken_ = 0;
    uint16_t lastWriteCrc_ = 0;
    bool lastWriteCrcOk_ = false;
    int acceptedBlocks_ = 0;
    int rejectedBlocks_ = 0;
    int identifyRequests_ = 0;
    long bytesSent_ = 0;
    // An update taken whose restart is delayed: the identity it restarts as, and when (set at the
    // first poll after the upload).
    std::optional<SimIdentity> pendingUpdate_;
    std::optional<uint64_t> pendingUpdateAt_;
    int firmwareBlocks_ = 0;  // firmware blocks accepted, for restartAfterBlock
    bool restartDue_ = false;
    int restarts_ = 0;
};

}  // namespace torvik::sim
