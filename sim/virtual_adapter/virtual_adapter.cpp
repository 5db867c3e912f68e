/*
 * Stages the USB link adapter so that the command it runs sees it plugged in, and tears the
 * adapter down when the command ends. runVirtualAdapter works in a fixed order: it blocks the
 * handled signals, chooses free names and numbers, and enters the private namespaces. Then it
 * probes /dev/fuse, prepares the staging folder and udev's control file, mounts the FUSE node
 * backed by AdapterCore and opens the udev broadcaster. Only after AdapterDevice has written the
 * sysfs entries and the node and the ESC relay has started does it spawn the command.
 * AdapterDevice is the Plugging handed to the relay along with the schedule, and it shares the
 * core, the mount graft and the broadcaster with runVirtualAdapter. Teardown stops the relay
 * before removing the entries and stopping FUSE.
 */
#include "sim/virtual_adapter/virtual_adapter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "sim/virtual_adapter/adapter_core.h"
#include "sim/virtual_adapter/adapter_sysfs.h"
#include "sim/virtual_adapter/hidraw_fuse.h"
#include "sim/virtual_adapter/private_namespaces.h"
#include "sim/virtual_adapter/udev_event.h"

// The process's environment, copied into the command's with one variable replaced.
extern char** environ;

namespace torvik::sim {

namespace {

constexpr const char* kProgram = "torvik-virtual-adapter";
// The node's file system; /run is covered with a tmpfs of ours, so this stays in our namespace.
constexpr const char* kStaging = "/run/torvik-virtual-adapter";
// libudev's monitor listens to udev's group only where udev seems to run.
constexpr const char* kUdevControl = "/run/udev/control";
// Every search for a free controller, bus or hidraw minor stops below this; if none is free, that
// field keeps the value PlugIdentity starts with.
constexpr int kMaxIndex = 256;
// The adapter's device folders are on a tmpfs, not sysfs.
constexpr const char* kVerifySysfs = "SYSTEMD_DEVICE_VERIFY_SYSFS=";

void say(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
}

// lstat, not stat, so a symlink whose target is gone still counts as taken; the sysfs bus and
// class entries checked here are symlinks.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The host's major number of hidraw nodes (any number will do without hidraw).
int hidrawMajor() {
    // Each line of /proc/devices is a major number and a name; heading lines fail the number read
    // and are skipped, and the first hidraw line wins.
    std::ifstream devices("/proc/devices");
    std::string line;
    while (std::getline(devices, line)) {
        std::istringstream fields(line);
        int major = 0;
        std::string name;
        if (fields >> major >> name && name == "hidraw")
            return major;
    }
    return 240;
}

// The next HID device number after those present.
unsigned nextHidSequence() {
    // HID device folders end in a hexadecimal number after their last dot, so 0003:1234:5678.000A
    // reads as 10 and, if highest, gives 11; '.' is passed over since its dot is its first
    // character, '..' reads as 0, and with no folder at all the result is 1.
    unsigned highest = 0;
    if (DIR* dir = ::opendir("/sys/bus/hid/devices")) {
        while (const dirent* d = ::readdir(dir)) {
            const char* dot = std::strrchr(d->d_name, '.');
            if (dot && dot != d->d_name)
                highest =
                    std::max(highest, static_cast<unsigned>(std::strtoul(dot + 1, nullptr, 16)));
        }
        ::closedir(dir);
    }
    return highest + 1;
}

// Names and numbers that nothing on this machine uses yet.
PlugIdentity chooseIdentity(FakeHidAdapter::Layout layout) {
    // Each search takes the lowest free value: the first missing vhci_hcd.K platform folder, the
    // first missing usbN bus counting from 1, and the first hidraw minor absent from both /dev and
    // /sys/class/hidraw.
    PlugIdentity id;
    id.layout = layout;
    for (int k = 0; k < kMaxIndex; ++k) {
        if (!exists("/sys/devices/platform/vhci_hcd." + std::to_string(k))) {
            id.controller = "vhci_hcd." + std::to_string(k);
            break;
        }
    }
    for (int bus = 1; bus < kMaxIndex; ++bus) {
        if (!exists("/sys/bus/usb/devices/usb" + std::to_string(bus))) {
            id.bus = bus;
            break;
        }
    }
    for (int minor = 0; minor < kMaxIndex; ++minor) {
        const std::string name = "hidraw" + std::to_string(minor);
        if (!exists("/dev/" + name) && !exists("/sys/class/hidraw/" + name)) {
            id.hidrawMinor = minor;
            break;
        }
    }
    id.hidrawMajor = hidrawMajor();
    id.hidSequence = nextHidSequence();
    return id;
}

// The adapter as the rest of the system sees it: its sysfs entries, its node in /dev, and the
// events udev sends when it comes and goes.
class AdapterDevice final : public Plugging {
  public:
    // Keeps references to the core, the graft and the broadcaster, which runVirtualAdapter owns
    // and which must outlive this object; the identity is held by value because plugIn changes it.
    AdapterDevice(AdapterCore& core, MountGraft& graft, UdevBroadcaster& udev, PlugIdentity id,
                  std::string nodeSource)
        : core_(core),
          graft_(graft),
          udev_(udev),
          id_(std::move(id)),
          nodeSource_(std::move(nodeSource)) {}

