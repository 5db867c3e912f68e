// torvik-cli's settings files against the connected ESC: save, load with a check and a
// confirmation, and compare.
#include <iostream>

#include "pages/model/param_block.h"
#include "platform/utf8_text.h"
#include "settings/model/backup_store.h"
#include "tools/cli_device_session.h"
#include "tools/cli_settings.h"

namespace torvik::cli {

namespace {

// The word a person types to confirm a write of settings.
constexpr std::string_view kConfirmWord = "yes";

uint8_t writeCodeFor(uint8_t readCode) {
    return readCode == CmdReadParams ? CmdWriteParams : CmdWriteParamsExt;
}

uint8_t readCodeFor(uint8_t writeCode) {
    return writeCode == CmdWriteParams ? CmdReadParams : CmdReadParamsExt;
}

}  // namespace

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

// Reads the ESC's settings and checks that the loaded file fits them.
int CliSession::readAndCheck(SettingsBlocks& current) {
    if (const int status = readSettings(current, "settings"); status != Ok)
        return status;
    if (const std::string why =
            settings::checkAgainstDevice(*file_, identity_, current.params, current.attribTable);
        !why.empty()) {
        env_.err << "torvik-cli: " << command_.file
                 << " does not fit the connected ESC: " << oneLineText(why) << "\n";
        return Failure;
    }
    return Ok;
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
    link_.activePort()->keepAliveEnabled = true;
    std::string answer;
    std::getline(env_.in, answer);
    link_.activePort()->keepAliveEnabled = false;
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
    SettingsBlocks current;
    if (const int status = readAndCheck(current); status != Ok)
        return status;
    std::vector<uint8_t> wanted = file.block;
    uint8_t code = file.writeCode();
    if (command_.profile) {
        const auto copied = settings::copyProfile(current.params, file.block,
                                                  command_.profile->from, command_.profile->to);
        if (!copied) {
            env_.err << "torvik-cli: --profile " << command_.profile->from + 1 << ":"
                     << command_.profile->to + 1 << ": the file has "
                     << ParamBlock(file.block).profileCount() << " profiles, the ESC "
                     << ParamBlock(current.params).profileCount() << "; nothing written\n";
            return Failure;
        }
        wanted = std::move(*copied);
        // The ESC's own block with one profile replaced goes back the way it was read.
        code = writeCodeFor(current.readCode);
    }
    const settings::Comparison comparison =
        settings::compareBlocks(current.params, wanted, current.attribTable);
    env_.out << terminalText(settings::formatComparison(comparison));
    if (comparison.empty()) {
        env_.out << "The ESC already has these settings; nothing written.\n";
        return Ok;
    }
    if (!confirmed())
        return Failure;
    if (const int status = writeParamBlock(wanted, code, "settings write"); status != Ok)
        return status;
    return verify(wanted, readCodeFor(code));
}

// Reads the block back the way it was written and compares it with what was sent.
int CliSession::verify(const std::vector<uint8_t>& written, uint8_t readCode) {
    SettingsBlocks readBack;
    if (const int status =
            readSettings(readBack, "parameter block",
                         {.firstCode = readCode, .fallBack = false, .attribTable = false});
        status != Ok) {
        env_.err << "torvik-cli: the write could not be checked\n";
        return status;
    }
    if (readBack.params != written) {
        env_.err << "torvik-cli: the ESC's block read back differs from the one written\n";
        return Failure;
    }
    env_.out << "read back: the ESC holds the written settings\n";
    return Ok;
}

int CliSession::diffWithDevice() {
    SettingsBlocks current;
    if (const int status = readAndCheck(current); status != Ok)
        return status;
    env_.out << "--- the connected ESC (" << settings::defaultModelName(identity_.modelCode) << " "
             << hexByte(identity_.modelCode) << ")\n"
             << "+++ " << command_.file << " (" << describeSource(file_->source) << ", saved "
             << file_->savedAt << ")\n"
             << terminalText(settings::formatComparison(
                    settings::compareBlocks(current.params, file_->block, current.attribTable)));
    return Ok;
}

}  // namespace torvik::cli
