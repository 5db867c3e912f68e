#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "firmware/model/firmware_db.h"
#include "platform/clock.h"
#include "session/esc_session.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/link_test_access.h"
#include "tests/support/recording_sink.h"

namespace torvik::test {

// What the session showed, in order.
class RecordingView final : public SessionView {
  public:
    void setStatusLine(std::u16string_view text) override { statusLine = text; }
    void appendStatusLog(std::u16string_view text) override { log.emplace_back(text); }
    void clearStatusLog() override { log.clear(); }
    void postUiCommand(UiCommand code, intptr_t) override { commands.push_back(code); }
    void setDemoMenuEnabled(bool enabled) override { demoMenu = enabled; }
    void setDataLogMenuEnabled(bool enabled) override { dataLogMenu = enabled; }
    void destroyControls() override { ++destroyed; }
    void resetToOffline(bool) override { commands.push_back(UiCommand::ResetToOffline); }
    void hideFirmwareDialog() override {}
    void blackBoxRead(const DataBlock&, const DataBlock&) override { ++summaries; }
    void ask(SessionBox box, unsigned connection, std::u16string_view) override {
        boxes.emplace_back(box, connection);
    }
    void withdraw(SessionBox box, unsigned connection) override {
        withdrawn.emplace_back(box, connection);
    }
    void runLater(uint32_t ms, std::function<void()> then) override {
        (ms == 0 ? later : timers).push_back(std::move(then));
    }
    void stateChanged(ConnectionState state) override { states.push_back(state); }

    std::u16string statusLine;
    std::vector<std::u16string> log;
    std::vector<UiCommand> commands;
    std::vector<std::pair<SessionBox, unsigned>> boxes;
    std::vector<std::pair<SessionBox, unsigned>> withdrawn;
    std::deque<std::function<void()>> later;
    std::deque<std::function<void()>> timers;
    std::vector<ConnectionState> states;
    bool demoMenu = true;
    bool dataLogMenu = false;
    int destroyed = 0;
    int summaries = 0;
};

// The session on a manual clock without the link's worker or Qt: the test plays the link's
// events; the link's state is set idle so that every request claims it at once, and the request
// an input made is read back from the link.
class SessionHarness {
  public:
    SessionHarness() {
        adapter.unplug();
        session.firmware().allowStandInFirmware(true);
        session.firmware().setBackupFolder(backups);
        session.firmware().setJournalFolder(backups / "journal");
        in.linkState = Idle;
    }
    ~SessionHarness() { std::filesystem::remove_all(backups); }

    // Hands the session every event the link and the session posted, and its delayed work.
    void drain() {
        for (int round = 0; round < 100; ++round) {
            const std::vector<PostedEvent> all = sink.events();
            bool any = false;
            for (; delivered < all.size(); ++delivered) {
                any = true;
                session.onLinkEvent(all[delivered].wParam, all[delivered].lParam);
            }
            while (!view.later.empty()) {
                any = true;
                auto next = std::move(view.later.front());
                view.later.pop_front();
                next();
            }
            if (!any)
                return;
        }
    }
    void event(uint32_t code, intptr_t argument = 0) {
        // The worker resets the link before it reports the loss; the next handshake makes it
        // idle again.
        if (code == LinkLost)
            idle();
        session.onLinkEvent(code, argument);
        drain();
    }
    // The identity words of an identification answer.
    void identify(uint8_t model, uint8_t level, uint8_t version = 21) {
        auto& info = session.link().paramBlock.info;
        info[0] = static_cast<uint16_t>(model | DeviceIdentity::kValidMarker << 8);
        info[1] = static_cast<uint16_t>('V' | version << 8);
        info[2] = level;
        info[3] = 0xFFFF;
        event(IdentityReceived);
    }
    // The transfer the link runs, "read 0x83" or "write 0xA2"; empty when idle.
    [[nodiscard]] std::string transfer() const {
        char text[16] = {};
        const uint32_t state = in.linkState.load();
        const bool writing = state == Writing || (state == Idle && in.blocksLeft.load() != 0);
        if (state != Reading && !writing)
            return {};
        std::snprintf(text, sizeof text, "%s 0x%02X", state == Reading ? "read" : "write",
                      in.currentCode.load());
        return text;
    }
    [[nodiscard]] uint8_t runningCode() const { return in.currentCode.load(); }
    // The link ended its transfer (as its worker does before the event is posted).
    void idle() {
        in.linkState = Idle;
        in.blocksLeft = 0;
    }
    // Answers the box on screen, which must be `box`.
    void answer(SessionBox box, bool yes) {
        const std::optional<OwedBoxView> shown = session.boxShown();
        ASSERT_TRUE(shown.has_value());
        ASSERT_EQ(static_cast<int>(shown->box), static_cast<int>(box));
        session.answer(box, shown->connection, yes);
        drain();
    }
    [[nodiscard]] std::u16string lastLog() const {
        return view.log.empty() ? std::u16string() : view.log.back();
    }

    ManualClock clock;
    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter{esc, clock};
    RecordingSink sink;
    RecordingView view;
    EscSession session{adapter, clock, sink, view};
    LinkBaseTestAccess in{session.link()};
    std::filesystem::path backups =
        std::filesystem::temp_directory_path() /
        ("torvik-session-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    size_t delivered = 0;
};

}  // namespace torvik::test
