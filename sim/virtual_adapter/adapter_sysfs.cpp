/*
 * Describes one plug-in of the adapter as Linux shows it in sysfs, and writes that picture to
 * disk. A PlugIdentity yields a chain of nested device paths: controller, root hub, USB device,
 * interface, HID device and hidraw class device. Each one becomes a SysfsDevice record.
 * writeSysfsDevice turns a record into a directory of uevent, dev and attribute files plus
 * relative symlinks. udevEvent turns the same record into the matching udev event, so the files
 * and the events carry the same properties.
 */
#include "sim/virtual_adapter/adapter_sysfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace torvik::sim {

namespace {

constexpr const char* kUsbRootHubVendor = "1d6b";
constexpr const char* kUsbRootHubProduct = "0002";
constexpr const char* kVendor = "10c4";
constexpr const char* kProduct = "fca7";
constexpr const char* kDeviceRelease = "0100";
constexpr const char* kManufacturer = "Torvik";
constexpr const char* kProductName = "USB Link Adapter";
constexpr int kUsbMajor = 189;
constexpr int kUsbMinorsPerBus = 128;

// Output longer than 127 characters is cut off by snprintf; every pattern used here produces far
// less than that.
std::string format(const char* pattern, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// With the default identity, the chain below runs /devices/platform/vhci_hcd.0, then /usb9, then
// /9-1, then /9-1:1.0, then /0003:10C4:FCA7.0001.
std::string controllerPath(const PlugIdentity& id) {
    return "/devices/platform/" + id.controller;
}
std::string rootHubPath(const PlugIdentity& id) {
    return controllerPath(id) + "/usb" + std::to_string(id.bus);
}
std::string usbDevicePath(const PlugIdentity& id) {
    return rootHubPath(id) + "/" + std::to_string(id.bus) + "-1";
}
std::string interfacePath(const PlugIdentity& id) {
    return usbDevicePath(id) + "/" + std::to_string(id.bus) + "-1:1.0";
}
std::string hidName(const PlugIdentity& id) {
    // The sequence is printed as four hex digits, so hidSequence 1 gives ".0001" and 26 gives
    // ".001A".
    return format("0003:%04X:%04X.%04X", 0x10C4, 0xFCA7, id.hidSequence);
}
std::string hidPath(const PlugIdentity& id) {
    return interfacePath(id) + "/" + hidName(id);
}

std::string lines(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    for (const auto& [key, value] : pairs)
        text += key + "=" + value + "\n";
    return text;
}

// Gives one "../" per slash. devpath starts with '/', so the count equals the directory's depth
// below the sys root, and a link target built on it resolves from that directory back to the root.
// For example, /devices/platform/vhci_hcd.0 gives "../../../".
std::string upToSys(const std::string& devpath) {
    std::string up;
    for (char c : devpath) {
        if (c == '/')
            up += "../";
    }
    return up;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// A path without a slash has no directory part and yields an empty string.
std::string dirName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// O_TRUNC lets a second plug-in overwrite the files of the first. O_NOFOLLOW refuses a symlink
// sitting at the path. A write that comes back short counts as a failure, and the descriptor is
// closed either way.
bool writeFile(const std::string& path, const std::string& content, std::string& error) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "open " + path + ": " + std::strerror(errno);
        return false;
    }
    const ssize_t n = ::write(fd, content.data(), content.size());
    const bool ok = n == static_cast<ssize_t>(content.size());
    if (!ok)
        error = "write " + path + ": " + (n < 0 ? std::strerror(errno) : "short write");
    ::close(fd);
    return ok;
}

// An existing entry at `path` counts as success, so rewriting a device does not fail; the old
// link's target is not checked.
bool makeLink(const std::string& target, const std::string& path, std::string& error) {
    if (::symlink(target.c_str(), path.c_str()) < 0 && errno != EEXIST) {
        error = "symlink " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Builds the record shared by the root hub and the adapter's USB device. `vendor`, `product` and
// `release` are hex strings, and the extra `attributes` are appended after the common ones.
SysfsDevice usbDevice(const std::string& devpath, int bus, int devnum, const char* vendor,
                      const char* product, const char* release, const char* type,
                      std::vector<std::pair<std::string, std::string>> attributes) {
    SysfsDevice d;
    d.devpath = devpath;
    d.subsystem = "usb";
    d.devtype = "usb_device";
    d.driver = "usb";
    // Minor numbers run in blocks of kUsbMinorsPerBus per bus. Bus 9, device 2 gives (9-1)*128 +
    // 2-1 = 1025.
    d.devnum = std::pair{kUsbMajor, (bus - 1) * kUsbMinorsPerBus + devnum - 1};
    // Bus 9, device 2 gives "bus/usb/009/002".
    d.devname = format("bus/usb/%03d/%03d", bus, devnum);
    // PRODUCT carries the IDs without leading zeros.
    d.uevent = {
        {"PRODUCT", format("%x/%x/%x", static_cast<unsigned>(std::stoul(vendor, nullptr, 16)),
                           static_cast<unsigned>(std::stoul(product, nullptr, 16)),
                           static_cast<unsigned>(std::stoul(release, nullptr, 16)))},
        {"TYPE", type},
        {"BUSNUM", format("%03d", bus)},
        {"DEVNUM", format("%03d", devnum)},
    };
    d.attributes = {
        {"idVendor", std::string(vendor) + "\n"},   {"idProduct", std::string(product) + "\n"},
        {"bcdDevice", std::string(release) + "\n"}, {"busnum", std::to_string(bus) + "\n"},
        {"devnum", std::to_string(devnum) + "\n"},
    };
    d.attributes.insert(d.attributes.end(), attributes.begin(), attributes.end());
    return d;
}

}  // namespace

std::vector<SysfsDevice> controllerDevices(const PlugIdentity& id) {
    // The controller has no devnum, so it gets no dev file and no DEVNAME/MAJOR/MINOR.
    SysfsDevice controller;
    controller.devpath = controllerPath(id);
    controller.subsystem = "platform";
    controller.driver = "vhci_hcd";
    controller.uevent = {{"MODALIAS", "platform:vhci_hcd"}};

    // The root hub is always device 1 on its bus, and its serial is the controller's name.
    SysfsDevice rootHub = usbDevice(rootHubPath(id), id.bus, 1, kUsbRootHubVendor,
                                    kUsbRootHubProduct, "0601", "9/0/1",
                                    {{"manufacturer", "Linux vhci_hcd\n"},
                                     {"product", "USB/IP Virtual Host Controller\n"},
                                     {"serial", id.controller + "\n"},
                                     {"speed", "480\n"},
                                     {"bDeviceClass", "09\n"},
                                     {"bNumInterfaces", " 1\n"},
                                     {"maxchild", "8\n"},
                                     {"version", " 2.00\n"}});
    return {controller, rootHub};
}

std::vector<SysfsDevice> adapterDevices(const PlugIdentity& id) {
    // The USB serial equals HID_UNIQ, so both name the same plug-in.
    SysfsDevice device =
        usbDevice(usbDevicePath(id), id.bus, id.devnum, kVendor, kProduct, kDeviceRelease, "0/0/0",
                  {{"manufacturer", std::string(kManufacturer) + "\n"},
                   {"product", std::string(kProductName) + "\n"},
                   {"serial", hidUniq(id) + "\n"},
                   {"speed", "12\n"},
                   {"bDeviceClass", "00\n"},
                   {"bMaxPacketSize0", "64\n"},
                   {"bNumInterfaces", " 1\n"},
                   {"bConfigurationValue", "1\n"},
                   {"version", " 2.00\n"}});

    SysfsDevice interface;
    interface.devpath = interfacePath(id);
    interface.subsystem = "usb";
    interface.devtype = "usb_interface";
    interface.driver = "usbhid";
    // These strings spell out the IDs and the release literally; they do not follow kVendor,
    // kProduct or kDeviceRelease.
    interface.uevent = {
        {"PRODUCT", "10c4/fca7/100"},
        {"TYPE", "0/0/0"},
        {"INTERFACE", "3/0/0"},
        {"MODALIAS", "usb:v10C4pFCA7d0100dc00dsc00dp00ic03isc00ip00in00"},
    };
    interface.attributes = {
        {"bInterfaceNumber", "00\n"},   {"bAlternateSetting", " 0\n"},  {"bInterfaceClass", "03\n"},
        {"bInterfaceSubClass", "00\n"}, {"bInterfaceProtocol", "00\n"}, {"bNumEndpoints", "02\n"},
    };

    SysfsDevice hid;
    hid.devpath = hidPath(id);
    hid.subsystem = "hid";
    hid.driver = "hid-generic";
    hid.uevent = {
        {"HID_ID", "0003:000010C4:0000FCA7"},
        {"HID_NAME", std::string(kManufacturer) + " " + kProductName},
        {"HID_PHYS", hidPhys(id)},
        {"HID_UNIQ", hidUniq(id)},
        {"MODALIAS", "hid:b0003g0001v000010C4p0000FCA7"},
    };
    // The descriptor bytes are written raw, with no trailing newline. They follow the identity's
    // layout, so a numbered or unnumbered plug-in shows its own descriptor.
    const auto descriptor = FakeHidAdapter::reportDescriptor(id.layout);
    hid.attributes = {
        {"report_descriptor", std::string(descriptor.begin(), descriptor.end())},
        {"country", "00\n"},
    };

    SysfsDevice hidraw;
    // hidrawSyspath and this devpath come from the same hidPath, so the node libudev lists and the
    // directory written here always agree.
    hidraw.devpath = hidrawSyspath(id).substr(4);  // without "/sys"
    hidraw.subsystem = "hidraw";
    hidraw.isClass = true;
    hidraw.devnum = std::pair{id.hidrawMajor, id.hidrawMinor};
    hidraw.devname = "hidraw" + std::to_string(id.hidrawMinor);
    // Copied into the udev event's tags.
    hidraw.tags = {"uaccess"};
    return {device, interface, hid, hidraw};
}

std::string hidrawSyspath(const PlugIdentity& id) {
    // Defaults give
    // /sys/devices/platform/vhci_hcd.0/usb9/9-1/9-1:1.0/0003:10C4:FCA7.0001/hidraw/hidraw0.
    return "/sys" + hidPath(id) + "/hidraw/hidraw" + std::to_string(id.hidrawMinor);
}

std::string hidrawNode(const PlugIdentity& id) {
    return "/dev/hidraw" + std::to_string(id.hidrawMinor);
}

std::string hidPhys(const PlugIdentity& id) {
    // Defaults give "usb-vhci_hcd.0-1/input0".
    return "usb-" + id.controller + "-1/input0";
}

std::string hidUniq(const PlugIdentity& id) {
    // Five decimal digits, zero-padded: sequence 1 gives "TVK00001".
    return format("TVK%05u", id.hidSequence);
}

// Properties come in this order: DRIVER, the record's uevent lines, then DEVNAME, MAJOR and MINOR.
// Here DEVNAME carries the "/dev/" prefix, which the uevent file omits.
UdevEvent udevEvent(const SysfsDevice& device, const std::string& action) {
    UdevEvent event;
    event.action = action;
    event.devpath = device.devpath;
    event.subsystem = device.subsystem;
    event.devtype = device.devtype;
    if (!device.driver.empty())
        event.properties.emplace_back("DRIVER", device.driver);
    event.properties.insert(event.properties.end(), device.uevent.begin(), device.uevent.end());
    if (device.devnum) {
        event.properties.emplace_back("DEVNAME", "/dev/" + device.devname);
        event.properties.emplace_back("MAJOR", std::to_string(device.devnum->first));
        event.properties.emplace_back("MINOR", std::to_string(device.devnum->second));
    }
    event.tags = device.tags;
    return event;
}

std::string classLink(const SysfsDevice& device, const std::string& sysRoot) {
    if (!device.isClass)
        return {};
    // For the hidraw device this is SYSROOT/class/hidraw/hidraw0.
    return sysRoot + "/class/" + device.subsystem + "/" + baseName(device.devpath);
}

// Steps run in order and stop at the first failure, leaving whatever was already written in place.
// The error text names the call and path that failed.
bool writeSysfsDevice(const SysfsDevice& device, const std::string& sysRoot, const MakeDir& makeDir,
                      std::string& error) {
    const std::string dir = sysRoot + device.devpath;
    if (!makeDir(dir, error))
        return false;
    std::vector<std::pair<std::string, std::string>> uevent;
    if (device.devnum) {
        uevent.emplace_back("MAJOR", std::to_string(device.devnum->first));
        uevent.emplace_back("MINOR", std::to_string(device.devnum->second));
        // Unlike udevEvent, the uevent file holds DEVNAME relative to /dev.
        uevent.emplace_back("DEVNAME", device.devname);
    }
    if (!device.devtype.empty())
        uevent.emplace_back("DEVTYPE", device.devtype);
    if (!device.driver.empty())
        uevent.emplace_back("DRIVER", device.driver);
    uevent.insert(uevent.end(), device.uevent.begin(), device.uevent.end());
    if (!writeFile(dir + "/uevent", lines(uevent), error))
        return false;
    if (device.devnum && !writeFile(dir + "/dev",
                                    std::to_string(device.devnum->first) + ":" +
                                        std::to_string(device.devnum->second) + "\n",
                                    error))
        return false;
    for (const auto& [name, content] : device.attributes) {
        if (!writeFile(dir + "/" + name, content, error))
            return false;
    }
    const std::string up = upToSys(device.devpath);
    const std::string kind = device.isClass ? "class/" : "bus/";
    // Bus devices link to SYSROOT/bus/SUBSYSTEM and class devices to SYSROOT/class/SUBSYSTEM. Only
    // the link is made; the target directory is not created here.
    if (!makeLink(up + kind + device.subsystem, dir + "/subsystem", error))
        return false;
    // For example, the controller links to bus/platform/drivers/vhci_hcd. The hidraw record has no
    // driver and gets no driver link.
    if (!device.driver.empty() &&
        !makeLink(up + "bus/" + device.subsystem + "/drivers/" + device.driver, dir + "/driver",
                  error))
        return false;
    if (device.isClass) {
        // A class device sits in a folder named after its class below its parent device.
        const std::string parent = dirName(dirName(device.devpath));
        // From the hidraw0 directory, three levels up reach the interface directory, and the
        // parent's base name then leads back down into the HID device.
        if (!makeLink("../../../" + baseName(parent), dir + "/device", error))
            return false;
        const std::string link = classLink(device, sysRoot);
        // Makes SYSROOT/class/hidraw before the link is placed in it.
        if (!makeDir(dirName(link), error))
            return false;
        // The link lives two levels below the sys root, so "../.." reaches the root and devpath
        // completes the path to the device directory.
        if (!makeLink("../.." + device.devpath, link, error))
            return false;
    }
    return true;
}

}  // namespace torvik::sim
