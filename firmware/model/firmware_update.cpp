/*
 * Holds the data-side steps of the Firmware Update dialog: which database rows fit the connected
 * device, which of those to list after their web probes, and how a local file or a downloaded body
 * becomes a DataBlock ready for the firmware write command. Both loaders go through the link's
 * loadImage parser, and each result states what happens to the block, so a refused image is never
 * left half in it.
 */
#include "firmware/model/firmware_update.h"

#include "link/torvik_link_core.h"
#include "platform/ansi_text.h"
#include "platform/file_io.h"
#include "platform/http/http_client.h"

namespace torvik {

std::vector<size_t> fittingFirmwareRows(const FirmwareDb& db, uint8_t deviceModel) {
    std::vector<size_t> rows;
    // Row 0 is never offered. A device in recovery (kRecoveryModelCode) fits every row, code 0
    // included; any other device needs an equal nonzero code, so a device that itself reports 0
    // fits nothing.
    for (size_t r = 1; r < db.rows.size(); ++r) {
        const uint8_t code = db.rows[r].modelCode;
        // Code 0: the image was not reachable when the database was fetched.
        if ((code != 0 && code == deviceModel) || deviceModel == kRecoveryModelCode)
            rows.push_back(r);
    }
    return rows;
}

std::vector<size_t> listedFirmwareRows(const std::vector<size_t>& rows,
                                       const std::vector<HttpResponse>& probes) {
    std::vector<size_t> listed;
    // rows and probes are paired by index and the shorter bounds the walk; only listed rows count
    // toward kMaxListedFirmwareRows, so unreachable rows take no place. Example: 20 rows with the
    // first 4 unreachable list rows[4] to rows[19].
    for (size_t i = 0; i < rows.size() && i < probes.size(); ++i) {
        if (listed.size() == kMaxListedFirmwareRows)
            break;
        if (probes[i].reachable())
            listed.push_back(rows[i]);
    }
    return listed;
}

UpgradeFileResult loadUpgradeFile(TorvikLinkCore& link, const std::string& path, DataBlock& block,
                                  std::vector<uint8_t>* container) {
    if (path.empty())
        return UpgradeFileResult::NotOpened;
    std::string bytes;
    bool tooLarge = false;
    // readRegularFile returns a non-empty text on failure; only the too-large flag turns that into
    // NotRead, any other failure into NotOpened, and the block is untouched either way.
    if (!readRegularFile(path, kMaxUpgradeFileSize, bytes, &tooLarge).empty())
        return tooLarge ? UpgradeFileResult::NotRead : UpgradeFileResult::NotOpened;
    if (bytes.empty())
        return UpgradeFileResult::NotRead;
    if (link.loadImage(nullptr, bytes.size(), block,
                       reinterpret_cast<const uint8_t*>(bytes.data())) == 0) {
        // Reset so that Rejected always leaves an empty block, whatever the parser wrote into it.
        block = DataBlock{};
        return UpgradeFileResult::Rejected;
    }
    block.code = CmdWriteFirmware;
    // The container bytes are copied only once the parse has succeeded, so the caller's buffer
    // never receives a refused file.
    if (container != nullptr)
        container->assign(bytes.begin(), bytes.end());
    return UpgradeFileResult::Loaded;
}

DownloadCheck takeDownloadedImage(TorvikLinkCore& link, const HttpResponse& response,
                                  uint8_t deviceModel, DataBlock& block) {
    // Every refusal empties the block and gives one log line that ends by saying nothing was
    // written.
    const auto refuse = [&block](const std::string& why) {
        block = DataBlock{};
        return DownloadCheck{
            false, AsciiToUtf16("Firmware download: " + why + "; nothing was written to the ESC.")};
    };
    if (!response.error.empty())
        return refuse("the server was not reached (" + response.error + ")");
    if (response.status != 200)
        return refuse("the server answered with status " + std::to_string(response.status));
    if (response.truncated)
        return refuse("the image is larger than " + std::to_string(kMaxDownloadedImage) + " bytes");
    const auto* bytes = reinterpret_cast<const uint8_t*>(response.body.data());
    if (link.loadImage(nullptr, response.body.size(), block, bytes) == 0)
        return refuse("the file is not a firmware image");
    // Example: an image whose header gives 0x42 goes to a device reporting 0x42, or to any device
    // reporting kRecoveryModelCode; a device reporting 0x58 refuses it.
    if (imageModelCode(block) != deviceModel && deviceModel != kRecoveryModelCode)
        return refuse("the image is for another ESC model");
    return {true, {}};
}

}  // namespace torvik
