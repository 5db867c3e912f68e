// The firmware update dialog through the real window, link and USBDevice against the simulated
// ESC behind the fake USB adapter, with the firmware database on a local HTTPS server.
//
// Real time, as in test_panel_device: the link worker runs on the steady clock.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "firmware/model/flash_journal.h"
#include "sim/demo_device.h"
#include "tests/support/firmware_images.h"
#include "tests/support/https_test_server.h"
#include "tests/support/panel_fixture.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using testing::makeContainer;
using Lines = std::vector<std::string>;

// Copies the bytes one for one into a string, with no text conversion, because serve() and the
// served files take strings.
std::string bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// The image part of a container with a 9-byte header: what the ESC receives.
std::vector<uint8_t> payload(const std::vector<uint8_t>& container) {
    // Drops the first 9 bytes, so a container of 9 + N bytes gives its last N bytes; a container
    // shorter than 9 bytes must not be passed.
    return {container.begin() + 9, container.end()};
}

// The last entry of every choice list; items() compares it text for text.
const QString kLocalItem = QStringLiteral("Update by local file...");
// Compared character for character with the info label, including the space before each line
// break.
const QString kNotAvailable = QStringLiteral(
    "The auto firmware update is not available. \n\nThe Torvik Panel needs the internet "
    "connection to connect to Torvik Firmware Database. \n\nPlease select \"Update by local "
    "file\" to update firmware.");
// The text of the confirmation the dialog asks before a database or local write.
const QString kNotice = QStringLiteral(
    "WARNING:\nFlashing the firmware in your Torvik ESC will reset all settings to default and "
    "require recalibration.");

// Small images keep the uploads short.
const std::vector<uint8_t> kGt31 = makeContainer(1028, 9, 3 * 1028, -1, 'Z', 31);
const std::vector<uint8_t> kGt32 = makeContainer(1028, 9, 2 * 1028, -1, 'Z', 32);
// Carries 'X' where the Zentra GT images carry 'Z', so the Zentra GT ESCs here reject it as
// another model's image.
const std::vector<uint8_t> kMini = makeContainer(1028, 9, 2 * 1028, -1, 'X', 31);

// One HTTPS server for the whole suite; each test serves its own folder.
class FirmwareDialog : public ::testing::Test {
  protected:
    // Built once for the suite in this order: the certificate first, because the server is given
    // it. The www folder is created through a placeholder file so the server has a folder to serve
    // before any test writes to it.
    static void SetUpTestSuite() {
        dir = new testing::TempDir;
        cert = testing::makeCertificate(*dir, "server");
        dir->write("www/.keep", "");
        server = new testing::HttpsTestServer(dir->file("www"), cert);
    }
    // The server is deleted before the folder it serves.
    static void TearDownTestSuite() {
        delete server;
        delete dir;
    }
    // Each test serves its files under a folder named after the test, so one test's unserve() or
    // replaced file never reaches another test on the shared server.
    void SetUp() override {
        ASSERT_FALSE(cert.pem.empty());
        ASSERT_NE(server->port(), 0);
        folder = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // gt30.fwu is served with the A3.1 image, so a write from the A3.0 row gives
        // payload(kGt31).
        serve("gt31.fwu", bytes(kGt31));
        serve("gt30.fwu", bytes(kGt31));
        serve("mini.fwu", bytes(kMini));
        serve("gt32.fwu", bytes(kGt32));
        // The C++ escape puts a backslash and an n into the file; the test expects "Faster
        // start\\n  more grip" to be shown as "Faster start", a line break, then "more grip", with
        // the two spaces gone.
        serve("db.csv",
              "Name,Version,Release Date,Release Notes,URL\r\n"
              "Zentra GT,A3.1,2024-05-01,Faster start\\n  more grip," +
                  url("gt31.fwu") +
                  "\r\n"
                  "Zentra GT,A3.0,2023-01-01,Old," +
                  url("gt30.fwu") +
                  "\r\n"
                  "Zentra Mini,B3.1,2024-02-02,Mini notes," +
                  url("mini.fwu") +
                  "\r\n"
                  "Zentra GT,A3.2,2024-06-01,Beta," +
                  url("gt32.fwu") + "\r\n");
    }
    void serve(const std::string& name, const std::string& content) {
        dir->write("www/" + folder + "/" + name, content);
    }
    // Later requests for the name then find no file, and the server answers 404.
    void unserve(const std::string& name) {
        std::filesystem::remove(dir->file("www/" + folder + "/" + name));
    }
    [[nodiscard]] std::string url(const std::string& name) const {
        return server->url(folder + "/" + name);
    }
    // The client trusts the suite's certificate through extraCaFiles; each call builds a new
    // client paired with this test's db.csv URL.
    FirmwareDbSource database() {
        HttpOptions options;
        options.extraCaFiles = {cert.pem};
        return {std::make_unique<CurlHttpClient>(options), url("db.csv")};
    }

