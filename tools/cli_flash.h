#pragma once

// torvik-cli flash: a firmware container to the connected ESC, recorded in the flash journal
// before the first block; then the check of what the ESC runs once it is back. With --resume the
// image of a write that was cut off goes to the ESC again.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "firmware/model/firmware_guard.h"
#include "link/data_block.h"
#include "link/device_identity.h"
#include "session/flash_record.h"

namespace torvik::cli {

// How the upload of an image ended.
struct WriteEnd {
    int status = 0;               // exit status: Ok, Failure (rejected, link busy), Timeout
    unsigned blocksDone = 0;      // blocks the ESC accepted
    std::string why;              // why the upload stopped, for one line; empty when it did not
    bool nothingWritten = false;  // no block went out (the check, backup or journal stopped it)
    bool backupFailed = false;    // ... because no backup could be taken
};

// The steps of a write around its upload, in the flash job's order: the backup, then (once the
// check let the image go) the journal's record, then the blocks.
struct WriteSteps {
    bool backUp = false;
    // Right before the first block, with the backup's path (empty without one): a reason
    // stops the write.
    std::function<std::string(const std::string& backupPath)> beforeWrite;
    // How many blocks the ESC took so far.
    std::function<void(unsigned)> accepted;
};

// What the flash command needs of the tool's connection to the ESC.
class FlashConnection {
  public:
    virtual ~FlashConnection() = default;

    // The ESC as identified, and the adapter and port it is reached through
    // (TorvikLinkCore::adapterName()).
    [[nodiscard]] virtual DeviceIdentity identity() const = 0;
    [[nodiscard]] virtual std::string adapterName() const = 0;
    // Whether the ESC is reached over TCP (the simulator) rather than the USB adapter.
    [[nodiscard]] virtual bool overTcp() const = 0;
    // Counts the identifications: an order to write names the one it was given on.
    [[nodiscard]] virtual unsigned connection() const = 0;
    // Loads a container into the image block handed to the link; none when it is rejected.
    virtual const DataBlock* loadImage(const std::vector<uint8_t>& container) = 0;
    // Loads the image of the unfinished write `entry` as `record` kept it; none, and why, when
    // it is gone, does not load as written or may not go to this ESC.
    virtual const DataBlock* loadResumed(FlashRecord& record, const FlashEntry& entry,
                                         std::string& why) = 0;
    // Backs the settings up (with steps.backUp), then uploads the loaded image with 0x81 once
    // the check by `rule` under `consent` lets it go to the ESC and steps.beforeWrite agreed.
    virtual WriteEnd writeImage(const FirmwareRule& rule, const FirmwareConsent& consent,
                                const WriteSteps& steps) = 0;
    // Waits up to the tool's timeout for the ESC to be identified again after a complete write.
    virtual std::optional<DeviceIdentity> waitForEsc() = 0;
};

struct FlashOptions {
    std::string file;  // the container; empty with resume
    // The file's bytes when they were read before the link was opened; else `file` is read here.
    std::optional<std::vector<uint8_t>> container;
    bool resume = false;
    bool force = false;
    bool noBackup = false;
    int timeoutSeconds = 5;
};

// Runs torvik-cli flash on a connected ESC; returns the exit status: 0 when the check passes,
// 1 when the ESC reports something else, nothing was written or the adapter went during the
// write, 4 when the ESC stopped answering during the write or did not come back after it.
int flashCommand(FlashConnection& esc, const FlashOptions& options, std::ostream& out,
                 std::ostream& err);

}  // namespace torvik::cli
