// A present adapter that may not be opened: the kind of failure through USBDevice, the once per
// plug-in gate, the udev rule lookup and the notice built from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "diagnose/access_notice.h"
#include "link/usb_device.h"
#include "sim/fake_hid_adapter.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using sim::FakeHidAdapter;
using Action = AccessNoticeGate::Action;

struct UsbFixture {
    UsbFixture() : adapter(device, clock), port(adapter) {}
    ManualClock clock{1000};
    sim::EscSimulator device;
    FakeHidAdapter adapter;
    USBDevice port;
};

// Folders standing in for udev's rule folders, removed afterwards.
struct RuleFolders {
    RuleFolders() {
        root = fs::temp_directory_path() / ("torvik-rules-" + std::to_string(getpid()));
        for (const char* name : {"etc", "run", "usr"}) {
            fs::create_directories(root / name);
            folders.push_back((root / name).string());
        }
    }
    ~RuleFolders() { fs::remove_all(root); }
    fs::path rule(size_t folder) const { return fs::path(folders[folder]) / kUdevRuleFileName; }
    void write(size_t folder, const std::string& text) const {
        std::ofstream(rule(folder)) << text;
    }

    fs::path root;
    std::vector<std::string> folders;
};

TEST(AccessDenied, UsbDeviceTellsWhyTheAdapterDidNotOpen) {
    const struct {
        HidOpenFailure injected;
        HidOpenFailure reported;
    } cases[] = {
        {HidOpenFailure::AccessDenied, HidOpenFailure::AccessDenied},
        {HidOpenFailure::Busy, HidOpenFailure::Busy},
        {HidOpenFailure::Gone, HidOpenFailure::Gone},
        {HidOpenFailure::Other, HidOpenFailure::Other},
    };
    for (const auto& c : cases) {
        UsbFixture f;
        f.adapter.setFailOpen(c.injected);
        EXPECT_FALSE(f.port.open());
        EXPECT_EQ(f.port.lastOpenFailure(), c.reported) << static_cast<int>(c.injected);
        f.adapter.setFailOpen(HidOpenFailure::None);
        ASSERT_TRUE(f.port.open());
        EXPECT_EQ(f.port.lastOpenFailure(), HidOpenFailure::None);
    }

    UsbFixture f;
    f.adapter.unplug();
    EXPECT_FALSE(f.port.open());
    EXPECT_EQ(f.port.lastOpenFailure(), HidOpenFailure::NotFound);

    // The denied adapter decides even when another adapter interface listed after it fails too.
    UsbFixture two;
    two.adapter.addInterface({.path = "/sys/devices/x/0003:10C4:FCA7.0002/hidraw/hidraw1",
                              .attributes = {USBDevice::kVendorId, USBDevice::kProductId},
                              .descriptor = {},
                              .descriptorReadable = false});
    two.adapter.setFailOpen(HidOpenFailure::AccessDenied);
    EXPECT_FALSE(two.port.open());
    EXPECT_EQ(two.port.lastOpenFailure(), HidOpenFailure::AccessDenied);
}

// The window feeds every open result and every arrival and removal; the notice comes once per
// plug-in however often the worker retries.
TEST(AccessDenied, GateShowsOneNoticePerPlugIn) {
    UsbFixture f;
    AccessNoticeGate gate;
    auto attempt = [&] {
        (void)f.port.open();
        return gate.onOpenResult(f.port.lastOpenFailure());
    };

    f.adapter.setFailOpen(HidOpenFailure::AccessDenied);
    EXPECT_EQ(attempt(), Action::Show);
    for (int retry = 0; retry < 5; ++retry)
        EXPECT_EQ(attempt(), Action::Nothing);
    EXPECT_TRUE(gate.showing());

    // Access granted (rule reloaded): the retry connects and the notice goes.
    f.adapter.setFailOpen(HidOpenFailure::None);
    EXPECT_EQ(attempt(), Action::Hide);
    EXPECT_FALSE(gate.showing());
    f.port.close();
    f.port.state = Closed;
    f.adapter.setFailOpen(HidOpenFailure::AccessDenied);
    EXPECT_EQ(attempt(), Action::Nothing);

    // Removal, arrival and another denial: a new notice.
    f.adapter.unplug();
    gate.onRemoval();
    EXPECT_EQ(attempt(), Action::Nothing);  // not found
    f.adapter.plug();
    gate.onArrival();
    EXPECT_EQ(attempt(), Action::Show);
    EXPECT_EQ(attempt(), Action::Nothing);

    // An arrival without a removal seen first counts as a new plug-in too.
    gate.onArrival();
    EXPECT_EQ(attempt(), Action::Show);
}

