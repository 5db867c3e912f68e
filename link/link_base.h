#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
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
// The longest a port read may wait for bytes within one pass.
inline constexpr uint32_t kMaxReadWaitMs = 50;
inline constexpr uint32_t kBlockRetries = 3;
inline constexpr size_t kLinkBufferSize = 2048;

// The link engine: one worker thread runs the byte protocol over the active port and reports
// every outcome as a link event posted to `ownerWindow`.
//
// Thread safety: the worker processes bytes, idle work and silence checks under `stateMutex`, and
// does port I/O under `portMutex` (taken first when both are needed). The requests and the
// window-side operations below take the same locks, so a claim of the idle link, the start of a
// read and the window's writes of link states never interleave with a pass. Members the window
// reads or writes without a lock are atomic.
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
    void resetLink();

    // Requests (caller's thread). They wait up to 500 ms for the idle link and claim it.
    bool beginRead(DataBlock& block);
    bool beginWrite(DataBlock& block);

    // The window's direct writes of link states, taken under the engine's lock.
    void abandonRead();           // linkState <- Idle, step <- 0 (a stalled read)
    void rejectIdentity();        // linkState <- Reset: forces a new handshake
    void announceNextIdentity();  // reportIdentity and identifyPending set, after a lost link
    // Opens the port from the window's thread (adapter arrival); step <- 0 when it opened.
    bool openPort();
    // The window's hold of the worker: parks it between passes until releaseWorker().
    void holdWorker();
    void releaseWorker();
    // Ends the worker's pause while the port is closed or did not open; the window calls it
    // after it changes the port's state (openPort() does so itself).
    void wakeWorker();

    // The worker routine's parts, public so that tests drive the engine without a thread.
    void workerStart();
    void workerPass();

    // Step routines: called without a byte to start their transaction, then once per byte.
    // Callers hold stateMutex.
    void identifyStep(std::optional<uint8_t> byte = std::nullopt);
    void readStep(std::optional<uint8_t> byte = std::nullopt);
    void writeStep(std::optional<uint8_t> byte = std::nullopt);

    // Identity word of an identification record slot (0: tag 0x11, 1: 0x13, 2: 0x15, 3: 0x14).
    [[nodiscard]] uint16_t identityWord(int slot) const;

    [[nodiscard]] Clock& clock() const { return clock_; }
    [[nodiscard]] bool workerRunning() const { return worker_.running(); }

    PortBase* port = nullptr;
    std::atomic<DataBlock*> writeBlock{nullptr};
    std::atomic<DataBlock*> readBlock{nullptr};
    std::atomic<bool> reportIdentity{false};
    std::atomic<bool> identifyPending{false};
    std::atomic<EventSink*> ownerWindow{nullptr};

    uint16_t txCount = 0;
    uint16_t txHead = 0;  // offset of the first unsent byte in txBuf
    std::array<uint8_t, kLinkBufferSize> txBuf{};
    std::array<uint8_t, kLinkBufferSize> rxBuf{};
    uint8_t rxByte = 0;
    std::atomic<uint8_t> blocksLeft{0};
    std::atomic<uint8_t> blocksTotal{0};
    size_t source = 0;  // offset of the next unsent image byte in writeBlock->data

    // Identification: four record slots (tag, b1, b2) for the tags 0x11, 0x13, 0x15, 0x14.
    std::array<std::array<uint8_t, 3>, 4> records{};
    int recordSlot = -1;
    uint32_t recordSize = 3;
    uint32_t recordFill = 0;
    uint32_t recordCount = 0;
    uint32_t recordIndex = 0;

    std::vector<uint8_t> blockBuf;  // frame of the block being written

    // Read transfer.
    size_t readPos = 0;  // write position in readBlock->data
    uint32_t phaseLength = 0;
    uint32_t phaseIndex = 0;
    uint8_t firstAnswerByte = 0;
    uint16_t answerLength = 0;
    uint16_t readSum = 0;  // sum of the data bytes, for the additive check

    std::atomic<uint8_t> currentCode{0};
    bool slowWrite = false;
    uint32_t retriesLeft = kBlockRetries;
    std::atomic<uint32_t> linkState{Reset};
    std::atomic<uint32_t> step{0};
    uint32_t lastRxTime = 0;  // 0: no silence timer runs
    std::atomic<uint32_t> lastIoTime{0};
    uint16_t crc = kCrcInitial;
    uint16_t checkWord = 0;

    std::mutex stateMutex;
    std::mutex portMutex;

  protected:
    void post(uint32_t code, intptr_t lParam = 0);
    void queue(uint8_t byte);
    void resetLinkLocked();

  private:
    enum class Claim { Claimed, AlreadyThere, TimedOut };
    // Waits for the idle link and moves it to `wanted`; on success stateMutex stays locked.
    Claim claimLink(uint32_t wanted, uint8_t code, std::unique_lock<std::mutex>& lock);
    void handshake(uint8_t byte, bool& discardRest);
    void dispatchBytes(int n);
    void idleWork();
    void silenceChecks();
    void takeNextBlock();
    void sendQueued();
    [[nodiscard]] uint32_t readWaitLimit() const;
    // The pause of a pass without a usable port, ended early by wakeWorker() or a stop.
    void waitForWake(uint32_t ms) { clock_.waitForWake(wake_, ms); }
    [[nodiscard]] uint32_t now() const { return clock_.now(); }

    Clock& clock_;
    WakeSignal wake_;
    WorkerThread worker_;
};

}  // namespace torvik
