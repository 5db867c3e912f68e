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

// The rows of a restore by row that matter.
std::string planRows(const RowRestoreReport& report) {
    // Dereferences the plan, so it is only reached once byRow has filled report.plan; each caller
    // checks that first. The WhatMatters filter keeps the listing to the rows that matter.
    return "Restore by row and value:\n" + terminalText(settings::formatRowRestorePlan(
                                               *report.plan, settings::PlanRows::WhatMatters));
}

// The same after why the byte-exact restore does not apply.
std::string planText(const RowRestoreReport& report) {
    // The reason goes through oneLineText so that a multi-line reason stays within this one
    // heading line before the plan rows follow.
    return "The byte-exact restore does not apply: " + oneLineText(report.decision.reason) + ".\n" +
           planRows(report);
}

}  // namespace

// The settings-file flow's link steps: each runs its job to the end, so the flow runs inside its
// call. The exit status of the last step is kept for the command's own.
class CliSession::SettingsSteps final : public SettingsLink {
  public:
    // Keeps a reference to the session, so the steps must not outlive it; loadSettings and
    // diffWithDevice each make their own steps and drop them when they return.
    explicit SettingsSteps(CliSession& session) : session_(session) {}

    void readSettings(const ReadSettingsPlan& plan, ReadThen then) override {
        SettingsBlocks blocks;
        JobEnd end = JobEnd::Done;
        // The job label is "settings" when the plan asks for the attribute table, else "parameter
        // block". The continuation gets whatever blocks were read even when the read fails, and
        // `end` tells the flow how the job ended.
        status_ = session_.readSettings(blocks, plan.attribTable ? "settings" : "parameter block",
                                        plan, &end);
        then(blocks, end);
    }
    void writeSettings(std::vector<uint8_t> block, uint8_t writeCode, WriteThen then) override {
        JobEnd end = JobEnd::Done;
        // The status is kept so that the NotReadBack, NotRead, NotWritten and Compared ends in
        // loadSettings can return the write job's own exit status.
        status_ = session_.writeParamBlock(block, writeCode, "settings write", &end);
        then(end);
    }
    [[nodiscard]] int status() const { return status_; }

  private:
    CliSession& session_;
    // Starts at Ok, so a flow that ends before any step runs reports Ok through status().
    int status_ = Ok;
};

settings::SettingsFile CliSession::settingsFile(const SettingsBlocks& blocks) const {
    // The name stored is the default one for the connected model code, not one read from the ESC,
    // and the time is the moment the file is made.
    return settings::makeSettingsFile(identity_, settings::defaultModelName(identity_.modelCode),
                                      blocks.readCode, blocks.params, blocks.attribTable,
                                      settings::utcTimestampNow());
}

int CliSession::saveSettings() {
    SettingsBlocks current;
    // A failed read returns its status unchanged and no file is written.
    if (const int status = readSettings(current, "settings"); status != Ok)
        return status;
    const settings::SettingsFile file = settingsFile(current);
    // An empty error string means the file was saved.
    if (const std::string error = settings::saveSettingsFile(file, command_.file); !error.empty()) {
        env_.err << "torvik-cli: " << oneLineText(error) << "\n";
        return Failure;
    }
    env_.out << "settings of " << describeSource(file.source) << ": " << file.block.size()
             << " bytes (code " << hexByte(file.source.readCode) << "), " << file.profiles.size()
             << " profiles, saved to " << command_.file << "\n";
    return Ok;
}

// Always returns Failure, so callers can assign its result straight to their status.
int CliSession::misfit(const std::string& why) {
    env_.err << "torvik-cli: " << command_.file
             << " does not fit the connected ESC: " << oneLineText(why) << "\n";
    return Failure;
}

// --yes, or "yes" typed at a terminal; idle polls keep the link while the person reads.
bool CliSession::confirmed() {
    // --yes skips the prompt even when no terminal is attached.
    if (command_.yes)
        return true;
    // Output and input must both be terminals. Otherwise a run without --yes is refused rather
    // than reading an answer from a pipe.
    if (!env_.terminal || !env_.inputTerminal) {
        env_.err << "torvik-cli: not written (use --yes)\n";
        return false;
    }
    env_.out << "Write these settings to the ESC? Type " << kConfirmWord
             << " to confirm: " << std::flush;
    // Polling runs only while getline blocks, so the link stays alive for as long as the person
    // takes to answer.
    link_.activePort()->setPolling(true);
    std::string answer;
    // At end of input getline leaves `answer` empty, which does not match the confirm word, so
    // nothing is written.
    std::getline(env_.in, answer);
    link_.activePort()->setPolling(false);
    // The polls' events are not a job's.
    events_.clear();
    // An exact match is required: "YES" or " yes" both refuse.
    if (answer != kConfirmWord) {
        env_.err << "torvik-cli: not written\n";
        return false;
    }
    return true;
}

// The ESC's name for a restore by row: the one a settings file of it would carry.
std::string CliSession::modelName() const {
    return settings::defaultModelName(identity_.modelCode);
}