    // The controller and the adapter, plugged in before the command starts (no events).
    [[nodiscard]] bool install(std::string& error) {
        // Controller entries go first so the adapter's folders have their parents; the first
        // failure stops the install and leaves what was already written.
        for (const auto& device : controllerDevices(id_)) {
            if (!writeSysfsDevice(device, "/sys", makeDir(), error))
                return false;
        }
        return writeAdapter(error);
    }
    // Errors are dropped: this is the cleanup on every path out of runVirtualAdapter after
    // install.
    void removeAll() {
        std::string error;
        (void)removeAdapter(error);
    }
    [[nodiscard]] std::string describe() const {
        return hidrawNode(id_) + " (" + hidrawSyspath(id_) + ")";
    }

    // The core is unplugged first, then the node and folders are removed, then the remove events
    // go out; a failed removal is logged, and the events are sent anyway.
    void unplug() override {
        core_.unplug();
        std::string error;
        if (!removeAdapter(error))
            say(error);
        announce("remove");
        say("unplugged " + hidrawNode(id_));
    }
    void plugIn() override {
        // A new plug-in: the HID device and the USB address are new, as with a real one.
        ++id_.hidSequence;
        ++id_.devnum;
        std::string error;
        // If the entries cannot be written, the core stays unplugged and no add event is sent.
        if (!writeAdapter(error)) {
            say("cannot plug the adapter in again: " + error);
            return;
        }
        // The core is plugged only once the node and the folders exist, and the add events follow.
        core_.plug();
        announce("add");
        say("plugged in again: " + describe());
    }
    // The change event is for the last of adapterDevices, the device whose class link
    // removeAdapter takes away.
    void grant() override {
        core_.grant();
        // What re-applying the udev rules makes udev say.
        if (!udev_.send(udevEvent(adapterDevices(id_).back(), "change")))
            say(udev_.error());
        say("access to " + hidrawNode(id_) + " granted");
    }

