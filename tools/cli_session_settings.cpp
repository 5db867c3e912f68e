// torvik-cli's settings files against the connected ESC: save, load with a check and a
// confirmation, and compare.
#include <iostream>

#include "pages/model/param_block.h"
#include "platform/utf8_text.h"
#include "session/settings_flow.h"
#include "settings/model/backup_store.h"
#include "tools/cli_device_session.h"
#include "tools/cli_settings.h"

namespace torvik::cli {

namespace {

// The word a person types to confirm a write of settings.
constexpr std::string_view kConfirmWord = "yes";

}  // namespace

// The settings-file flow's link steps: each runs its job to the end, so the flow runs inside its
// call. The exit status of the last step is kept for the command's own.
class CliSession::SettingsSteps final : public SettingsLink {
  public:
    explicit SettingsSteps(CliSession& session) : session_(session) {}

    void readSettings(const ReadSettingsPlan& plan, ReadThen then) override {
        SettingsBlocks blocks;
        JobEnd end = JobEnd::Done;
        status_ = session_.readSettings(blocks, plan.attribTable ? "settings" : "parameter block",
                                        plan, &end);
        then(blocks, end);
    }
    void writeSettings(std::vector<uint8_t> block, uint8_t writeCode, WriteThen then) override {
        JobEnd end = JobEnd::Done;
        status_ = session_.writeParamBlock(block, writeCode, "settings write", &end);
        then(end);
    }
    [[nodiscard]] int status() const { return status_; }

  private:
    CliSession& session_;
    int status_ = Ok;
};

settings::SettingsFile CliSession::settingsFile(const SettingsBlocks& blocks) const {
    return settings::makeSettingsFile(identity_, settings::defaultModelName(identity_.modelCode),
                                      blocks.readCode, blocks.params, blocks.attribTable,
                                      settings::utcTimestampNow());
}

int CliSession::saveSettings() {
    SettingsBlocks current;
    if (const int status = readSettings(current, "settings"); status != Ok)
        return status;
    const settings::SettingsFile file = settingsFile(current);
    if (const std::string error = settings::saveSettingsFile(file, command_.file); !error.empty()) {
        env_.err << "torvik-cli: " << oneLineText(error) << "\n";
        return Failure;
    }
    env_.out << "settings of " << describeSource(file.source) << ": " << file.block.size()
             << " bytes (code " << hexByte(file.source.readCode) << "), " << file.profiles.size()
             << " profiles, saved to " << command_.file << "\n";
    return Ok;
}

int CliSession::misfit(const std::string& why) {
    env_.err << "torvik-cli: " << command_.file
             << " does not fit the connected ESC: " << oneLineText(why) << "\n";
    return Failure;
}

// --yes, or "yes" typed at a terminal; idle polls keep the link while the person reads.
bool CliSession::confirmed() {
    if (command_.yes)
        return true;
    if (!env_.terminal || !env_.inputTerminal) {
        env_.err << "torvik-cli: not written (use --yes)\n";
        return false;
    }
    env_.out << "Write these settings to the ESC? Type " << kConfirmWord
             << " to confirm: " << std::flush;
    link_.activePort()->setPolling(true);
    std::string answer;
    std::getline(env_.in, answer);
    link_.activePort()->setPolling(false);
    // The polls' events are not a job's.
    events_.clear();
    if (answer != kConfirmWord) {
        env_.err << "torvik-cli: not written\n";
        return false;
    }
    return true;
}

int CliSession::loadSettings() {
    const settings::SettingsFile& file = *file_;
    const auto steps = std::make_shared<SettingsSteps>(*this);
    BuildWanted build = command_.profile ? profileOfFile(file, identity_, command_.profile->from,
                                                         command_.profile->to)
                                         : wholeFile(file, identity_);
    const auto ask = [this](const SettingsProposal& proposal, const SettingsAnswer& answer) {
        env_.out << terminalText(settings::formatComparison(proposal.comparison));
        answer(confirmed());
    };
    int status = Failure;
    runSettingsFlow(steps, std::move(build), ask, [&](const SettingsFlowResult& result) {
        using End = SettingsFlowEnd;
        switch (result.end) {
            case End::DoesNotFit:
                status = misfit(result.why);
                return;
            case End::NotBuilt:
                env_.err << "torvik-cli: --profile " << command_.profile->from + 1 << ":"
                         << command_.profile->to + 1 << ": the file has "
                         << ParamBlock(file.block).profileCount() << " profiles, the ESC "
                         << ParamBlock(result.current.params).profileCount()
                         << "; nothing written\n";
                return;
            case End::AlreadyHeld:
                env_.out << terminalText(settings::formatComparison(result.comparison))
                         << "The ESC already has these settings; nothing written.\n";
                status = Ok;
                return;
            case End::NotReadBack:
                env_.err << "torvik-cli: the write could not be checked\n";
                status = steps->status();
                return;
            case End::ReadBackDiffers:
                env_.err << "torvik-cli: the ESC's block read back differs from the one written\n";
                return;
            case End::Written:
                env_.out << "read back: the ESC holds the written settings\n";
                status = Ok;
                return;
            case End::Declined:
                return;
            case End::NotRead:
            case End::NotWritten:
            case End::Compared:
                status = steps->status();
                return;
        }
    });
    return status;
}

int CliSession::diffWithDevice() {
    const auto steps = std::make_shared<SettingsSteps>(*this);
    int status = Failure;
    compareWithEsc(steps, wholeFile(*file_, identity_), [&](const SettingsFlowResult& result) {
        if (result.end == SettingsFlowEnd::DoesNotFit) {
            status = misfit(result.why);
            return;
        }
        status = steps->status();
        if (result.end != SettingsFlowEnd::Compared)
            return;
        env_.out << "--- the connected ESC (" << settings::defaultModelName(identity_.modelCode)
                 << " " << hexByte(identity_.modelCode) << ")\n"
                 << "+++ " << command_.file << " (" << describeSource(file_->source) << ", saved "
                 << file_->savedAt << ")\n"
                 << terminalText(settings::formatComparison(result.comparison));
    });
    return status;
}

}  // namespace torvik::cli
