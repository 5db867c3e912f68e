#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/qt/prompter.h"
#include "platform/tcp/tcp_server.h"
#include "sim/esc_service.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/panel_fixture.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik::test {

// Records the link events and UI commands as the window receives them; `onLinkEvent` may look
// at the window as each event arrives.
class MessageSpy : public QObject {
  public:
    using Message = std::pair<uintptr_t, intptr_t>;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != PostedMessageEvent::eventType())
            return false;
        const auto* m = static_cast<PostedMessageEvent*>(event);
        if (m->message() == kLinkEventMessage) {
            linkEvents.emplace_back(m->wParam(), m->lParam());
            if (onLinkEvent)
                onLinkEvent(*static_cast<CTorvikPanelDlg*>(receiver), m->wParam(), m->lParam());
        } else {
            uiCommands.emplace_back(m->wParam(), m->lParam());
        }
        return false;
    }
    // lParams of every message `code` in `list`.
    static std::vector<intptr_t> args(const std::vector<Message>& list, uintptr_t code) {
        std::vector<intptr_t> out;
        for (const auto& [c, a] : list)
            if (c == code)
                out.push_back(a);
        return out;
    }
    [[nodiscard]] bool seen(uintptr_t code) const {
        return std::any_of(linkEvents.begin(), linkEvents.end(),
                           [code](const Message& m) { return m.first == code; });
    }
    [[nodiscard]] bool seen(uintptr_t code, intptr_t argument) const {
        return count(code, argument) > 0;
    }
    [[nodiscard]] int count(uintptr_t code, intptr_t argument) const {
        return static_cast<int>(
            std::count(linkEvents.begin(), linkEvents.end(), Message(code, argument)));
    }

    std::vector<Message> linkEvents;
    std::vector<Message> uiCommands;
    std::function<void(CTorvikPanelDlg&, uintptr_t, intptr_t)> onLinkEvent;
};

enum class Via { Usb, Tcp };

// The fake adapter, counting the attempts to open it (the window's and the worker's retries).
class CountingTransport final : public HidTransport {
  public:
    explicit CountingTransport(sim::FakeHidAdapter& inner) : inner_(inner) {}
    std::vector<std::string> presentInterfaces() override { return inner_.presentInterfaces(); }
    std::unique_ptr<HidConnection> open(const std::string& path) override {
        ++attempts;
        return inner_.open(path);
    }
    std::unique_ptr<HidMonitor> monitor() override { return inner_.monitor(); }
    std::string lastError() const override { return inner_.lastError(); }
    HidOpenFailure lastOpenFailure() const override { return inner_.lastOpenFailure(); }

    std::atomic<int> attempts{0};

  private:
    sim::FakeHidAdapter& inner_;
};

struct RigOptions {
    Via via = Via::Usb;
    // USB: plugged in at start; gone when the ESC restarts after an update (plug() brings it
    // back); repeating an unanswered announcement every announceMs.
    bool plugged = true;
    // USB: how opening the adapter fails from the start (the fake adapter's setFailOpen).
    HidOpenFailure openFailure = HidOpenFailure::None;
    bool unplugOnRestart = false;
    uint32_t announceMs = 200;
    // USB: one report per millisecond each way, as a full-speed adapter (a write takes a while).
    bool paced = false;
    // TCP: a restart of the ESC this long after the connection; pacing towards the panel.
    std::optional<uint32_t> tcpRestartMs{};
    size_t maxBytesPerMs = 0;
    bool allowStandInFirmware = false;
    // Backups go here instead of the user's data folder.
    std::optional<std::filesystem::path> backupFolder{};
    // Answers the window's boxes instead of the rig's scripted prompter.
    Prompter* prompter = nullptr;
    // Where the window looks for the udev rule, instead of the system's folders.
    std::vector<std::string> udevRuleFolders{};
};

// The real window on its session, the link worker and the simulated ESC, behind the fake USB
// adapter or the simulator's TCP service, on the steady clock (the requests' claims of the idle
// link must not be eaten up by a worker sleeping on a shared manual clock). `setUp` prepares the
// ESC before any thread touches it.
class PanelRig {
  public:
    using Lines = std::vector<std::string>;
    using Bytes = std::vector<uint8_t>;

