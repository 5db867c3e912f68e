#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/model/firmware_db.h"
#include "link/data_block.h"
#include "link/device_codes.h"
#include "link/torvik_link_core.h"

namespace torvik {

struct HttpResponse;

// Every web request of the update dialog ends within this (the start-up fetch has
// kFirmwareDbFetchLimit).
inline constexpr std::chrono::milliseconds kFirmwareWebLimit{5000};
// The update dialog lists at most this many database rows.
inline constexpr size_t kMaxListedFirmwareRows = 16;
// A downloaded image is read up to this many bytes.
inline constexpr size_t kMaxDownloadedImage = 262144;
// Local upgrade files larger than a container can be are refused before they are read.
inline constexpr size_t kMaxUpgradeFileSize = FirmwareContainer::kMaxBytes;

// The model code in an image block's header (byte 4 of its container).
[[nodiscard]] inline uint8_t imageModelCode(const DataBlock& image) {
    return static_cast<uint8_t>(image.info[0] & 0xFF);
}

// Database rows (from row 1) whose image fits a device of this model code; a device in
// recovery mode fits every row. A row of code 0 (not probed) fits no other device.
[[nodiscard]] std::vector<size_t> fittingFirmwareRows(const FirmwareDb& db, uint8_t deviceModel);

// The rows to list: the first kMaxListedFirmwareRows of `rows` whose probe was reachable.
[[nodiscard]] std::vector<size_t> listedFirmwareRows(const std::vector<size_t>& rows,
                                                     const std::vector<HttpResponse>& probes);

enum class UpgradeFileResult {
    NotOpened,  // no path, missing, unreadable or not a regular file: the block is left as it was
    NotRead,    // empty or larger than kMaxUpgradeFileSize: the block is left as it was
    Rejected,   // not a firmware container: the block is emptied
    Loaded,     // the block holds the image, code 0x81
};

// Loads a local upgrade file into `block`; `container` (when given) receives the file's bytes
// when it is Loaded.
UpgradeFileResult loadUpgradeFile(TorvikLinkCore& link, const std::string& path, DataBlock& block,
                                  std::vector<uint8_t>* container = nullptr);

struct DownloadCheck {
    bool ok = false;
    // Why nothing is written, for the status log; empty when ok.
    std::u16string logLine;
};

// Takes a downloaded image into `block` for an upload to a device of model code `deviceModel`.
// Refused: a failed or unanswered request, a body longer than kMaxDownloadedImage, a rejected
// container, and an image for another model (unless the device is in recovery mode). A refused
// image leaves `block` empty.
DownloadCheck takeDownloadedImage(TorvikLinkCore& link, const HttpResponse& response,
                                  uint8_t deviceModel, DataBlock& block);

}  // namespace torvik