    // The window with the device set up; returns once the device is identified.
    void start(sim::SimIdentity identity, FirmwareDbSource source) {
        // The identity and the settings are set before the window exists, so its first
        // identification sees them.
        esc.setIdentity(identity);
        // Its settings, backed up before a firmware write.
        if (const auto model = demo::demoModelOfDevice(identity.modelCode))
            sim::loadDemoBlocks(esc, *model);
        dlg = std::make_unique<CTorvikPanelDlg>(adapter, prompter, clock, 1.0f, nullptr,
                                                std::nullopt, std::move(source));
        dlg->show();
        // Returns only once Firmware Update is enabled and the window reports the requested model;
        // on a timeout the log is printed.
        ASSERT_TRUE(pumpUntil([&] {
            return dlg->control(kFirmwareUpdate)->isEnabled() &&
                   dlg->identity().modelCode == identity.modelCode;
        })) << text();
        // One more pump lets the events that identification queued run before the test acts.
        PanelFixture::pump();
    }
    // Resetting an empty pointer does nothing, so a test may call TearDown itself and the fixture
    // calls it again at the end.
    void TearDown() override { dlg.reset(); }

    // Valid only while dlg exists.
    CFirmwareUpdDialog& fw() { return dlg->firmwareUi().dialog(); }
    [[nodiscard]] QStringList items() {
        QStringList list;
        for (int i = 0; i < fw().choices()->count(); ++i)
            list << fw().choices()->itemText(i);
        return list;
    }
    // Waits for the dialog's web requests to end.
    void settle() {
        PanelFixture::pump();
        EXPECT_TRUE(pumpUntil([&] { return !fw().waiting(); })) << text();
        PanelFixture::pump();
    }
    void open() {
        static_cast<QPushButton*>(dlg->control(kFirmwareUpdate))->click();
        settle();
    }
    // Chooses an item as the user does in the list.
    void choose(int index) {
        // A programmatic setCurrentIndex does not emit activated, which Qt emits only for a user's
        // choice, so the signal is sent by hand.
        fw().choices()->setCurrentIndex(index);
        Q_EMIT fw().choices()->activated(index);
        settle();
    }
    void update() {
        fw().updateButton()->click();
        settle();
    }
    [[nodiscard]] QString info() { return fw().info()->text(); }
    // Each log line is UTF-16; going through QString gives UTF-8 text for comparisons.
    [[nodiscard]] Lines log() const {
        Lines lines;
        for (const auto& line : dlg->statusOutputs().log())
            lines.push_back(QString::fromStdU16String(line).toStdString());
        return lines;
    }
    // Matches whole lines only, not parts of lines.
    [[nodiscard]] bool logHas(const std::string& line) const {
        const Lines l = log();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    [[nodiscard]] std::string text() const {
        std::string all;
        for (const auto& line : log())
            all += line + "\n";
        return all;
    }
    std::vector<uint8_t> uploaded() {
        std::vector<uint8_t> image;
        adapter.withDevice([&](sim::EscSimulator& d) { image = d.uploadedImage(); });
        return image;
    }
    // Waits for the end of a firmware write and gives the bytes the ESC received.
    std::vector<uint8_t> awaitUpload() {
        // If the completion line never appears, the expectation fails and whatever bytes the ESC
        // holds are still returned.
        EXPECT_TRUE(pumpUntil([&] { return logHas("Updating Firmware Completed."); })) << text();
        return uploaded();
    }

    static testing::TempDir* dir;
    static testing::Certificate cert;
    static testing::HttpsTestServer* server;
    std::string folder;
    // The clock is the process-wide steady clock, so the link worker runs in real time.
    SteadyClock& clock = SteadyClock::instance();
    sim::EscSimulator esc;
    // Declared after esc because it is built from it; dlg is declared last, so it is destroyed
    // before the adapter and the ESC it uses.
    sim::FakeHidAdapter adapter{esc, clock};
    ScriptedPrompter prompter;
    std::unique_ptr<CTorvikPanelDlg> dlg;
};
testing::TempDir* FirmwareDialog::dir = nullptr;
testing::Certificate FirmwareDialog::cert;
testing::HttpsTestServer* FirmwareDialog::server = nullptr;

constexpr sim::SimIdentity kGtAt17{.modelCode = 'Z', .featureLevel = 17};

TEST_F(FirmwareDialog, ListsTheModelsReachableRowsAndWritesTheChosenImage) {
    start(kGtAt17, database());
    // Five rows from a db.csv with four data lines; the row numbers below count the header line as
    // row 0.
    ASSERT_EQ(dlg->session().firmwareDb().count(), 5);
    // The probe at open() now gets 404 for A3.0, so that row drops out of the list.
    unserve("gt30.fwu");  // probed at start-up, gone by now: 404
    open();
    ASSERT_TRUE(fw().isVisible());
    EXPECT_EQ(fw().windowTitle(), QStringLiteral("Firmware Update"));
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Zentra GT Version A3.1"),
                                    QStringLiteral("Zentra GT Version A3.2"), kLocalItem}));
    EXPECT_EQ(fw().databaseItemCount(), 2);
    // A3.1 sits in row 1 and A3.2 in row 4; the Mini row (3) is left out as another model's.
    EXPECT_EQ(fw().rowOfItem()[0], 1);
    EXPECT_EQ(fw().rowOfItem()[1], 4);
    EXPECT_EQ(fw().choices()->currentIndex(), 0);
    EXPECT_EQ(info(), QStringLiteral(
                          "Release Date: 2024-05-01\n\nRelease Notes:\nFaster start\nmore grip"));
    EXPECT_TRUE(fw().updateButton()->isEnabled());
    EXPECT_TRUE(fw().updateButton()->isDefault());
    // No file dialog opens unless the local item is chosen.
    EXPECT_TRUE(prompter.fileRequests().empty());

    choose(1);
    EXPECT_EQ(info(), QStringLiteral("Release Date: 2024-06-01\n\nRelease Notes:\nBeta"));
    // Cancel in the confirmation keeps the dialog and its selection.
    update();
    // No answer is queued, so this first question is not taken as OK.
    ASSERT_EQ(prompter.questions().size(), 1u);
    EXPECT_EQ(prompter.questions()[0].title, QStringLiteral("UPDATE NOTICE"));
    EXPECT_EQ(prompter.questions()[0].text, kNotice);
    EXPECT_EQ(prompter.questions()[0].buttons, Prompter::Buttons::OkCancel);
    EXPECT_EQ(prompter.questions()[0].icon, Prompter::Icon::Information);
    EXPECT_TRUE(fw().isVisible());
    EXPECT_EQ(fw().choices()->currentIndex(), 1);
    EXPECT_TRUE(uploaded().empty());

    // Enabled here so the check below shows that the write itself disables it.
    dlg->menuItem(kMenuDataLog)->setEnabled(true);
    prompter.answerNext(Prompter::Answer::Ok);
    update();
    EXPECT_FALSE(fw().isVisible());
    // The write starts once the settings are backed up.
    ASSERT_TRUE(pumpUntil([&] { return !dlg->control(kFirmwareUpdate)->isEnabled(); })) << text();
    EXPECT_FALSE(dlg->control(kFirmwareUpdate)->isEnabled());
    EXPECT_FALSE(dlg->control(kEscSetup)->isEnabled());
    EXPECT_FALSE(dlg->menuItem(kMenuDataLog)->isEnabled());
    EXPECT_EQ(static_cast<QProgressBar*>(dlg->control(kProgress))->maximum(), 1);
    // The A3.2 image chosen above is written, not the first item's.
    EXPECT_EQ(awaitUpload(), payload(kGt32));
}

