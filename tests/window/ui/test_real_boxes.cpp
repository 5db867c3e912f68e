// The panel's real message boxes (QtPrompter: QMessageBox on screen, no scripted stand-in)
// through the real window, session, link and the simulated ESC: each box of the update flow
// shows, stays on screen whatever the ESC does meanwhile (polls, a restart, a new
// identification), and goes only when it is answered, by a click on its button.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <span>

#include <gtest/gtest.h>

#include "firmware/model/embedded_catalogue.h"
#include "sim/demo_device.h"
#include "tests/support/firmware_images.h"
#include "tests/support/panel_rig.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using Clock = std::chrono::steady_clock;

// The modal box on screen, when it is the one titled `title`.
QMessageBox* boxOnScreen(const char* title) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->windowTitle() != QString::fromUtf8(title))
        return nullptr;
    return box;
}

void click(QMessageBox& box, QMessageBox::StandardButton button) {
    QAbstractButton* b = box.button(button);
    ASSERT_NE(b, nullptr);
    b->click();
}

std::function<void(sim::EscSimulator&)> esc(const sim::SimIdentity& id,
                                            const std::function<void(sim::EscSimulator&)>& more) {
    return [id, more](sim::EscSimulator& d) {
        d.setIdentity(id);
        if (const auto model = demo::demoModelOfDevice(id.modelCode))
            sim::loadDemoBlocks(d, *model);
        for (const uint16_t image : embeddedFirmwareIds()) {
            const std::span<const uint8_t> item = embeddedFirmware(image);
            ASSERT_TRUE(d.addKnownFirmware({item.begin(), item.end()})) << image;
        }
        if (more)
            more(d);
    };
}

struct Folder {
    QTemporaryDir temp;
};

// The rig on the panel's own prompter.
class RealBoxRig : public Folder, public PanelRig {
  public:
    explicit RealBoxRig(const std::function<void(sim::EscSimulator&)>& setUp)
        : PanelRig(setUp, {.allowStandInFirmware = true,
                           .backupFolder = temp.filePath(QStringLiteral("backups")).toStdString(),
                           .prompter = &real}) {
        dlg->session().firmware().setJournalFolder(
            temp.filePath(QStringLiteral("journal")).toStdString());
    }
    QtPrompter real;
};

// The box `title` shows within the guard time.
QPointer<QMessageBox> awaitBox(const char* title, const RealBoxRig& rig) {
    QPointer<QMessageBox> box;
    EXPECT_TRUE(pumpUntil([&] { return (box = boxOnScreen(title)) != nullptr; }))
        << rig.text() << "box owed: "
        << (rig.dlg->session().boxShown() ? int(rig.dlg->session().boxShown()->box) : -1)
        << ", modal: "
        << (QApplication::activeModalWidget()
                ? QApplication::activeModalWidget()->windowTitle().toStdString()
                : std::string("none"));
    return box;
}

// The notice stays while the ESC is polled and goes on OK; the write follows.
TEST(RealBoxes, UpdateNoticeStaysUntilAnswered) {
    RealBoxRig rig(esc({.modelCode = 'X', .versionNumber = 21, .featureLevel = 12}, {}));
    QPointer<QMessageBox> notice = awaitBox("UPDATE NOTICE", rig);
    ASSERT_TRUE(notice);
    pumpFor(std::chrono::milliseconds(1500));  // keep-alive polls meanwhile
    ASSERT_TRUE(notice && notice->isVisible());
    EXPECT_TRUE(rig.dlg->isVisible());
    EXPECT_EQ(rig.acceptedBlocks(), 0);
    click(*notice, QMessageBox::Ok);
    ASSERT_TRUE(pumpUntil([&] { return rig.updates() == 1; })) << rig.text();
    EXPECT_FALSE(boxOnScreen("UPDATE NOTICE"));
}

