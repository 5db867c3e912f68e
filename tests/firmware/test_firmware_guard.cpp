// The check before every firmware write, and which ESC a pending second stage belongs to.
#include <gtest/gtest.h>

#include <optional>
#include <span>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_guard.h"
#include "firmware/model/firmware_selection.h"
#include "link/torvik_link_core.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"

namespace torvik {
namespace {

constexpr uint8_t kRecovery = 0xFE;
constexpr uint8_t kCordex = 0xB1;
constexpr uint8_t kRecovering = 0xF0;
const std::string kUsbA = "usb:/sys/devices/usb1/1-2/hidraw0";
const std::string kUsbB = "usb:/sys/devices/usb1/1-3/hidraw1";

DeviceIdentity esc(uint8_t model, uint8_t level) {
    return DeviceIdentity{model, 0xA8, 'V', 21, level, 0, 0xFF, 0xFF};
}

constexpr unsigned kConnection = 7;

// The user's answer for `image` to `device`, given on kConnection.
FirmwareConsent given(const DataBlock& image, const DeviceIdentity& device,
                      const std::string& adapter) {
    FirmwareConsent consent;
    consent.source = ConsentSource::UpdateDialog;
    consent.connection = kConnection;
    consent.image = ConsentImage::of(image);
    consent.escModel = device.modelCode;
    consent.adapter = adapter;
    return consent;
}

// Image blocks as the link loads them: embedded items, and containers of any model code.
class Images {
  public:
    DataBlock embedded(uint16_t id) {
        const std::span<const uint8_t> bytes = embeddedFirmware(id);
        DataBlock block;
        EXPECT_GT(link_.loadImage(nullptr, bytes.size(), block, bytes.data()), 0u) << id;
        return block;
    }
    DataBlock forModel(uint8_t model) {
        std::vector<uint8_t> container = {0x04, 0x00, 0x09, 0x00, model, 0xA8, 'A',
                                          10,   1,    1,    2,    3,     4};
        DataBlock block;
        EXPECT_GT(link_.loadImage(container, block), 0u);
        return block;
    }