// A database image the ESC takes: once it is back, what it runs is checked against the image.
TEST_F(FirmwareDialog, DatabaseImageIsCheckedOnceTheEscIsBack) {
    // The simulated ESC accepts this image as firmware it knows, so it restarts into it after the
    // upload.
    ASSERT_TRUE(esc.addKnownFirmware(kGt32));
    start(kGtAt17, database());
    open();
    choose(static_cast<int>(items().indexOf(QStringLiteral("Zentra GT Version A3.2"))));
    prompter.answerNext(Prompter::Answer::Ok);
    update();
    ASSERT_TRUE(pumpUntil([&] {
        return logHas("Firmware check: the ESC reports V3.2, as written.");
    })) << text();
    EXPECT_EQ(uploaded(), payload(kGt32));
    const auto folder = FlashJournal::defaultFolder();
    ASSERT_TRUE(folder);
    // The journal is expected to hold just this write, with the source, the URL and the hash of
    // the whole container, header included.
    FlashJournal journal(*folder, "test");
    std::string error;
    const std::vector<FlashEntry> entries = journal.entries(error);
    ASSERT_EQ(entries.size(), 1u) << error;
    EXPECT_EQ(entries[0].image.source, ImageSource::Database);
    EXPECT_EQ(entries[0].image.origin, url("gt32.fwu"));
    EXPECT_EQ(entries[0].image.sha256, sha256Hex(kGt32));
    EXPECT_EQ(entries[0].state, FlashState::Checked);
}

