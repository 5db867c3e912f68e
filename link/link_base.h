#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "link/crc.h"
#include "link/data_block.h"
#include "link/port_base.h"
#include "platform/clock.h"
#include "platform/event_sink.h"
#include "platform/worker_thread.h"

namespace torvik {

enum LinkState : uint32_t {
    Reset = 0,
    Idle = 1,
    WaitDevice = 2,
    Identify = 3,
    Reading = 4,
    Writing = 5,
    KeepAlive = 6,
};

// Codes of the link events (wParam of kLinkEventMessage).
enum LinkEvent : uint32_t {
    IdentifyStarted = 6,
    WriteBlockStarted = 8,
    DeviceAnnounced = 9,
    IdentityReceived = 10,
    KeepAliveAnswered = 11,
    ReadDone = 12,
    WriteDone = 13,
    ReadFailed = 16,
    WriteFailed = 17,
    HandshakeTimeout = 18,
    IdentifyTimeout = 19,
    ReadTimeout = 20,
    WriteTimeout = 21,
    WriteProgress = 22,
    LinkLost = 255,
};

// Transaction steps (`step`) by link state.
namespace steps {
// WaitDevice: the handshake.
enum Handshake : uint32_t { AwaitAnnounce = 0, AwaitConfirm = 2 };
// Identify and KeepAlive.
enum Identify : uint32_t { IdentifyStart = 1, RecordBytes = 2, RecordTag = 3 };
// Reading.
enum Read : uint32_t { ReadStart = 1, AnswerBytes = 2, AnswerPrompt = 3 };
// Writing.
enum Write : uint32_t { BlockStart = 0, HeaderBytes = 1, BodyVerdict = 3 };
}  // namespace steps

// Protocol bytes.
namespace proto {
inline constexpr uint8_t Announce = 0x13;
inline constexpr uint8_t IdentifyRequest = 0x15;
inline constexpr uint8_t ReadRequest = 0x17;
inline constexpr uint8_t WriteRequest = 0x19;
inline constexpr uint8_t TagModel = 0x11;
inline constexpr uint8_t TagVersion = 0x13;
inline constexpr uint8_t TagSubVersion = 0x14;
inline constexpr uint8_t TagFeature = 0x15;
inline constexpr uint8_t AnswerFollows = 0xA2;
inline constexpr uint8_t Next = 0xA3;
inline constexpr uint8_t Reject = 0xA4;  // also the confirmation that ends the handshake
inline constexpr uint8_t End = 0xA5;
}  // namespace proto

// Timing of the protocol, in milliseconds.
inline constexpr uint32_t kSilenceLimitMs = 800;
inline constexpr uint32_t kReadWarningMs = 400;
inline constexpr uint32_t kKeepAliveMs = 500;
inline constexpr uint32_t kClaimWaitMs = 500;
inline constexpr uint32_t kClaimPollMs = 10;
// A device that restarted announces itself with a lone 0x13: the line is quiet this long after
// it (and before it, unless it opens the device's turn).
inline constexpr uint32_t kRestartQuietMs = 120;
// The longest a port read may wait for bytes within one pass.
inline constexpr uint32_t kMaxReadWaitMs = 50;
inline constexpr uint32_t kBlockRetries = 3;
inline constexpr size_t kLinkBufferSize = 2048;

// The link engine: one worker thread runs the byte protocol over the active port and reports
// every outcome as a link event posted to the owner window.
//
// Thread safety: the worker processes bytes, idle work and silence checks under the state lock,
// and does port I/O under the port lock (taken first when both are needed). Requests and the
// window's operations below take the same locks, so a claim of the idle link, the start of a read
// and the window's writes of link states never interleave with a pass. The worker's part lives in
// link_worker.cpp; the three transactions in link_identify.cpp, link_read.cpp and link_write.cpp.
//
// A derived class must call runWorker(false) in its own destructor: the worker calls onIdentity().
class LinkBase {
  public:
    explicit LinkBase(Clock& clock = SteadyClock::instance());
    LinkBase(const LinkBase&) = delete;
    LinkBase& operator=(const LinkBase&) = delete;
    virtual ~LinkBase();

    // Called on the worker when an identification completes.
    virtual void onIdentity() = 0;

    // true: start the worker (false when it already runs). false: stop and join it.
    bool runWorker(bool start);
    [[nodiscard]] bool workerRunning() const { return worker_.running(); }
    void resetLink();

    // Set before the worker starts.
    void setPort(PortBase* port) { port_ = port; }
    [[nodiscard]] PortBase* activePort() const { return port_; }
    void setOwnerWindow(EventSink* window) { ownerWindow_ = window; }