  private:
    ManualClock clock_;
    sim::EscSimulator device_;
    sim::FakeHidAdapter adapter_{device_, clock_};
    TorvikLinkCore link_{adapter_, clock_};
};

TEST(FirmwareGuard, EachImageGoesOnlyWhereItsRuleSendsIt) {
    using Kind = FirmwareRule::Kind;
    Images images;
    const EmbeddedWrite wroteMini{164, 'X', 'X', kUsbA};
    struct Case {
        const char* what;
        DataBlock image;
        FirmwareRule rule;
        DeviceIdentity device;
        std::string adapter;
        bool allowed;
    };
    const Case cases[] = {
        // Embedded images: exactly the selection's row for the device and the flag.
        {"GT stage one", images.embedded(128), {Kind::EmbeddedRow}, esc('Z', 13), kUsbA, true},
        {"GT single image", images.embedded(137), {Kind::EmbeddedRow}, esc('Z', 12), kUsbA, true},
        {"GT single image at 13",
         images.embedded(137),
         {Kind::EmbeddedRow},
         esc('Z', 13),
         kUsbA,
         false},
        {"GT stage two",
         images.embedded(166),
         {Kind::EmbeddedRow, true},
         esc('Z', 17),
         kUsbA,
         true},
        {"stage one again for stage two",
         images.embedded(128),
         {Kind::EmbeddedRow, true},
         esc('Z', 17),
         kUsbA,
         false},
        {"Mini image for a Mini 'Y'",
         images.embedded(164),
         {Kind::EmbeddedRow},
         esc('Y', 12),
         kUsbA,
         true},
        {"GT image for a Mini",
         images.embedded(137),
         {Kind::EmbeddedRow},
         esc('X', 12),
         kUsbA,
         false},
        {"recovery loader, stage one",
         images.embedded(182),
         {Kind::EmbeddedRow},
         esc(kRecovery, 20),
         kUsbA,
         true},
        {"recovery loader, stage two",
         images.embedded(166),
         {Kind::EmbeddedRow, true},
         esc(kRecovery, 20),
         kUsbA,
         true},
        {"recovery loader, a Mini image",
         images.embedded(164),
         {Kind::EmbeddedRow},
         esc(kRecovery, 20),
         kUsbA,
         false},
        {"link adapter", images.embedded(182), {Kind::EmbeddedRow}, esc(kCordex, 20), kUsbA, false},
        {"nothing loaded", DataBlock{}, {Kind::EmbeddedRow}, esc('Z', 13), kUsbA, false},
        // Files and downloads: the device's model code, any for the recovery loader.
        {"file of the model", images.forModel('Z'), {Kind::DeviceModel}, esc('Z', 20), kUsbA, true},
        {"file of another model",
         images.forModel('Z'),
         {Kind::DeviceModel},
         esc('X', 20),
         kUsbA,
         false},
        {"file naming no model",
         images.forModel(0),
         {Kind::DeviceModel},
         esc('Z', 20),
         kUsbA,
         false},
        {"file for the recovery loader",
         images.forModel('j'),
         {Kind::DeviceModel},
         esc(kRecovery, 20),
         kUsbA,
         true},
        {"adapter firmware for the adapter",
         images.forModel(kCordex),
         {Kind::DeviceModel},
         esc(kCordex, 20),
         kUsbA,
         true},
        // The 0x88 rewrite: the image written before, to the ESC that took it, same adapter.
        {"rewrite",
         images.embedded(164),
         {Kind::Rewrite, false, &wroteMini},
         esc('X', 11),
         kUsbA,
         true},
        {"rewrite through another adapter",
         images.embedded(164),
         {Kind::Rewrite, false, &wroteMini},
         esc('X', 11),
         kUsbB,
         false},
        {"rewrite to another ESC",
         images.embedded(164),
         {Kind::Rewrite, false, &wroteMini},
         esc('Z', 11),
         kUsbA,
         false},
        {"rewrite of a stale image",
         images.embedded(137),
         {Kind::Rewrite, false, &wroteMini},
         esc('X', 11),
         kUsbA,
         false},
        {"rewrite with nothing written",
         images.embedded(164),
         {Kind::Rewrite},
         esc('X', 11),
         kUsbA,
         false},
    };
    for (const Case& c : cases) {
        // Each under an answer given for this very image and ESC, on this connection.
        const FirmwareConsent consent = given(c.image, c.device, c.adapter);
        const std::string why =
            firmwareWriteRefusal(c.image, c.rule, {c.device, c.adapter, kConnection}, &consent);
        EXPECT_EQ(why.empty(), c.allowed) << c.what << ": " << why;
    }
}

// No image goes out without an answer given on the connection it goes out on, for that ESC and
// that very image; another model's image needs an order given for this write.
TEST(FirmwareGuard, EveryWriteNeedsAnAnswerForThisConnectionEscAndImage) {
    using Kind = FirmwareRule::Kind;
    Images images;
    const DataBlock gtFile = images.forModel('Z');
    const DataBlock otherGtFile = [&] {
        DataBlock block = images.forModel('Z');
        block.data.back() ^= 1;
        return block;
    }();
    const DataBlock miniFile = images.forModel('X');
    const DeviceIdentity gt = esc('Z', 20);
    const FirmwareConsent answered = given(gtFile, gt, kUsbA);
    struct Case {
        const char* what;
        std::optional<FirmwareConsent> consent;
        const DataBlock& image;
        DeviceIdentity device;
        std::string adapter;
        unsigned connection;
        FirmwareRule rule;
        bool allowed;
    };
    const auto with = [&](auto change) {
        FirmwareConsent c = answered;
        change(c);
        return std::optional<FirmwareConsent>(c);
    };
    const Case cases[] = {
        {"answered here", answered, gtFile, gt, kUsbA, kConnection, {}, true},
        {"no answer", std::nullopt, gtFile, gt, kUsbA, kConnection, {}, false},
        {"answered on the connection before",
         answered,
         gtFile,
         gt,
         kUsbA,
         kConnection + 1,
         {},
         false},
        {"another ESC on the same adapter",
         answered,
         gtFile,
         esc('[', 20),
         kUsbA,
         kConnection,
         {},
         false},
        {"the ESC through another adapter", answered, gtFile, gt, kUsbB, kConnection, {}, false},
        {"a changed image", answered, otherGtFile, gt, kUsbA, kConnection, {}, false},
        {"an embedded item named, a file loaded",
         with([](FirmwareConsent& c) { c.image = ConsentImage::embedded(137); }),
         gtFile,
         gt,
         kUsbA,
         kConnection,
         {},
         false},
        {"another model's image, forced without an order",
         given(miniFile, gt, kUsbA),
         miniFile,
         gt,
         kUsbA,
         kConnection,
         {Kind::Forced},
         false},
        {"another model's image, ordered now",
         with([&](FirmwareConsent& c) {
             c = given(miniFile, gt, kUsbA);
             c.otherModel = true;
         }),
         miniFile,
         gt,
         kUsbA,
         kConnection,
         {Kind::Forced},
         true},
    };
    for (const Case& c : cases) {
        const std::string why =
            firmwareWriteRefusal(c.image, c.rule, {c.device, c.adapter, c.connection},
                                 c.consent ? &*c.consent : nullptr);
        EXPECT_EQ(why.empty(), c.allowed) << c.what << ": " << why;
    }
}

TEST(FirmwareGuard, APendingSecondStageBelongsToTheEscThatTookTheFirst) {
    const PendingSecondStage gt = pendingAfter({128, 'Z', 'Z', kUsbA}, 13);
    ASSERT_EQ(gt.secondImageId, 166);
    // A Mini 'Y' takes the 'X' image 181 first and becomes an 'X'.
    const PendingSecondStage mini = pendingAfter({181, 'Y', 'X', kUsbA}, 13);
    ASSERT_EQ(mini.secondImageId, 180);
    struct Case {
        const char* what;
        const PendingSecondStage& pending;
        DeviceIdentity device;
        std::string adapter;
        bool continues;
    };
    const Case cases[] = {
        {"the GT after its first stage", gt, esc('Z', 17), kUsbA, true},
        {"the GT through another adapter", gt, esc('Z', 17), kUsbB, false},
        {"a Mini instead", gt, esc('X', 17), kUsbA, false},
        {"a GT of the final firmware", gt, esc('[', 17), kUsbA, false},
        {"the recovery loader", gt, esc(kRecovery, 20), kUsbA, true},
        {"recovering GT", gt, esc('Z', kRecovering), kUsbA, true},
        {"recovering Mini", gt, esc('X', kRecovering), kUsbA, false},
        {"the Mini as an 'X'", mini, esc('X', 17), kUsbA, true},
        {"the Mini whose first stage did not take", mini, esc('Y', 13), kUsbA, true},
        {"a recovery loader whose row is a GT image", mini, esc(kRecovery, 20), kUsbA, false},
        {"an XL instead", mini, esc('j', 17), kUsbA, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(continuesSecondStage(c.pending, c.device, c.adapter), c.continues) << c.what;
}

}  // namespace
}  // namespace torvik