TEST_F(FirmwareDialog, RecoveryDeviceIsOfferedEveryReachableRow) {
    // Model 0xFE is given every reachable row, whatever model the row names; only the unserved
    // Mini row drops out.
    start({.modelCode = 0xFE, .featureLevel = 17}, database());
    unserve("mini.fwu");
    open();
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Zentra GT Version A3.1"),
                                    QStringLiteral("Zentra GT Version A3.0"),
                                    QStringLiteral("Zentra GT Version A3.2"), kLocalItem}));
    // Not a recovery level and not the Cordex adapter: the confirmation is asked.
    prompter.answerNext(Prompter::Answer::Ok);
    update();
    EXPECT_EQ(prompter.questions().size(), 1u);
    // No item is chosen, so the first one, A3.1, is written.
    EXPECT_EQ(awaitUpload(), payload(kGt31));
}

TEST_F(FirmwareDialog, RecoveryLevelAndCordexAreUpdatedWithoutTheNotice) {
    {
        // A Zentra GT in recovery mode (version 2.1: no update notice at identification).
        start({.modelCode = 'Z', .featureLevel = 0xF8}, database());
        open();
        // A3.1, A3.0 and A3.2: the Zentra GT rows, without the Mini row.
        ASSERT_EQ(fw().databaseItemCount(), 3);
        update();
        EXPECT_TRUE(prompter.questions().empty());
        EXPECT_EQ(awaitUpload(), payload(kGt31));
    }
    // The window is destroyed so that start() can build a new one. The recorded upload is cleared
    // so the next awaitUpload() sees only the Cordex image.
    TearDown();
    esc.clearUploadedImage();
    {
        // The Cordex adapter: nothing in the database, a local file of its own model.
        const std::vector<uint8_t> cordex = makeContainer(1028, 9, 2 * 1028, -1, 0xB1, 21);
        serve("cordex.fwu", bytes(cordex));
        start({.modelCode = 0xB1, .featureLevel = 17}, database());
        open();
        ASSERT_EQ(items(), QStringList{kLocalItem});
        // Queued before choose(), because choosing the local item opens the file dialog at once.
        prompter.answerNextFile(QString::fromStdString(dir->file("www/" + folder + "/cordex.fwu")));
        choose(0);
        ASSERT_TRUE(fw().updateButton()->isEnabled()) << info().toStdString();
        update();
        EXPECT_TRUE(prompter.questions().empty());
        EXPECT_EQ(awaitUpload(), payload(cordex));
    }
}