  private:
    // Sends every folder writeSysfsDevice creates through the graft; the lambda captures this, so
    // it must not outlive the device.
    MakeDir makeDir() {
        return [this](const std::string& path, std::string& error) {
            return graft_.ownDir(path, error);
        };
    }
    // Writes the adapter's sysfs folders, creates an empty file at the /dev path and binds the
    // FUSE-served node onto it, then gives the core the phys and uniq strings of the current
    // identity.
    bool writeAdapter(std::string& error) {
        for (const auto& device : adapterDevices(id_)) {
            if (!writeSysfsDevice(device, "/sys", makeDir(), error))
                return false;
        }
        const std::string node = hidrawNode(id_);
        if (!graft_.ensureFile(node, error) || !bindFile(nodeSource_, node, error))
            return false;
        core_.setPhysical(hidPhys(id_), hidUniq(id_));
        return true;
    }
    // Removes the node, the class link, then the adapter's topmost folder; && stops at the first
    // failure and leaves the rest in place.
    bool removeAdapter(std::string& error) {
        const auto devices = adapterDevices(id_);
        return graft_.remove(hidrawNode(id_), error) &&
               graft_.remove(classLink(devices.back(), "/sys"), error) &&
               graft_.remove("/sys" + devices.front().devpath, error);
    }
    void announce(const std::string& action) {
        auto devices = adapterDevices(id_);
        // Parents first when added, children first when removed.
        if (action == "remove")
            std::reverse(devices.begin(), devices.end());
        // Stops at the first failed send, so one error is logged, not one per device.
        for (const auto& device : devices) {
            if (!udev_.send(udevEvent(device, action))) {
                say(udev_.error());
                return;
            }
        }
    }

