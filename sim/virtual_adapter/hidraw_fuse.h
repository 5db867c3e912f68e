#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "sim/virtual_adapter/adapter_core.h"

struct fuse_session;

namespace torvik::sim {

// The adapter's hidraw node, served by FUSE (low-level API) on a thread of its own: a folder
// holding one file, `hidraw`, whose reads, writes, polls and ioctls are the core's. Reads and
// writes that must wait are answered later, from whichever thread has the answer; a waiting read
// whose caller is interrupted is answered with EINTR.
class HidrawFuse final : public AdapterCore::Replies {
  public:
    static constexpr const char* kNodeName = "hidraw";

    HidrawFuse() = default;
    ~HidrawFuse() override;
    HidrawFuse(const HidrawFuse&) = delete;
    HidrawFuse& operator=(const HidrawFuse&) = delete;

    // Set before mount(); the core must outlive the file system.
    void attach(AdapterCore& core) { core_ = &core; }
    // Mounts on the folder `dir` and starts serving; false with the reason in `error`.
    [[nodiscard]] bool mount(const std::string& dir, std::string& error);
    // Unmounts and stops serving (a no-op when not mounted).
    void stop();
    [[nodiscard]] std::string nodePath() const { return dir_ + "/" + kNodeName; }

    // Replies
    void data(AdapterCore::Request request, const uint8_t* bytes, size_t size) override;
    void written(AdapterCore::Request request, size_t size) override;
    void error(AdapterCore::Request request, int errnum) override;
    [[nodiscard]] bool interrupted(AdapterCore::Request request) override;
    void pollReady(AdapterCore::PollHandle handle) override;
    void dropPoll(AdapterCore::PollHandle handle) override;

    [[nodiscard]] AdapterCore& core() { return *core_; }

  private:
    void serve();

    AdapterCore* core_ = nullptr;
    struct fuse_session* session_ = nullptr;
    std::string dir_;
    std::thread loop_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool loopEnded_ = false;
};

}  // namespace torvik::sim