// Against a server that never answers, the dialog says what it waits for while the window keeps
// running its events; Cancel ends the probes and the download at once, uploads nothing and leaves
// the window as it was.
TEST_F(FirmwareDialog, CancelEndsTheWaitForASilentServerAtOnce) {
    start(kGtAt17, database());
    // Accepts connections and never answers them.
    testing::SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    const std::u16string silentUrl =
        u"https://127.0.0.1:" + QString::number(silent.port()).toStdU16String() + u"/x.fwu";
    std::vector<std::u16string> urls;
    // Every row's URL is replaced by the silent one; std::exchange keeps the originals in urls, in
    // row order, so they can be put back.
    changeFirmwareDb(*dlg, [&](FirmwareDb& db) {
        for (FirmwareDbEntry& row : db.rows)
            urls.push_back(std::exchange(row.imageUrl, silentUrl));
    });
    auto* progress = static_cast<QProgressBar*>(dlg->control(kProgress));
    // Saved so windowAsBefore() can compare the bar with its state before the update.
    const bool barShown = progress->isVisible();
    const auto windowAsBefore = [&] {
        EXPECT_EQ(progress->isVisible(), barShown);
        EXPECT_TRUE(dlg->control(kFirmwareUpdate)->isEnabled());
        EXPECT_TRUE(dlg->control(kEscSetup)->isEnabled());
        EXPECT_EQ(progress->value(), progress->minimum());
        EXPECT_TRUE(uploaded().empty());
        EXPECT_FALSE(logHas("Updating Firmware Completed.")) << text();
    };
    // A zero-delay timer owned by the window fires only when its event loop runs, so it shows the
    // wait is not blocking the window.
    const auto windowRunsItsEvents = [&] {
        bool ran = false;
        QTimer::singleShot(0, dlg.get(), [&] { ran = true; });
        EXPECT_TRUE(pumpUntil([&] { return ran; }));
    };

    // Clicked directly, not through open(), whose settle() would wait for probes that never end.
    static_cast<QPushButton*>(dlg->control(kFirmwareUpdate))->click();
    windowRunsItsEvents();
    ASSERT_TRUE(fw().isVisible());
    EXPECT_TRUE(fw().waiting());
    EXPECT_EQ(info(), QStringLiteral("Checking the firmware database..."));
    EXPECT_FALSE(fw().updateButton()->isEnabled());
    fw().cancelButton()->click();
    EXPECT_FALSE(fw().isVisible());
    EXPECT_FALSE(fw().waiting());
    windowAsBefore();

    // The rows answer again; the download of the chosen image does not.
    changeFirmwareDb(*dlg, [&](FirmwareDb& db) {
        for (size_t i = 0; i < urls.size(); ++i)
            db.rows[i].imageUrl = urls[i];
    });
    open();
    ASSERT_EQ(fw().databaseItemCount(), 3);
    ASSERT_TRUE(fw().updateButton()->isEnabled()) << info().toStdString();
    const QString shown = info();
    // Only the first item's row goes silent, after its probe has passed, so the list stays
    // complete and the download hangs.
    changeFirmwareDb(*dlg,
                     [&](FirmwareDb& db) { db.rows[fw().rowOfItem()[0]].imageUrl = silentUrl; });
    // Saved to show that Cancel brings the bar back to its earlier range.
    const int range = progress->maximum();
    prompter.answerNext(Prompter::Answer::Ok);
    fw().updateButton()->click();
    windowRunsItsEvents();
    ASSERT_TRUE(fw().downloading());
    EXPECT_TRUE(fw().isVisible());
    EXPECT_EQ(info(), shown);
    EXPECT_FALSE(fw().updateButton()->isEnabled());
    EXPECT_FALSE(fw().choices()->isEnabled());
    EXPECT_TRUE(progress->isVisible());  // the download's progress
    fw().cancelButton()->click();
    EXPECT_FALSE(fw().isVisible());
    EXPECT_FALSE(fw().downloading());
    EXPECT_EQ(progress->maximum(), range);
    PanelFixture::pump();
    windowAsBefore();

    // The dialog works as before afterwards.
    changeFirmwareDb(*dlg, [&](FirmwareDb& db) {
        // The first item's original URL is found by its row number in urls.
        db.rows[fw().rowOfItem()[0]].imageUrl = urls[fw().rowOfItem()[0]];
    });
    open();
    EXPECT_TRUE(fw().choices()->isEnabled());
    EXPECT_EQ(info(), shown);
    prompter.answerNext(Prompter::Answer::Ok);
    update();
    EXPECT_EQ(awaitUpload(), payload(kGt31));
}

