#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/fake_hid_adapter.h"
#include "sim/virtual_adapter/udev_event.h"

namespace torvik::sim {

// Where one plug-in of the adapter shows up: a USB/IP virtual host controller (vhci_hcd) with
// the adapter on port 1 of its bus, as the kernel names them.
struct PlugIdentity {
    std::string controller = "vhci_hcd.0";
    int bus = 9;
    int devnum = 2;            // the adapter's device number on the bus
    unsigned hidSequence = 1;  // the N of the HID device 0003:10C4:FCA7.NNNN
    int hidrawMajor = 240;
    int hidrawMinor = 0;
    FakeHidAdapter::Layout layout = FakeHidAdapter::Layout::Numbered;
};

// A device directory below /sys/devices, its uevent file, attributes and links.
struct SysfsDevice {
    std::string devpath;  // below /sys: /devices/...
    std::string subsystem;
    bool isClass = false;  // a class device (/sys/class/SUBSYSTEM) rather than a bus device
    std::string devtype;
    std::string driver;
    // uevent lines besides DEVTYPE, DRIVER, MAJOR, MINOR and DEVNAME.
    std::vector<std::pair<std::string, std::string>> uevent;
    std::optional<std::pair<int, int>> devnum;                    // major, minor
    std::string devname;                                          // below /dev
    std::vector<std::pair<std::string, std::string>> attributes;  // file name, content
    std::vector<std::string> tags;                                // udev tags
};

// The controller and its root hub, there for the whole run (parents first).
[[nodiscard]] std::vector<SysfsDevice> controllerDevices(const PlugIdentity& id);
// The adapter: USB device, its interface, the HID device and the hidraw device (parents first).
[[nodiscard]] std::vector<SysfsDevice> adapterDevices(const PlugIdentity& id);

// The hidraw device's sysfs path (what libudev lists) and its node.
[[nodiscard]] std::string hidrawSyspath(const PlugIdentity& id);
[[nodiscard]] std::string hidrawNode(const PlugIdentity& id);
// HID_PHYS and HID_UNIQ of the adapter.
[[nodiscard]] std::string hidPhys(const PlugIdentity& id);
[[nodiscard]] std::string hidUniq(const PlugIdentity& id);

// The event udev sends for `device`.
[[nodiscard]] UdevEvent udevEvent(const SysfsDevice& device, const std::string& action);

// Writes a device below `sysRoot` (/sys, or a test folder): its directory, uevent, dev,
// attributes, subsystem/driver/device links and, for a class device, its /sys/class link.
// `makeDir` must make a directory (and its parents) writable.
using MakeDir = std::function<bool(const std::string& path, std::string& error)>;
[[nodiscard]] bool writeSysfsDevice(const SysfsDevice& device, const std::string& sysRoot,
                                    const MakeDir& makeDir, std::string& error);
// The path of the class link of a class device (empty for others).
[[nodiscard]] std::string classLink(const SysfsDevice& device, const std::string& sysRoot);

}  // namespace torvik::sim
