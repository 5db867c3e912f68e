#pragma once

#include <optional>
#include <string>

#include "platform/hid_transport.h"

struct udev;
struct udev_monitor;

namespace torvik {

// Arrival and removal of hidraw interfaces from a udev monitor. fd() is non-blocking; the window's
// thread watches it and calls receive() until it returns nothing. Events other than "add" and
// "remove" are skipped.
class UdevHidMonitor final : public HidMonitor {
  public:
    // Check valid() (and error()) after construction.
    explicit UdevHidMonitor(struct udev* context);
    ~UdevHidMonitor() override;
    UdevHidMonitor(const UdevHidMonitor&) = delete;
    UdevHidMonitor& operator=(const UdevHidMonitor&) = delete;

    [[nodiscard]] bool valid() const { return monitor_ != nullptr; }
    [[nodiscard]] const std::string& error() const { return error_; }

    [[nodiscard]] int fd() const override;
    [[nodiscard]] std::optional<HidDeviceChange> receive() override;

  private:
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
    std::string error_;
};

}  // namespace torvik