TEST_F(FirmwareDialog, WithoutDatabaseOnlyTheLocalFileIsOffered) {
    // The database server accepts the connection and never answers.
    testing::SilentListener silent;
    HttpOptions options;
    options.extraCaFiles = {cert.pem};
    // The database URL points at the silent listener, so loading the database at start-up ends
    // without rows.
    start(kGtAt17, {std::make_unique<CurlHttpClient>(options),
                    "https://127.0.0.1:" + std::to_string(silent.port()) + "/db.csv"});
    EXPECT_EQ(dlg->session().firmwareDb().count(), 0);
    // Why, logged before the window showed, is in the Status Log window's history.
    const auto& history = dlg->statusLog().history().entries();
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const StatusHistory::Entry& e) {
        return e.text.starts_with(u"firmware database not available: ");
    })) << text();

    // Serves the content as a file and returns its local path, which the queued file answer uses.
    const auto file = [&](const std::string& name, const std::vector<uint8_t>& content) {
        serve(name, bytes(content));
        return QString::fromStdString(dir->file("www/" + folder + "/" + name));
    };
    // A file with the GT's model; the "V3.0" in the expected info comes from this image.
    const QString matching = file("gt.fwu", makeContainer(1028, 9, 2 * 1028, -1, 'Z', 30));
    const QString other = file("mini.fwu", kMini);
    const QString junk = file("junk.fwu", {1, 2, 3});

    open();
    EXPECT_EQ(items(), QStringList{kLocalItem});
    EXPECT_EQ(fw().choices()->currentIndex(), 0);
    EXPECT_EQ(info(), kNotAvailable);
    EXPECT_FALSE(fw().updateButton()->isEnabled());
    EXPECT_TRUE(prompter.fileRequests().empty());  // the file dialog waits to be chosen

    // Each choice of the local item opens the file dialog.
    struct Step {
        QString answer;  // empty: cancelled
        QString info;
        bool updateEnabled;
    };
    const QString selected = QStringLiteral("\nLocal file selected: Version: V3.0");
    const QString mismatch = QStringLiteral(
        "You have selected a mismatched firmware. \n\nPlease select a matching firmware file or "
        "contact Torvik Racing for assistance.");
    // With no file queued, the file dialog counts as cancelled. A cancel with no earlier file
    // leaves "Please select a file."; a mismatched or unreadable file drops the earlier one.
    const Step steps[] = {
        {{}, QStringLiteral("\nPlease select a file."), false},
        {matching, selected, true},
        {{}, selected, true},  // a cancelled second choice keeps the first file
        {other, mismatch, false},
        {junk, QStringLiteral("\nPlease select a file."), false},
        {matching, selected, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answer.toStdString());
        // Each pass must add exactly one file request, so every choice of the local item opens the
        // dialog again.
        const size_t opened = prompter.fileRequests().size();
        if (!s.answer.isEmpty())
            prompter.answerNextFile(s.answer);
        choose(0);
        ASSERT_EQ(prompter.fileRequests().size(), opened + 1);
        EXPECT_EQ(prompter.fileRequests().back().filter,
                  QStringLiteral("Torvik Racing Upgrade Files (*.fwu)"));
        EXPECT_EQ(prompter.fileRequests().back().defaultSuffix, QStringLiteral("fwu"));
        EXPECT_EQ(info(), s.info);
        EXPECT_EQ(fw().updateButton()->isEnabled(), s.updateEnabled);
    }

    // Reopening discards the file chosen before.
    fw().cancelButton()->click();
    EXPECT_FALSE(fw().isVisible());
    open();
    // After reopening, the local image holds no data, so Update stays disabled until a new file is
    // chosen.
    EXPECT_TRUE(dlg->session().firmware().image(ImageSource::LocalFile).data.empty());
    EXPECT_FALSE(fw().updateButton()->isEnabled());

    prompter.answerNextFile(matching);
    choose(0);
    prompter.answerNext(Prompter::Answer::Ok);
    update();
    EXPECT_EQ(awaitUpload(), payload(makeContainer(1028, 9, 2 * 1028, -1, 'Z', 30)));
}

