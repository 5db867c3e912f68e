#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/qt/prompter.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik::test {

// The real window with no adapter plugged in, on a manual clock (the link's 500 ms waits pass
// at once), with scripted message boxes.
class PanelFixture {
  public:
    explicit PanelFixture(float scale = 1.0f) {
        adapter.unplug();
        dlg = std::make_unique<CTorvikPanelDlg>(adapter, prompter, clock, scale);
        dlg->show();
        pump();
    }

    // Delivers posted events until the queue stays empty (handlers post further events).
    static void pump() {
        for (int i = 0; i < 40; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    void demo(int menuId) {
        dlg->menuItem(menuId)->trigger();
        pump();
    }

    [[nodiscard]] QWidget* control(int id) const { return dlg->control(id); }
    [[nodiscard]] QComboBox* profiles() const {
        return static_cast<QComboBox*>(control(panel_id::kProfileList));
    }
    [[nodiscard]] std::vector<std::string> tabTitles() const {
        std::vector<std::string> titles;
        const QTabBar& bar = dlg->pages().tabs().tabBar();
        for (int i = 0; i < bar.count(); ++i)
            titles.push_back(bar.tabText(i).toStdString());
        return titles;
    }
    void selectTab(int index) {
        dlg->pages().tabs().tabBar().setCurrentIndex(index);
        pump();
    }
    // Row index of the first row named `name`; fails the test when there is none.
    [[nodiscard]] size_t rowNamed(const std::string& name) const {
        auto& pages = dlg->pages();
        for (size_t r = 0; r < pages.rowCount(); ++r) {
            if (pages.row(r).label->text().toStdString() == name)
                return r;
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    [[nodiscard]] const ParamControl& row(const std::string& name) const {
        return dlg->pages().row(rowNamed(name));
    }
    // Names of the rows shown, top to bottom.
    [[nodiscard]] std::vector<std::string> shownRows() const {
        std::vector<std::pair<int, std::string>> shown;
        auto& pages = dlg->pages();
        for (size_t r = 0; r < pages.rowCount(); ++r) {
            const ParamControl& row = pages.row(r);
            if (row.label->isVisibleTo(dlg.get()))
                shown.emplace_back(row.label->y(), row.label->text().toStdString());
        }
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> names;
        for (auto& s : shown)
            names.push_back(s.second);
        return names;
    }
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        for (const auto& line : dlg->statusOutputs().log())
            lines.push_back(QString::fromStdU16String(line).toStdString());
        return lines;
    }
    // Moves a slider as the user does: the position change is a scroll notification.
    void moveSlider(const std::string& name, int position) {
        row(name).slider->setValue(position);
        pump();
    }

    ManualClock clock;
    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter{esc, clock};
    ScriptedPrompter prompter;
    std::unique_ptr<CTorvikPanelDlg> dlg;
};

// Delivers events until `done` holds; the guard (real time) only stops a hang.
template <typename Pred>
bool pumpUntil(Pred done, std::chrono::milliseconds guardTime = std::chrono::seconds(30)) {
    const auto guard = std::chrono::steady_clock::now() + guardTime;
    while (!done()) {
        if (std::chrono::steady_clock::now() > guard)
            return false;
        PanelFixture::pump();
        // Waits for the next event, at most 1 ms, instead of spinning: the link worker and the
        // tests that run beside this one keep the CPU meanwhile.
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return true;
}

// Delivers events for a stretch of real time.
inline void pumpFor(std::chrono::milliseconds time) {
    (void)pumpUntil([] { return false; }, time);
}

// Changes the session's firmware database as a new fetch would replace it.
template <class Change>
void changeFirmwareDb(CTorvikPanelDlg& dlg, Change change) {
    FirmwareDb db = dlg.session().firmwareDb();
    change(db);
    dlg.session().setFirmwareDb(std::move(db));
}

inline DeviceIdentity identityOf(uint8_t model, uint8_t letter, uint8_t number, uint8_t level,
                                 uint8_t subLetter = 0xFF, uint8_t subNumber = 0xFF) {
    return DeviceIdentity{model, 0xA8, letter, number, level, 0, subLetter, subNumber};
}

// paramBlock.info as the link stores an identification answer.
inline void prepareIdentity(CTorvikPanelDlg& dlg, const DeviceIdentity& id) {
    auto& info = dlg.link().paramBlock.info;
    info[0] = static_cast<uint16_t>(id.modelCode | id.identityMarker << 8);
    info[1] = static_cast<uint16_t>(id.versionLetter | id.versionNumber << 8);
    info[2] = static_cast<uint16_t>(id.featureLevel | id.reserved << 8);
    info[3] = static_cast<uint16_t>(id.subVersionLetter | id.subVersionNumber << 8);
}

// The window identifies `id` as the link reports it.
inline void identify(PanelFixture& f, const DeviceIdentity& id) {
    prepareIdentity(*f.dlg, id);
    (void)f.dlg->OnLinkEvent(IdentityReceived, 0);
    PanelFixture::pump();
}

}  // namespace torvik::test