int CliSession::loadSettings() {
    const settings::SettingsFile& file = *file_;
    const auto steps = std::make_shared<SettingsSteps>(*this);
    // byRow fills this report when the file has to be restored row by row. ask, carried and the
    // result handler read it later, and each tells a byte-exact or profile load apart from a row
    // restore by whether `plan` is set.
    const auto report = std::make_shared<RowRestoreReport>();
    // With --profile, one profile of the file is copied from slot `from` to slot `to`; otherwise
    // the file is loaded whole, by bytes or by rows.
    BuildWanted build = command_.profile ? profileOfFile(file, identity_, command_.profile->from,
                                                         command_.profile->to)
                                         : byRow(file, identity_, modelName(), report);
    const auto ask = [this, &report](const SettingsProposal& proposal,
                                     const SettingsAnswer& answer) {
        // A row plan without --by-row is answered with a refusal here. The result handler then
        // sees Declined or AlreadyHeld and prints the plan as the reason nothing was written.
        if (report->plan) {
            // Without --by-row the plan is shown as the reason nothing is written.
            if (!command_.byRow) {
                answer(false);
                return;
            }
            env_.out << planText(*report);
        } else {
            env_.out << terminalText(settings::formatComparison(proposal.comparison));
        }
        answer(confirmed());
    };
    // Rows the restore by row leaves out make an exit of their own once the rest is written.
    const auto carried = [this, &report]() {
        if (!report->plan)
            return Ok;
        env_.out << oneLineText(settings::summarizeRowRestore(*report->plan)) << "\n";
        if (report->plan->complete())
            return Ok;
        env_.err << "torvik-cli: " << report->plan->notCarried()
                 << " rows of the file were not carried over\n";
        // A partial row restore gets its own exit status, distinct from Ok, even though the rest
        // was written.
        return RowsNotCarried;
    };
    // Starts at Failure; the ends that only return (the refusal without --by-row, NotBuilt,
    // ReadBackDiffers, Declined) leave it that way.
    int status = Failure;
    runSettingsFlow(steps, std::move(build), ask, [&](const SettingsFlowResult& result) {
        using End = SettingsFlowEnd;
        if (report->plan && !command_.byRow &&
            (result.end == End::Declined || result.end == End::AlreadyHeld)) {
            env_.err << "torvik-cli: " << command_.file
                     << " does not fit the connected ESC byte for byte: "
                     << oneLineText(report->decision.reason) << "\n"
                     << planRows(*report) << "torvik-cli: not written; --by-row writes it by row\n";
            return;
        }
        switch (result.end) {
            case End::DoesNotFit:
                status = misfit(result.why);
                return;
            case End::NotBuilt:
                // Slots are printed one-based: internal slots 0 and 2 appear as "--profile 1:3".
                env_.err << "torvik-cli: --profile " << command_.profile->from + 1 << ":"
                         << command_.profile->to + 1 << ": the file has "
                         << ParamBlock(file.block).profileCount() << " profiles, the ESC "
                         << ParamBlock(result.current.params).profileCount()
                         << "; nothing written\n";
                return;
            case End::AlreadyHeld:
                if (report->plan) {
                    env_.out << planText(*report)
                             << "The ESC already holds every row that can be carried over; "
                                "nothing written.\n";
                } else {
                    env_.out << terminalText(settings::formatComparison(result.comparison))
                             << "The ESC already has these settings; nothing written.\n";
                }
                // Even when nothing is written, rows left out of the plan still yield
                // RowsNotCarried.
                status = carried();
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
                status = carried();
                return;
            case End::Declined:
                return;
            case End::NotRead:
            case End::NotWritten:
            case End::Compared:
                // These ends take the exit status of the last step that ran.
                status = steps->status();
                return;
        }
    });
    return status;
}

int CliSession::diffWithDevice() {
    const auto steps = std::make_shared<SettingsSteps>(*this);
    const auto report = std::make_shared<RowRestoreReport>();
    int status = Failure;
    // A comparison always builds by row; --profile plays no part here.
    compareWithEsc(
        steps, byRow(*file_, identity_, modelName(), report),
        [&](const SettingsFlowResult& result) {
            if (result.end == SettingsFlowEnd::DoesNotFit) {
                status = misfit(result.why);
                return;
            }
            // The last step's status is kept for every end except DoesNotFit, and output follows
            // only for Compared.
            status = steps->status();
            if (result.end != SettingsFlowEnd::Compared)
                return;
            env_.out << "--- the connected ESC (" << modelName() << " "
                     << hexByte(identity_.modelCode) << ")\n"
                     << "+++ " << command_.file << " (" << describeSource(file_->source)
                     << ", saved " << file_->savedAt << ")\n";
            // Another layout: what a load would write, row by row.
            env_.out << (report->plan
                             ? planText(*report)
                             : terminalText(settings::formatComparison(result.comparison)));
        });
    return status;
}

}  // namespace torvik::cli