TEST_F(FirmwareDialog, DownloadsThatCannotBeWrittenStartNothing) {
    start(kGtAt17, database());
    struct Case {
        std::string content;
        std::string log;
    };
    // Each replacement fails another check: another model, a file cut short at 1500 bytes, and an
    // image too large for the ESC.
    const Case cases[] = {
        {bytes(kMini),
         "Firmware download: the image is for another ESC model; nothing was "
         "written to the ESC."},
        {bytes(kGt32).substr(0, 1500),
         "Firmware download: the file is not a firmware image; "
         "nothing was written to the ESC."},
        {bytes(makeContainer(1028, 9, 255 * 1028, -1, 'Z')),
         "Firmware download: the image is larger than 262144 bytes; nothing was written to the "
         "ESC."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        open();
        // All three GT rows are listed here, and the third item is the A3.2 row, which is row 4.
        ASSERT_EQ(fw().rowOfItem()[2], 4);
        choose(2);
        // The server now sends something else for the probed row.
        serve("gt32.fwu", c.content);
        prompter.answerNext(Prompter::Answer::Ok);
        update();
        EXPECT_FALSE(fw().isVisible());
        ASSERT_TRUE(pumpUntil([&] { return logHas(c.log); })) << text();
        PanelFixture::pump();
        EXPECT_TRUE(dlg->control(kFirmwareUpdate)->isEnabled());
        EXPECT_TRUE(dlg->control(kEscSetup)->isEnabled());
        // Nothing from the rejected download is kept as the database image.
        EXPECT_TRUE(dlg->session().firmware().image(ImageSource::Database).data.empty());
        // Restored so the next case starts from a probe that passes.
        serve("gt32.fwu", bytes(kGt32));
    }
    // No case wrote anything to the ESC.
    EXPECT_TRUE(uploaded().empty());
}

// The dialog goes with the link, and so does a download it waited for: the ESC that comes back
// gets nothing.
TEST_F(FirmwareDialog, LinkLossHidesTheDialogAndEndsItsDownload) {
    start(kGtAt17, database());
    open();
    ASSERT_TRUE(fw().isVisible());
    testing::SilentListener silent;
    changeFirmwareDb(*dlg, [&](FirmwareDb& db) {
        db.rows[fw().rowOfItem()[0]].imageUrl =
            u"https://127.0.0.1:" + QString::number(silent.port()).toStdU16String() + u"/x.fwu";
    });
    prompter.answerNext(Prompter::Answer::Ok);
    fw().updateButton()->click();
    // A single pump, not settle(), so the download is still running when the adapter goes.
    PanelFixture::pump();
    ASSERT_TRUE(fw().downloading());
    adapter.unplug();
    EXPECT_TRUE(pumpUntil([&] { return !fw().isVisible(); })) << text();
    EXPECT_FALSE(fw().downloading());
    EXPECT_FALSE(fw().waiting());
    // The ESC comes back and is identified, and the dialog's list can be used again; the test
    // expects nothing from the ended download to be written.
    adapter.plug();
    ASSERT_TRUE(pumpUntil([&] { return dlg->control(kFirmwareUpdate)->isEnabled(); })) << text();
    PanelFixture::pump();
    EXPECT_TRUE(uploaded().empty());
    EXPECT_TRUE(fw().choices()->isEnabled());
}

}  // namespace
}  // namespace torvik::test
