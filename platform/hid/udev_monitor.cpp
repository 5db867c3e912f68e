/*
 * Wraps a libudev netlink monitor filtered to the hidraw subsystem, so its descriptor can be
 * polled and receive() can turn queued "add" and "remove" events into HidDeviceChange values. The
 * monitor holds its own reference to the udev context and releases it after the monitor in the
 * destructor. If setup fails, monitor_ stays null and error_ is set; fd() then gives -1 and
 * receive() gives nullopt.
 */
#include "platform/hid/udev_monitor.h"

#include <libudev.h>

#include <cerrno>
#include <cstring>

namespace torvik {

namespace {
std::string sysError(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}
}  // namespace

UdevHidMonitor::UdevHidMonitor(struct udev* context)
    : udev_(context ? udev_ref(context) : nullptr) {
    if (!udev_) {
        error_ = "udev_monitor: no udev context";
        return;
    }
    // The "udev" source delivers events after udev has processed them, rather than raw kernel
    // events.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_) {
        error_ = sysError("udev_monitor_new_from_netlink");
        return;
    }
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        error_ = sysError("udev_monitor_enable_receiving");
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
}

UdevHidMonitor::~UdevHidMonitor() {
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

int UdevHidMonitor::fd() const {
    return monitor_ ? udev_monitor_get_fd(monitor_) : -1;
}

std::optional<HidDeviceChange> UdevHidMonitor::receive() {
    if (!monitor_)
        return std::nullopt;
    // The socket is non-blocking: a null device means nothing is waiting.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* path = udev_device_get_syspath(device);
        std::optional<HidDeviceChange> change;
        if (action && path) {
            if (std::strcmp(action, "add") == 0)
                change = HidDeviceChange{HidChange::Added, path};
            if (std::strcmp(action, "remove") == 0)
                change = HidDeviceChange{HidChange::Removed, path};
        }
        udev_device_unref(device);
        if (change)
            return change;
    }
    return std::nullopt;
}

}  // namespace torvik