    explicit PanelRig(const std::function<void(sim::EscSimulator&)>& setUp = {},
                      RigOptions options = {})
        : via_(options.via),
          adapter(esc, clock,
                  {.paced = options.paced,
                   .reannounceMs = options.announceMs,
                   .unplugOnRestart = options.unplugOnRestart}),
          service(esc) {
        if (setUp)
            setUp(esc);
        std::optional<TcpAdapter> tcp;
        adapter.setFailOpen(options.openFailure);
        if (via_ == Via::Tcp || !options.plugged)
            adapter.unplug();
        if (via_ == Via::Tcp) {
            service.setAnnounceInterval(std::chrono::milliseconds(options.announceMs));
            if (options.tcpRestartMs)
                service.setRestartAfter(std::chrono::milliseconds(*options.tcpRestartMs));
            service.setMaxBytesPerMs(options.maxBytesPerMs);
            listening = server.listen("127.0.0.1", 0);
            if (listening)
                serving = std::thread([this] { (void)server.run(service); });
            tcp = TcpAdapter{"127.0.0.1", server.port()};
        }
        dlg = std::make_unique<CTorvikPanelDlg>(
            transport, options.prompter ? *options.prompter : prompter, clock, 1.0f, nullptr, tcp);
        if (options.backupFolder)
            dlg->session().firmware().setBackupFolder(*options.backupFolder);
        if (!options.udevRuleFolders.empty())
            dlg->accessWatch().setUdevRuleFolders(options.udevRuleFolders);
        dlg->allowStandInFirmware(options.allowStandInFirmware);
        // A settings dialog (a comparison, a restore plan) is recorded and cancelled unless a
        // test answers it: its exec() would wait for a person.
        dlg->settingsFiles().setDialogRunner([this](QDialog& dialog) {
            settingsDialogs.push_back(dialog.windowTitle().toStdString());
            return int{QDialog::Rejected};
        });
        dlg->installEventFilter(&spy);
        dlg->show();
    }
    ~PanelRig() {
        dlg.reset();
        stopServer();
    }
    PanelRig(const PanelRig&) = delete;
    PanelRig& operator=(const PanelRig&) = delete;

    // Ends the TCP service's thread; the ESC may be read directly afterwards.
    sim::EscSimulator& stopServer() {
        if (serving.joinable()) {
            server.stop();
            serving.join();
        }
        return esc;
    }

    // ---- the ESC, through the USB adapter's lock (over TCP only after stopServer()) ----
    template <typename T>
    T device(const std::function<T(sim::EscSimulator&)>& read) {
        T value{};
        adapter.withDevice([&](sim::EscSimulator& d) { value = read(d); });
        return value;
    }
    void withDevice(const std::function<void(sim::EscSimulator&)>& fn) { adapter.withDevice(fn); }
    Bytes uploaded() {
        return device<Bytes>([](sim::EscSimulator& d) { return d.uploadedImage(); });
    }
    int updates() {
        return device<int>([](sim::EscSimulator& d) { return d.completedUpdates(); });
    }
    int acceptedBlocks() {
        return device<int>([](sim::EscSimulator& d) { return d.acceptedBlocks(); });
    }
    int readRequests(uint8_t code) {
        return device<int>([&](sim::EscSimulator& d) { return d.readRequests(code); });
    }
    Bytes block(uint8_t code) {
        return device<Bytes>([&](sim::EscSimulator& d) {
            const auto* b = d.block(code);
            return b ? *b : Bytes{};
        });
    }
    void setBlock(uint8_t code, const Bytes& data) {
        withDevice([&](sim::EscSimulator& d) { d.setBlock(code, data); });
    }
    Bytes lastWrite(uint8_t code) {
        return device<Bytes>([&](sim::EscSimulator& d) {
            const auto* b = d.lastWrite(code);
            return b ? *b : Bytes{};
        });
    }
    // The data of the next block of `code` the ESC accepts.
    Bytes awaitWrite(uint8_t code) {
        Bytes written;
        EXPECT_TRUE(pumpUntil([&] {
            written = lastWrite(code);
            return !written.empty();
        }));
        return written;
    }
    // Restarts the ESC now behind the USB adapter; over TCP the service restarts it at its set
    // time instead.
    void restartNow() {
        if (via_ == Via::Usb)
            withDevice([](sim::EscSimulator& d) { d.restart(); });
    }
    [[nodiscard]] int opens() const { return via_ == Via::Usb ? adapter.opens() : 1; }
    [[nodiscard]] PortBase& port() const {
        return via_ == Via::Usb ? static_cast<PortBase&>(dlg->link().usbPort)
                                : static_cast<PortBase&>(dlg->link().wifiPort);
    }