    // Requests (caller's thread). They wait up to 500 ms for the idle link and claim it; a link
    // that stays busy is reported as giveUpRead() and giveUpWrite() do.
    bool beginRead(DataBlock& block);
    bool beginWrite(DataBlock& block);

    // The same requests without the wait, for a caller that must not block (the window's
    // session): the idle link is claimed at once, or nothing changes and Busy says to try again.
    enum class Begin : uint8_t { Started, Busy, Refused };
    [[nodiscard]] Begin tryBeginRead(DataBlock& block);
    // Refused: a block without data (nothing is posted).
    [[nodiscard]] Begin tryBeginWrite(DataBlock& block);
    // What a request reports when the link stayed busy for kClaimWaitMs: ReadDone (the block as
    // it was) or WriteFailed, with the block's code.
    void giveUpRead(const DataBlock& block) { post(ReadDone, block.code); }
    void giveUpWrite(const DataBlock& block) { post(WriteFailed, block.code); }

    // While set, a completed identification is announced (IdentityReceived); while clear, a
    // keep-alive poll is cut short.
    void setReportIdentity(bool report) { reportIdentity_ = report; }
    [[nodiscard]] bool reportsIdentity() const { return reportIdentity_.load(); }
    // Blocks of the current write, for progress; set by the caller before a write.
    void setBlocksTotal(uint8_t blocks) { write_.blocksTotal = blocks; }
    [[nodiscard]] uint8_t blocksTotal() const { return write_.blocksTotal.load(); }

    // Whether a transfer of `code` still holds the link: a read or a block of it runs, or a
    // write waits for its next block.
    [[nodiscard]] bool transferRunning(uint8_t code) const;

    // The window's writes of link states, each under the state lock.
    // Abandons a read of `code` that still runs; false (nothing changed) for any other state.
    [[nodiscard]] bool abandonReadIf(uint8_t code);
    void abandonRead();           // linkState <- Idle, step <- 0 (a stalled read)
    void rejectIdentity();        // linkState <- Reset: forces a new handshake
    void announceNextIdentity();  // reportIdentity and identifyPending set, after a lost link

    // The active port's device path, set under the port lock (the worker reads it to open).
    void setDevicePath(const std::string& path);
    // The active port's device path as its last open or setDevicePath() left it: read without
    // the port lock, which the worker holds through its port I/O.
    [[nodiscard]] std::string devicePathSeen() const;
    // Opens the port from the window's thread (adapter arrival); step <- 0 when it opened.
    bool openPort();
    // Leaves the open to the worker: the port becomes OpenPending and the worker wakes.
    void reconnect();
    // The window's hold of the worker: parks it between passes until releaseWorker().
    void holdWorker();
    void releaseWorker();
    // Ends the worker's pause while the port is closed or did not open; the window calls it
    // after it changes the port's state (openPort() and reconnect() do so themselves).
    void wakeWorker();

    [[nodiscard]] Clock& clock() const { return clock_; }

  protected:
    void post(uint32_t code, intptr_t lParam = 0);
    [[nodiscard]] EventSink* ownerWindow() const { return ownerWindow_.load(); }
    // The block a write starts from until the first request.
    void setWriteBlock(DataBlock* block) { write_.block = block; }
    // Identity word of an identification record slot (0: tag 0x11, 1: 0x13, 2: 0x15, 3: 0x14).
    [[nodiscard]] uint16_t identityWord(int slot) const;
    // The worker writes what onIdentity() stores under this lock.
    [[nodiscard]] std::mutex& stateLock() const { return stateMutex_; }
    // Port I/O and the port's fields the worker reads (its device path) go under this lock.
    [[nodiscard]] std::mutex& portLock() const { return portMutex_; }

  private:
    friend struct LinkBaseTestAccess;

