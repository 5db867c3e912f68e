#pragma once

// A settings file into the ESC, written once for the panel and torvik-cli: read the ESC's
// settings, check that the file fits them and build the block to write, compare, ask, write,
// and read the block back. The link and the asking are the caller's; every step continues in
// a callback, so a link that answers at once (torvik-cli) runs the whole flow inside the call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/device_identity.h"
#include "session/link_jobs.h"
#include "settings/model/row_restore.h"
#include "settings/model/settings_file.h"

namespace torvik {

// The code that writes a parameter block read with `readCode`: 0xA1 for 0x82, 0xA2 for 0x83.
[[nodiscard]] constexpr uint8_t writeCodeFor(uint8_t readCode) {
    return readCode == CmdReadParams ? uint8_t{CmdWriteParams} : uint8_t{CmdWriteParamsExt};
}

// The code that reads back a parameter block written with `writeCode`: 0x82 for 0xA1, 0x83 for
// 0xA2.
[[nodiscard]] constexpr uint8_t readCodeFor(uint8_t writeCode) {
    return writeCode == CmdWriteParams ? uint8_t{CmdReadParams} : uint8_t{CmdReadParamsExt};
}

// The link steps the flow needs. Each calls `then` exactly once, now or later.
class SettingsLink {
  public:
    using ReadThen = std::function<void(const SettingsBlocks&, JobEnd)>;
    using WriteThen = std::function<void(JobEnd)>;

    virtual ~SettingsLink() = default;
    // Reads the ESC's settings into blocks of their own by `plan`: the flow reads them whole
    // with the default plan, and the written block alone with the code that matches its write.
    virtual void readSettings(const ReadSettingsPlan& plan, ReadThen then) = 0;
    // Writes `block` as the parameter block with `writeCode` (0xA1 or 0xA2).
    virtual void writeSettings(std::vector<uint8_t> block, uint8_t writeCode, WriteThen then) = 0;
};

// How a flow ended.
enum class SettingsFlowEnd : uint8_t {
    NotRead,          // the ESC's settings could not be read (linkEnd)
    DoesNotFit,       // the file is not for this ESC (why)
    NotBuilt,         // the file fits, but the block asked for cannot be made of it (why)
    Compared,         // a comparison alone was asked for
    AlreadyHeld,      // the ESC already holds the wanted block: nothing to write
    Declined,         // the answer was no
    NotWritten,       // the write was refused or failed (linkEnd)
    NotReadBack,      // written, but the read back failed (linkEnd)
    ReadBackDiffers,  // written, and the ESC holds another block
    Written,          // written, and the ESC holds it
};

// The block to write and its write code.
struct WantedBlock {
    std::vector<uint8_t> block;
    uint8_t writeCode = CmdWriteParamsExt;
};

struct SettingsFlowResult {
    SettingsFlowEnd end = SettingsFlowEnd::NotRead;
    // How the link step the flow ended in ended: NotRead, NotWritten, NotReadBack.
    JobEnd linkEnd = JobEnd::Done;
    // One line for DoesNotFit and NotBuilt.
    std::string why;
    // The ESC's settings as read (empty when NotRead).
    SettingsBlocks current;
    std::optional<WantedBlock> wanted;
    settings::Comparison comparison;
    // The block the ESC holds after the write (ReadBackDiffers, Written).
    std::vector<uint8_t> readBack;

    [[nodiscard]] bool linkLost() const { return linkEnd == JobEnd::LinkLost; }
};

// What a way of building makes of the ESC's settings: the block to write, or why there is none
// (`refusal` is DoesNotFit or NotBuilt then, or Declined for a way that asks, such as the
// panel's choice of profiles).
struct Wanted {
    std::optional<WantedBlock> block{};
    SettingsFlowEnd refusal = SettingsFlowEnd::DoesNotFit;
    std::string why{};
};
// One way of building the wanted block from the ESC's settings as read, its own fit check
// included: the file's block, one profile of it, or a restore row by row of a file whose layout
// differs (a plan of its own; the caller keeps its report of the rows and shows it when asked).
using BuildWanted = std::function<Wanted(const SettingsBlocks& current)>;

// The file's block as it is, written the way the file's block was read.
[[nodiscard]] BuildWanted wholeFile(settings::SettingsFile file, DeviceIdentity device);
// The ESC's own block with slot `to` replaced by the file's profile `from` (both 0-based); it
// goes back the way it was read.
[[nodiscard]] BuildWanted profileOfFile(settings::SettingsFile file, DeviceIdentity device,
                                        unsigned from, unsigned to);

// What byRow() made of the file the last time the flow built with it: how the file goes back,
// and for a restore by row its plan, to show before the write and to report after it.
struct RowRestoreReport {
    settings::RestoreDecision decision;
    std::optional<settings::RowRestorePlan> plan;  // ByRow only
};
// The file's block as it is when it fits the ESC byte for byte (as wholeFile); else, for the same
// product with another layout or model code, the ESC's block with the file's rows carried over
// by label and value, written back the way it was read. Another product is refused with
// wholeFile's reason. `modelName` is the caller's name for the ESC (empty: the default name);
// `report`, when given, is filled at each build.
[[nodiscard]] BuildWanted byRow(settings::SettingsFile file, DeviceIdentity device,
                                std::string modelName, std::shared_ptr<RowRestoreReport> report);

// What is put to the user before a write; valid during the call of the asking only.
struct SettingsProposal {
    const SettingsBlocks& current;
    const WantedBlock& wanted;
    const settings::Comparison& comparison;  // never empty
};
// The answer, now or later; only the first call counts.
using SettingsAnswer = std::function<void(bool write)>;
using SettingsAsk = std::function<void(const SettingsProposal&, SettingsAnswer)>;
using SettingsFlowDone = std::function<void(const SettingsFlowResult&)>;

// Reads, builds, compares, asks, writes and reads back; `done` runs once at the end. `link`
// is kept until then.
void runSettingsFlow(std::shared_ptr<SettingsLink> link, BuildWanted build, SettingsAsk ask,
                     SettingsFlowDone done);
// Reads, builds and compares, and ends there (Compared): a file against the ESC.
void compareWithEsc(std::shared_ptr<SettingsLink> link, BuildWanted build, SettingsFlowDone done);

}  // namespace torvik
