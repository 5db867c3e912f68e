// The link engine's set-up and the window's operations on it; the worker and the transactions
// live in their own files.
#include "link/link_base.h"

namespace torvik {

LinkBase::LinkBase(Clock& clock) : clock_(clock) {}

// Stops and joins the worker before the buffers and locks it uses are destroyed.
LinkBase::~LinkBase() {
    runWorker(false);
    write_.frame.clear();
}

void LinkBase::post(uint32_t code, intptr_t lParam) {
    if (EventSink* sink = ownerWindow_.load())
        sink->post(kLinkEventMessage, code, lParam);
}

void LinkBase::resetLink() {
    // Takes both locks, port lock first as the worker does, so the reset never lands inside a
    // pass.
    std::scoped_lock lock(portMutex_, stateMutex_);
    resetLinkLocked();
}

bool LinkBase::transferRunning(uint8_t code) const {
    std::lock_guard lock(stateMutex_);
    const uint32_t state = linkState_.load();
    if (currentCode_.load() != code)
        return false;
    // An Idle link with blocks left is a multi-block write between blocks. idleWork() starts the
    // next block from that state.
    return state == Reading || state == Writing || (state == Idle && write_.blocksLeft.load() != 0);
}

bool LinkBase::abandonReadIf(uint8_t code) {
    std::lock_guard lock(stateMutex_);
    // A read that already ended, or one of another code, is left untouched.
    if (linkState_.load() != Reading || currentCode_.load() != code)
        return false;
    linkState_ = Idle;
    step_ = 0;
    return true;
}

void LinkBase::abandonRead() {
    std::lock_guard lock(stateMutex_);
    linkState_ = Idle;
    step_ = 0;
}

void LinkBase::rejectIdentity() {
    std::lock_guard lock(stateMutex_);
    linkState_ = Reset;
}

void LinkBase::announceNextIdentity() {
    std::lock_guard lock(stateMutex_);
    reportIdentity_ = true;
    identifyPending_ = true;
}

void LinkBase::setDevicePath(const std::string& path) {
    std::lock_guard lock(portMutex_);
    if (port_)
        port_->devicePath = path;
    // Even without a port the copy is refreshed, and it then becomes empty.
    notePortPath();
}

std::string LinkBase::devicePathSeen() const {
    std::lock_guard lock(pathMutex_);
    return pathSeen_;
}

void LinkBase::notePortPath() {
    std::lock_guard lock(pathMutex_);
    // The copy is guarded by its own lock, so devicePathSeen() can read it while the worker holds
    // the port lock.
    pathSeen_ = port_ ? port_->devicePath : std::string();
}

bool LinkBase::openPort() {
    std::scoped_lock lock(portMutex_, stateMutex_);
    if (!port_)
        return false;
    const bool opened = port_->open();
    notePortPath();
    if (!opened)
        return false;
    // A fresh handshake starts. The wake cuts short a worker paused in its Closed or OpenPending
    // wait.
    step_ = steps::AwaitAnnounce;
    wakeWorker();
    return true;
}

void LinkBase::reconnect() {
    if (!port_)
        return;
    // No lock is taken here. The worker's next pass sees OpenPending and opens the port itself
    // unless manualOpen is set.
    port_->state = OpenPending;
    wakeWorker();
}

void LinkBase::holdWorker() {
    worker_.hold();
}

void LinkBase::releaseWorker() {
    worker_.release();
}

void LinkBase::wakeWorker() {
    wake_.notify();
}

}  // namespace torvik
