#pragma once

// torvik-cli's session with the ESC, shared by the files of its commands: cli_session.cpp
// (connecting, running jobs, reading and writing blocks, the BlackBox), cli_session_settings.cpp
// (settings files against the ESC) and cli_session_flash.cpp (the firmware write).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/device_identity.h"
#include "link/torvik_link_core.h"
#include "session/job_queue.h"
#include "session/link_jobs.h"
#include "settings/model/settings_file.h"
#include "tools/cli_events.h"
#include "tools/cli_flash.h"
#include "tools/cli_session.h"

namespace torvik::cli {

// How often the port is opened again while no device answers.
inline constexpr uint32_t kReopenIntervalMs = 250;

// How a job ended, with the reason it gave.
struct Outcome {
    JobEnd end = JobEnd::Cancelled;
    std::string reason;
    bool guardExpired = false;
};

class CliSession final : private JobQueue::Host, public FlashConnection {
  public:
    CliSession(const Environment& env, const DeviceCommand& command)
        : env_(env), command_(command), link_(env.transport, env.clock), jobs_(link_, *this) {}
    ~CliSession() override { link_.runWorker(false); }

    int run();

  private:
    // JobQueue::Host
    void postSettle(intptr_t token) override {
        events_.post(kLinkEventMessage, kJobSettleEvent, token);
    }
    void runAfter(uint32_t ms, std::function<void()> then) override {
        timers_.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms),
                             std::move(then));
    }
    void jobsChanged() override {}
    [[nodiscard]] unsigned connection() const override { return connection_; }

    int connect();
    // Runs `job` to its end, handing it the link's events; `onEvent` sees every link event.
    Outcome runJob(std::unique_ptr<LinkJob> job,
                   const std::function<void(const PostedEvent&)>& onEvent = {});
    // Takes the USB adapter's arrivals and removals; the removal of the adapter in use closes
    // its port, so the worker ends the transfer at once, as the panel's does.
    void watchAdapter();
    // Why the link was lost when the adapter went (removed, or its TCP connection closed), for
    // one line; empty when the adapter is there and the ESC stopped answering.
    [[nodiscard]] std::string adapterLoss() const;
    // `end`, when given, takes how the job ended.
    int readSettings(SettingsBlocks& blocks, const char* what, ReadSettingsPlan plan = {},
                     JobEnd* end = nullptr);
    int readFailed(const Outcome& outcome, const char* what);
    int writeParamBlock(const std::vector<uint8_t>& bytes, uint8_t code, const char* what,
                        JobEnd* end = nullptr);
    int loadInput();
    int identify();
    int readParams(bool attribTable);
    int writeParams();
    int blackBox();
    int saveSettings();
    // cli_session_settings.cpp: the settings-file flow against the ESC.
    class SettingsSteps;
    int misfit(const std::string& why);
    bool confirmed();
    [[nodiscard]] std::string modelName() const;
    int loadSettings();
    int diffWithDevice();
    int flash();
    // FlashConnection
    [[nodiscard]] DeviceIdentity identity() const override { return identity_; }
    [[nodiscard]] std::string adapterName() const override { return link_.adapterName(); }
    [[nodiscard]] bool overTcp() const override { return link_.usesWifiPort(); }
    const DataBlock* loadImage(const std::vector<uint8_t>& container) override;
    const DataBlock* loadResumed(FlashRecord& record, const FlashEntry& entry,
                                 std::string& why) override;
    WriteEnd writeImage(const FirmwareRule& rule, const FirmwareConsent& consent,
                        const WriteSteps& steps) override;
    std::optional<DeviceIdentity> waitForEsc() override;
    bool nextEvent(uint32_t code, int guardMs);
    void progress(int done, int total);
    [[nodiscard]] settings::SettingsFile settingsFile(const SettingsBlocks& blocks) const;

    const Environment& env_;
    const DeviceCommand& command_;
    EventQueue events_;
    // flash: the image written (a file's or the journal's), handed to the link for its write;
    // it outlives the link's worker.
    DataBlock image_;
    TorvikLinkCore link_;
    JobQueue jobs_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> timers_;
    DeviceIdentity identity_;
    unsigned connection_ = 0;
    std::optional<settings::SettingsFile> file_;
    std::vector<uint8_t> params_;                    // write-params: the block to write
    std::optional<std::vector<uint8_t>> container_;  // flash: the container file's bytes
    bool adapterRemoved_ = false;
};

}  // namespace torvik::cli