    // ---- worker (link_worker.cpp) ----
    enum class Claim { Claimed, AlreadyThere, Busy };
    // Moves an idle link to `wanted` (or finds it there already); on success the state lock
    // stays held. Never waits.
    Claim claimLink(uint32_t wanted, uint8_t code, std::unique_lock<std::mutex>& lock);
    // Repeats `attempt` every kClaimPollMs until it succeeds or kClaimWaitMs have passed.
    bool retryClaim(const std::function<Begin()>& attempt);
    void workerStart();
    void workerPass();
    // Back to Reset, with the transmit queue and every transaction dropped; the port is closed
    // too unless `closePort` is false.
    void resetLinkLocked(bool closePort = true);
    // Copies the port's device path for devicePathSeen(); port lock held.
    void notePortPath();
    void handshake(uint8_t byte, bool& discardRest);
    void dispatchBytes(int n);
    // One received byte in the current link state; true when the rest of the read is dropped.
    bool dispatchByte(uint8_t byte);
    // A held 0x13 stayed alone: the device restarted. Fails the transaction once, posts
    // LinkLost and answers the announcement.
    void deviceRestarted();
    void idleWork();
    void silenceChecks();
    void sendQueued();
    void queue(uint8_t byte);
    // Restarts the silence limit: every step routine calls it first.
    void restartSilenceTimer();
    [[nodiscard]] uint32_t readWaitLimit() const;
    // The pause of a pass without a usable port, ended early by wakeWorker() or a stop.
    void waitForWake(uint32_t ms) { clock_.waitForWake(wake_, ms); }
    [[nodiscard]] uint32_t now() const { return clock_.now(); }

    // ---- transactions: called without a byte to start, then once per byte; state lock held ----
    void identifyStep(std::optional<uint8_t> byte = std::nullopt);  // link_identify.cpp
    void readStep(std::optional<uint8_t> byte = std::nullopt);      // link_read.cpp
    void writeStep(std::optional<uint8_t> byte = std::nullopt);     // link_write.cpp
    // Frames the next block of the write and starts it (link_write.cpp).
    void takeNextBlock();

    // Shared by the worker and every transaction.
    PortBase* port_ = nullptr;
    std::atomic<EventSink*> ownerWindow_{nullptr};
    std::atomic<bool> reportIdentity_{false};
    std::atomic<bool> identifyPending_{false};
    std::atomic<uint32_t> linkState_{Reset};
    std::atomic<uint32_t> step_{0};
    std::atomic<uint8_t> currentCode_{0};

    // The worker's queues and timers.
    uint16_t txCount_ = 0;
    uint16_t txHead_ = 0;  // offset of the first unsent byte in txBuf_
    std::array<uint8_t, kLinkBufferSize> txBuf_{};
    std::array<uint8_t, kLinkBufferSize> rxBuf_{};
    uint32_t lastRxTime_ = 0;  // 0: no silence timer runs
    std::atomic<uint32_t> lastIoTime_{0};

    // What the line did lately, for telling a restarted device's announcement from data.
    struct LineFields {
        uint32_t lastByteAt = 0;  // tick of the last byte received; 0: none since the reset
        // The next byte opens the device's turn: the host sent bytes, or the device's last byte
        // ended a transaction.
        bool turnOpen = true;
        bool holding = false;  // a 0x13 waits for the quiet that makes it an announcement
        uint32_t heldAt = 0;
    } line_;

    // Identification: four record slots (tag, b1, b2) for the tags 0x11, 0x13, 0x15, 0x14.
    struct IdentifyFields {
        std::array<std::array<uint8_t, 3>, 4> records{};
        int recordSlot = -1;
        uint32_t recordSize = 3;
        uint32_t recordFill = 0;
        uint32_t recordCount = 0;
        uint32_t recordIndex = 0;
    } identify_;

    struct ReadFields {
        std::atomic<DataBlock*> block{nullptr};
        size_t pos = 0;            // write position in block->data
        uint32_t phaseIndex = 0;   // answer byte being received
        uint32_t phaseLength = 0;  // check-word bytes received
        uint8_t firstAnswerByte = 0;
        uint16_t answerLength = 0;
        uint16_t sum = 0;  // sum of the data bytes, for the additive check
        uint16_t crc = kCrcInitial;
        uint16_t checkWord = 0;
        bool failed = false;  // ReadFailed was posted for this read
    } read_;

    struct WriteFields {
        std::atomic<DataBlock*> block{nullptr};
        std::vector<uint8_t> frame;  // frame of the block being written
        size_t source = 0;           // offset of the next unsent image byte in block->data
        uint32_t phaseIndex = 0;     // header bytes sent
        uint32_t phaseLength = 0;    // header bytes to send
        bool slowWrite = false;
        bool failed = false;  // WriteFailed was posted for this block
        uint32_t retriesLeft = kBlockRetries;
        std::atomic<uint8_t> blocksLeft{0};
        std::atomic<uint8_t> blocksTotal{0};
    } write_;

    mutable std::mutex stateMutex_;
    mutable std::mutex portMutex_;
    mutable std::mutex pathMutex_;
    std::string pathSeen_;
    Clock& clock_;
    WakeSignal wake_;
    WorkerThread worker_;
};

}  // namespace torvik