    // ---- the window ----
    [[nodiscard]] Lines log() const {
        Lines lines;
        for (const auto& line : dlg->statusOutputs().log())
            lines.push_back(QString::fromStdU16String(line).toStdString());
        return lines;
    }
    // Lines appended after the first `from`.
    [[nodiscard]] Lines logSince(size_t from) const {
        const Lines all = log();
        return from < all.size() ? Lines(all.begin() + static_cast<long>(from), all.end())
                                 : Lines{};
    }
    [[nodiscard]] size_t logCount(const std::string& line) const {
        const Lines lines = log();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    [[nodiscard]] bool logHas(const std::string& line) const { return logCount(line) > 0; }
    // Lines since the start, kept when an unplugged adapter clears the status log.
    [[nodiscard]] Lines history() const {
        Lines lines;
        for (const auto& entry : dlg->statusLog().history().entries())
            lines.push_back(QString::fromStdU16String(entry.text).toStdString());
        return lines;
    }
    // A line of the history that starts with `start`.
    [[nodiscard]] bool historyHas(const std::string& start) const {
        const Lines lines = history();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(start); });
    }
    [[nodiscard]] std::string statusLine() const {
        return QString::fromStdU16String(dlg->statusOutputs().statusLine()).toStdString();
    }
    [[nodiscard]] std::vector<std::string> boxTitles() const {
        std::vector<std::string> titles;
        for (const auto& q : prompter.questions())
            titles.push_back(q.title.toStdString());
        return titles;
    }
    // The status line, the log and the boxes asked, for a failure message.
    [[nodiscard]] std::string text() const {
        std::string all = "status line: " + statusLine() + "\n";
        for (const auto& line : log())
            all += line + "\n";
        for (const auto& q : prompter.questions())
            all += "box: " + q.title.toStdString() + ": " + q.text.toStdString() + "\n";
        for (const auto& title : settingsDialogs)
            all += "settings dialog: " + title + "\n";
        return all;
    }
    [[nodiscard]] QWidget* control(int id) const { return dlg->control(id); }
    void click(int id) const { static_cast<QAbstractButton*>(control(id))->click(); }
    [[nodiscard]] const ParamControl& row(const QString& name) const {
        for (size_t r = 0; r < dlg->pages().rowCount(); ++r)
            if (dlg->pages().row(r).label->text() == name)
                return dlg->pages().row(r);
        ADD_FAILURE() << name.toStdString();
        return dlg->pages().row(0);
    }

    // Identified `times` times (the log line counts them), and ready.
    void awaitIdentified(const std::string& line, size_t times = 1) {
        ASSERT_TRUE(pumpUntil([&] { return logCount(line) >= times; })) << text();
        ASSERT_TRUE(pumpUntil([&] { return dlg->session().deviceReady(); })) << text();
    }
    // ESC Setup has read both blocks (the `times`-th time) and the pages are shown.
    void setUpPages(size_t times = 1) {
        ASSERT_TRUE(pumpUntil([&] { return dlg->session().deviceReady(); })) << text();
        dlg->OnEscSetup();
        ASSERT_TRUE(pumpUntil([&] { return logCount("Getting AttribTable... Done.") >= times; }))
            << text();
        PanelFixture::pump();
    }

    SteadyClock& clock = SteadyClock::instance();

  private:
    Via via_;

  public:
    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter;
    CountingTransport transport{adapter};
    sim::EscService service;
    TcpServer server;
    bool listening = false;
    std::thread serving;
    ScriptedPrompter prompter;
    MessageSpy spy;
    // The window titles of the settings dialogs the default runner cancelled.
    std::vector<std::string> settingsDialogs;
    std::unique_ptr<CTorvikPanelDlg> dlg;
};

}  // namespace torvik::test