// After a single-stage update the ESC restarts 1.5 s after the last block; UPDATE COMPLETED is
// on screen before that, stays across the ESC's re-identification for 3 s more, and goes only
// on OK.
TEST(RealBoxes, UpdateCompletedStaysAcrossTheRestartUntilAnswered) {
    RealBoxRig rig(esc({.modelCode = 'X', .versionNumber = 21, .featureLevel = 12},
                       [](sim::EscSimulator& d) { d.faults().updateRestartDelayMs = 1500; }));
    QPointer<QMessageBox> notice = awaitBox("UPDATE NOTICE", rig);
    ASSERT_TRUE(notice);
    click(*notice, QMessageBox::Ok);
    QPointer<QMessageBox> completed = awaitBox("UPDATE COMPLETED", rig);
    ASSERT_TRUE(completed);
    ASSERT_TRUE(pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra Mini B3.1"; }))
        << rig.text();
    const auto until = Clock::now() + std::chrono::seconds(3);
    bool stayed = true;
    while (Clock::now() < until) {
        pumpFor(std::chrono::milliseconds(100));
        stayed = stayed && completed && boxOnScreen("UPDATE COMPLETED") == completed.data();
    }
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(rig.dlg->isVisible());
    // The check waits for the answer.
    EXPECT_FALSE(rig.historyHas("Firmware check:"));
    ASSERT_TRUE(completed);
    click(*completed, QMessageBox::Ok);
    ASSERT_TRUE(pumpUntil([&] { return !boxOnScreen("UPDATE COMPLETED"); }));
    ASSERT_TRUE(pumpUntil([&] { return rig.historyHas("Firmware check: the ESC reports B3.1"); }))
        << rig.text();
}

// A first stage cut off after 10 blocks leaves the GT in recovery mode: FIRMWARE UPDATE NOT
// FINISHED stays until answered; Yes writes the same image again.
TEST(RealBoxes, ResumeQuestionStaysUntilAnswered) {
    RealBoxRig rig(
        esc({.modelCode = 'Z', .versionNumber = 21, .featureLevel = 13}, [](sim::EscSimulator& d) {
            d.faults().restartAfterBlock = 10;
            d.faults().restartAs = sim::ComeBack::RecoveryMode;
        }));
    QPointer<QMessageBox> notice = awaitBox("UPDATE NOTICE", rig);
    ASSERT_TRUE(notice);
    click(*notice, QMessageBox::Ok);
    QPointer<QMessageBox> resume = awaitBox("FIRMWARE UPDATE NOT FINISHED", rig);
    ASSERT_TRUE(resume);
    pumpFor(std::chrono::milliseconds(1500));
    ASSERT_TRUE(resume && boxOnScreen("FIRMWARE UPDATE NOT FINISHED") == resume.data());
    click(*resume, QMessageBox::Yes);
    ASSERT_TRUE(pumpUntil([&] { return rig.updates() == 1; })) << rig.text();
}

// Closing while firmware is written asks with No as the default; the write goes on meanwhile.
TEST(RealBoxes, TheCloseQuestionDuringAWriteDefaultsToNo) {
    RealBoxRig rig(esc({.modelCode = 'X', .versionNumber = 21, .featureLevel = 12}, {}));
    QPointer<QMessageBox> notice = awaitBox("UPDATE NOTICE", rig);
    ASSERT_TRUE(notice);
    click(*notice, QMessageBox::Ok);
    ASSERT_TRUE(pumpUntil([&] { return rig.dlg->session().firmwareBeingWritten(); }));
    rig.dlg->close();
    QPointer<QMessageBox> question = awaitBox("FIRMWARE UPDATE RUNNING", rig);
    ASSERT_TRUE(question);
    EXPECT_EQ(static_cast<QAbstractButton*>(question->defaultButton()),
              question->button(QMessageBox::No));
    click(*question, QMessageBox::No);
    ASSERT_TRUE(pumpUntil([&] { return rig.updates() == 1; })) << rig.text();
    EXPECT_TRUE(rig.dlg->isVisible());
}

}  // namespace
}  // namespace torvik::test