TEST(AccessDenied, OtherFailuresGiveNoNotice) {
    for (const auto kind : {HidOpenFailure::NotFound, HidOpenFailure::Gone, HidOpenFailure::Busy,
                            HidOpenFailure::Other}) {
        AccessNoticeGate gate;
        for (int retry = 0; retry < 3; ++retry)
            EXPECT_EQ(gate.onOpenResult(kind), Action::Nothing) << static_cast<int>(kind);
        EXPECT_FALSE(gate.showing());
        // They do not use up the plug-in's notice either.
        EXPECT_EQ(gate.onOpenResult(HidOpenFailure::AccessDenied), Action::Show);
    }
}

TEST(AccessDenied, RuleLookupFollowsUdevPrecedence) {
    {
        RuleFolders r;
        const auto status = findUdevRule(r.folders);
        EXPECT_EQ(status.state, UdevRuleState::Missing);
        EXPECT_EQ(status.searched, r.folders);
    }
    {
        RuleFolders r;
        r.write(2, "SUBSYSTEM==\"hidraw\", TAG+=\"uaccess\"\n");
        const auto status = findUdevRule(r.folders);
        EXPECT_EQ(status.state, UdevRuleState::Installed);
        EXPECT_EQ(status.path, r.rule(2).string());
    }
    {
        // A link to /dev/null in an earlier folder hides the packaged rule.
        RuleFolders r;
        r.write(2, "SUBSYSTEM==\"hidraw\", TAG+=\"uaccess\"\n");
        fs::create_symlink("/dev/null", r.rule(0));
        const auto status = findUdevRule(r.folders);
        EXPECT_EQ(status.state, UdevRuleState::Masked);
        EXPECT_EQ(status.path, r.rule(0).string());
    }
    {
        // So does an empty file; a folder that does not exist is passed over.
        RuleFolders r;
        r.write(2, "SUBSYSTEM==\"hidraw\", TAG+=\"uaccess\"\n");
        r.write(1, "");
        auto folders = r.folders;
        folders.insert(folders.begin(), (r.root / "missing").string());
        EXPECT_EQ(findUdevRule(folders).state, UdevRuleState::Masked);
    }
}

TEST(AccessDenied, NoticeSaysWhatIsWrongAndWhatToDo) {
    UdevRuleStatus missing;
    missing.searched = {"/etc/udev/rules.d", "/usr/lib/udev/rules.d"};
    const UdevRuleStatus installed{
        UdevRuleState::Installed, "/usr/lib/udev/rules.d/70-torvik-adapter.rules", {}};
    const UdevRuleStatus masked{
        UdevRuleState::Masked, "/etc/udev/rules.d/70-torvik-adapter.rules", {}};
    const struct {
        UdevRuleStatus rule;
        std::string fact;  // in the notice and the log line
    } cases[] = {
        {missing, "not installed"},
        {installed, "/usr/lib/udev/rules.d/70-torvik-adapter.rules"},
        {masked, "/etc/udev/rules.d/70-torvik-adapter.rules"},
    };
    for (const auto& c : cases) {
        const AccessNotice notice = accessDeniedNotice(c.rule, "/dev/hidraw3");
        SCOPED_TRACE(notice.text);
        EXPECT_FALSE(notice.title.empty());
        for (const std::string& text : {notice.text, notice.logLine}) {
            EXPECT_NE(text.find("/dev/hidraw3"), std::string::npos);
            EXPECT_NE(text.find(c.fact), std::string::npos);
            EXPECT_NE(text.find("sudo udevadm control --reload-rules"), std::string::npos);
            EXPECT_NE(text.find("sudo udevadm trigger --subsystem-match=hidraw"),
                      std::string::npos);
        }
        EXPECT_NE(notice.text.find("log out"), std::string::npos);
        EXPECT_NE(notice.logLine.find("access denied"), std::string::npos);
        EXPECT_EQ(notice.logLine.find('\n'), std::string::npos);
    }
    // Where it was looked for, when it was not found.
    EXPECT_NE(accessDeniedNotice(missing).text.find("/etc/udev/rules.d, /usr/lib/udev/rules.d"),
              std::string::npos);
}

}  // namespace
}  // namespace torvik