    AdapterCore& core_;
    MountGraft& graft_;
    UdevBroadcaster& udev_;
    PlugIdentity id_;
    std::string nodeSource_;
};

// Runs the command and waits for it. Signals sent to us alone are passed on; those the terminal
// sends reach the command by themselves.
int runCommand(const std::vector<std::string>& command, const sigset_t& handled,
               const sigset_t& commandMask) {
    // argv points into command's strings, which the caller keeps alive through the spawn.
    std::vector<char*> argv;
    for (const auto& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with the mask in force before runVirtualAdapter blocked the handled
    // signals, so SIGINT, SIGTERM and the rest reach it as usual.
    posix_spawnattr_setsigmask(&attributes, &commandMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    // libudev takes only devices on sysfs unless told, as for a test tree, that others will do.
    std::vector<char*> env;
    // Any SYSTEMD_DEVICE_VERIFY_SYSFS already set is dropped, so the value appended below is the
    // only one.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, kVerifySysfs, std::strlen(kVerifySysfs)) != 0)
            env.push_back(*e);
    }
    std::string verify = std::string(kVerifySysfs) + "0";
    // verify must stay alive until posix_spawnp has used the environment.
    env.push_back(verify.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH and reports failure as its return value, not in errno.
    const int rc = ::posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        say("cannot run " + command[0] + ": " + std::strerror(rc));
        // ENOENT gives 127 and any other failure 126, the statuses shells use for these cases.
        return rc == ENOENT ? kExitNotFound : kExitCannotRun;
    }
    for (;;) {
        siginfo_t info{};
        // The handled signals are blocked, so they queue here instead of running handlers; a
        // failed wait, such as EINTR, just retries.
        const int sig = ::sigwaitinfo(&handled, &info);
        if (sig < 0)
            continue;
        if (sig == SIGCHLD) {
            int status = 0;
            // WNOHANG: a SIGCHLD that is not this child's end leaves the loop waiting.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                if (WIFEXITED(status))
                    return WEXITSTATUS(status);
                // Without WUNTRACED, waitpid reports only exits and deaths by signal, so this
                // branch is a death by signal: SIGTERM (15) gives 143.
                return 128 + WTERMSIG(status);
            }
            continue;
        }
        // Only signals a process sent (kill, sigqueue, tgkill) are passed on; kernel-sent ones,
        // such as the terminal's SIGINT, already reach the command's process group, and passing
        // them on would deliver them twice.
        if (info.si_code == SI_USER || info.si_code == SI_QUEUE || info.si_code == SI_TKILL)
            ::kill(pid, sig);
    }
}

}  // namespace

int runVirtualAdapter(const VirtualAdapterOptions& options) {
    sigset_t handled;
    sigemptyset(&handled);
    for (int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&handled, sig);
    // Receives the mask in force before blocking; runCommand gives it to the child.
    sigset_t commandMask;
    // Blocked before any thread starts, so that the main thread alone takes them.
    pthread_sigmask(SIG_BLOCK, &handled, &commandMask);

    // Chosen before the namespaces are entered, from the /sys and /dev visible at that point.
    const PlugIdentity id = chooseIdentity(options.layout);
    // enterPrivateNamespaces returns a descriptor here that relay.start uses to reach the ESC from
    // the host's network; Closer closes it on every return below.
    int hostNet = -1;
    NamespaceFailure failure;
    if (!enterPrivateNamespaces(hostNet, failure)) {
        say((failure.unavailable ? "not available on this machine: " : "cannot set up: ") +
            failure.error);
        return failure.unavailable ? kExitUnavailable : kExitSetupFailed;
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0)
                ::close(fd);
        }
    } hostNetCloser{hostNet};
    // Opened only to learn whether FUSE can be used, and closed at once.
    const int fuseDevice = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuseDevice < 0) {
        say(std::string("not available on this machine: open /dev/fuse: ") + std::strerror(errno));
        return kExitUnavailable;
    }
    ::close(fuseDevice);

    std::string error;
    MountGraft graft;
    // Both are needed before the mount and before the first event; a failure returns 70.
    if (!graft.ownDir(kStaging, error) || !graft.ensureFile(kUdevControl, error)) {
        say("cannot set up: " + error);
        return kExitSetupFailed;
    }
    HidrawFuse fuse;
    // The core and the FUSE server refer to each other: the core is built with fuse, and fuse is
    // attached to the core before mount, so requests that arrive once the node is mounted find a
    // core.
    AdapterCore core({options.layout, options.paceMs, options.denyAccess}, SteadyClock::instance(),
                     fuse);
    fuse.attach(core);
    // A failed mount is taken as FUSE not being allowed here, exit 69.
    if (!fuse.mount(kStaging, error)) {
        say("not available on this machine: " + error);
        return kExitUnavailable;
    }
    // Made inside the private network namespace, so its events go to listeners there.
    UdevBroadcaster udev;
    if (!udev.valid()) {
        say("cannot set up: " + udev.error());
        return kExitSetupFailed;
    }
    AdapterDevice device(core, graft, udev, id, fuse.nodePath());
    // On failure, removeAll clears whatever part of the adapter was written.
    if (!device.install(error)) {
        say("cannot set up the adapter: " + error);
        device.removeAll();
        return kExitSetupFailed;
    }
    const bool numbered = options.layout == FakeHidAdapter::Layout::Numbered;
    say("link adapter 10c4:fca7 plugged in: " + device.describe() + ", " +
        (numbered ? "numbered" : "unnumbered") + " reports" +
        (options.paceMs ? ", one per " + std::to_string(options.paceMs) + " ms frame" : "") +
        ", ESC at " + options.esc.host + ":" + std::to_string(options.esc.port) +
        (options.denyAccess ? "; access denied" : ""));

    // The relay gets say as its logger and device as the Plugging it drives on the schedule.
    EscRelay relay(core, options.esc, options.schedule, device, say, options.verbose);
    if (!relay.start(hostNet, error)) {
        say("cannot set up: " + error);
        device.removeAll();
        return kExitSetupFailed;
    }
    // Blocks until the command ends; the signals in handled are dealt with only in there.
    const int status = runCommand(options.command, handled, commandMask);
    // The relay stops before the entries go, so no plug change runs against folders being removed;
    // FUSE stops last, after the node bound onto /dev is gone.
    relay.stop();
    device.removeAll();
    fuse.stop();
    if (options.verbose) {
        const auto c = core.counters();
        say("reports in " + std::to_string(c.inputReports) + ", out " +
            std::to_string(c.outputReports) + " (" + std::to_string(c.ignoredReports) +
            " ignored); bytes to the ESC " + std::to_string(c.bytesToEsc) + ", from it " +
            std::to_string(c.bytesFromEsc));
    }
    return status;
}

}  // namespace torvik::sim
