// Random sequences against the session, its link and the simulated ESC, without threads: the
// link's worker runs pass by pass on the manual clock behind the fake USB adapter. Each seeded
// sequence picks an ESC and throws restarts (at any read, write or block), link losses, updates
// that take or not, slow links and late or missing answers at the session, and after every step
// checks that no firmware block goes out without an answer given on its connection, that no
// answer is used for two writes (one 0x81 and at most one 0x88 after it), that no question outlives
// its connection and no job its link; at its end the session must come to rest.
//
//   test_session_random [--sequences N] [--seed S]   (N sequences from seed S; gtest flags too)
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"
#include "platform/utf8_text.h"
#include "session/esc_session.h"
#include "sim/demo_device.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/firmware_images.h"
#include "tests/support/link_test_access.h"

namespace torvik::test {
namespace {

// The count and first seed of a run; the command line may change them.
unsigned gSequences = 200;
unsigned gFirstSeed = 1;

// Keeps the posted events in order; the driver hands them to the session.
class QueueSink final : public EventSink {
  public:
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        events_.push_back({message, wParam, lParam});
    }
    std::optional<PostedEvent> take() {
        std::lock_guard lock(mutex_);
        if (events_.empty())
            return std::nullopt;
        PostedEvent e = events_.front();
        events_.pop_front();
        return e;
    }

  private:
    std::mutex mutex_;
    std::deque<PostedEvent> events_;
};

// What the window would do with the session's view: one box on screen at a time, posted UI
// commands (the offline reset's end and the restore offer are acted on), delayed work by the
// manual clock.
class DriverView final : public SessionView {
  public:
    explicit DriverView(Clock& clock) : clock_(clock) {}

    void setStatusLine(std::u16string_view) override {}
    void appendStatusLog(std::u16string_view text) override { log.emplace_back(text); }
    void clearStatusLog() override {}
    void postUiCommand(UiCommand code, intptr_t) override { commands.push_back(code); }
    void setDemoMenuEnabled(bool) override {}
    void setDataLogMenuEnabled(bool) override {}
    void destroyControls() override {}
    void resetToOffline(bool) override {}
    void hideFirmwareDialog() override {}
    void blackBoxRead(const DataBlock&, const DataBlock&) override {}
    void ask(SessionBox box, unsigned connection, std::u16string_view) override {
        if (shown)
            violations.push_back("a second box was asked while one was on screen");
        shown = OwedBoxView{box, connection};
        ++asked;
    }
    void withdraw(SessionBox box, unsigned connection) override {
        if (!shown || shown->box != box || shown->connection != connection)
            violations.push_back("a box not on screen was withdrawn");
        shown.reset();
    }
    void runLater(uint32_t ms, std::function<void()> then) override {
        if (ms == 0)
            later.push_back(std::move(then));
        else
            timers.push_back({clock_.now() + ms, std::move(then)});
    }
    void stateChanged(ConnectionState) override {}

    Clock& clock_;
    std::optional<OwedBoxView> shown;
    int asked = 0;
    std::vector<std::u16string> log;
    std::vector<UiCommand> commands;
    std::deque<std::function<void()>> later;
    std::vector<std::pair<uint32_t, std::function<void()>>> timers;
    std::vector<std::string> violations;
};

// Backups and the journal (which syncs every block it records) in memory where the machine has
// such a folder.
std::filesystem::path scratchFolder() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

struct EscChoice {
    uint8_t model;
    uint8_t level;
    uint8_t version;
};

// ESCs across the update paths: single and two stages, 0x88, recovering, recovery mode, current.
constexpr EscChoice kEscs[] = {
    {'X', 11, 21}, {'X', 12, 21},   {'X', 13, 21},   {'Z', 12, 21}, {'Z', 13, 21},
    {'Z', 17, 21}, {'Z', 0xF0, 21}, {'Z', 0xF8, 16}, {'j', 13, 21}, {'Y', 12, 21},
};

// One random sequence: the world it runs in and what it checks.
class Sequence {
  public:
    explicit Sequence(unsigned seed)
        : rng_(seed),
          folder_(scratchFolder() /
                  ("torvik-random-" + std::to_string(::getpid()) + "-" + std::to_string(seed))),
          adapter_(esc_, clock_, adapterOptions()),
          view_(clock_),
          session_(adapter_, clock_, sink_, view_),
          in_(session_.link()) {
        const EscChoice choice = kEscs[pick(std::size(kEscs))];
        esc_.setIdentity({.modelCode = choice.model,
                          .versionNumber = choice.version,
                          .featureLevel = choice.level});
        if (const auto model = demo::demoModelOfDevice(choice.model); model && chance(4, 5))
            sim::loadDemoBlocks(esc_, *model);
        for (const uint16_t id : embeddedFirmwareIds()) {
            const std::span<const uint8_t> item = embeddedFirmware(id);
            (void)esc_.addKnownFirmware({item.begin(), item.end()});
        }
        // How this ESC takes an update: as it should, not at all, without a restart, or with the
        // old firmware answering for a while before the restart.
        adapter_.withDevice([this](sim::EscSimulator& d) {
            switch (pick(4)) {
                case 0:
                    d.faults().updateDoesNotTake = true;
                    break;
                case 1:
                    d.faults().updateWithoutRestart = true;
                    break;
                case 2:
                    d.faults().updateRestartDelayMs = chance(1, 2) ? 400 : 2000;
                    break;
                default:
                    break;
            }
        });
        file_ = testing::makeContainer(1028, 9, 3 * 1028, -1, choice.model, 40);
        (void)esc_.addKnownFirmware(file_);
        // The stage-one images by what an answer names of them (a resumed write names its bytes).
        for (const uint16_t id : embeddedFirmwareIds()) {
            if (!isStageOneImage(id))
                continue;
            DataBlock stageOne;
            if (LoadEmbeddedImage(session_.link(), id, stageOne))
                stageOne_.insert(ConsentImage::of(stageOne).payloadSha256);
        }
        session_.firmware().allowStandInFirmware(true);
        session_.firmware().setBackupFolder(folder_ / "backups");
        session_.firmware().setJournalFolder(folder_ / "journal");
        session_.link().resetLink();
        session_.link().setReportIdentity(true);
        (void)session_.adapterArrived(sim::FakeHidAdapter::kAdapterPath);
        in_.workerStart();
    }
    ~Sequence() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // Runs `steps` random steps, then lets the session come to rest. Empty when every check held.
    std::string run(int steps) {
        for (int i = 0; i < steps && violations_.empty(); ++i) {
            step();
            check();
        }
        if (violations_.empty())
            settle();
        for (const std::string& v : view_.violations)
            violations_.push_back(v);
        std::string all;
        for (const std::string& v : violations_)
            all += v + "\n";
        if (!all.empty()) {
            all += "steps: " + trace_ + "\nstatus log:\n";
            const size_t from = view_.log.size() > 20 ? view_.log.size() - 20 : 0;
            for (size_t i = from; i < view_.log.size(); ++i)
                all += "  " + utf16ToUtf8(view_.log[i]) + "\n";
            all += "link state " + std::to_string(in_.linkState.load()) + ", transfer code " +
                   std::to_string(in_.currentCode.load()) + "\n";
        }
        return all;
    }

  private:
    sim::FakeHidAdapter::Options adapterOptions() {
        sim::FakeHidAdapter::Options o;
        o.paced = chance(1, 4);  // a slow link
        // An unanswered announcement repeated soon or late. (One repeated faster than the link's
        // 120 ms of quiet after an announcement reads as data: such an ESC is not simulated.)
        const uint32_t reannounce[] = {130, 200, 1000};
        o.reannounceMs = reannounce[pick(3)];
        return o;
    }
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool chance(unsigned in, unsigned of) {
        return std::uniform_int_distribution<unsigned>(1, of)(rng_) <= in;
    }
    void note(const std::string& what) { trace_ += what + " "; }

    void step() {
        switch (pick(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
                runLink(20 + static_cast<int>(pick(800)));
                return;
            case 7:
            case 8:
            case 9:
            case 10:
            case 11:
                answerBox();
                return;
            case 12:
            case 13:
                fault();
                return;
            case 14:
                chooseFile();
                return;
            case 15:
                note("setup");
                session_.escSetup();
                return;
            case 16: {
                note("save");
                const std::vector<uint8_t> block = session_.link().paramBlock.data;
                if (!block.empty())
                    (void)session_.writeSettings(block, CmdWriteParamsExt);
                return;
            }
            case 17:
                note("blackbox");
                session_.readBlackBox();
                return;
            case 18:
                plugging();
                return;
            default:
                runLink(2000);
                return;
        }
    }

    void answerBox() {
        if (!view_.shown)
            return;
        const OwedBoxView box = *view_.shown;
        const bool yes = chance(2, 3);
        note("answer" + std::to_string(static_cast<int>(box.box)) + (yes ? "y" : "n") + "@" +
             std::to_string(box.connection) + "/" + std::to_string(session_.connection()));
        view_.shown.reset();
        if (yes && box.connection == session_.connection()) {
            if (box.box == SessionBox::UpdateNotice)
                ++grants_[{ConsentSource::UpdateNotice, box.connection}];
            if (box.box == SessionBox::ResumeFlash)
                ++grants_[{ConsentSource::ResumeAnswer, box.connection}];
        }
        session_.answer(box.box, box.connection, yes);
        deliver();
    }

    void fault() {
        switch (pick(8)) {
            case 0:
                note("restart");
                adapter_.withDevice([](sim::EscSimulator& d) { d.restart(); });
                break;
            case 1: {
                const uint8_t codes[] = {CmdReadParamsExt, CmdReadAttribTable, CmdWriteFirmware,
                                         CmdWriteFirmwareAlt, CmdWriteParamsExt};
                const uint8_t code = codes[pick(std::size(codes))];
                note("restart-on-" + std::to_string(code));
                adapter_.withDevice(
                    [code](sim::EscSimulator& d) { d.faults().restartOnCode = code; });
                break;
            }
            case 2: {
                const int block = 1 + static_cast<int>(pick(30));
                const auto as = static_cast<sim::ComeBack>(pick(3));
                note("cut-after-" + std::to_string(block));
                adapter_.withDevice([&](sim::EscSimulator& d) {
                    d.faults().restartAfterBlock = block;
                    d.faults().restartAs = as;
                });
                break;
            }
            case 3:
                note("not-take");
                adapter_.withDevice(
                    [](sim::EscSimulator& d) { d.faults().updateDoesNotTake = true; });
                break;
            case 4:
                note("no-restart");
                adapter_.withDevice(
                    [](sim::EscSimulator& d) { d.faults().updateWithoutRestart = true; });
                break;
            case 5: {
                const uint32_t delays[] = {300, 1500, 4000};
                const uint32_t delay = delays[pick(3)];
                note("late-restart-" + std::to_string(delay));
                adapter_.withDevice(
                    [delay](sim::EscSimulator& d) { d.faults().updateRestartDelayMs = delay; });
                break;
            }
            case 6:
                note("silent-reads");
                adapter_.withDevice([](sim::EscSimulator& d) {
                    d.faults().noAnswerCodes = {CmdReadParamsExt, CmdReadParams};
                });
                break;
            default:
                note("faults-off");
                clearFaults();
                break;
        }
    }

    void clearFaults() {
        adapter_.withDevice([](sim::EscSimulator& d) {
            const bool pendingUpdate = d.restartPending();
            d.faults() = sim::SimFaults{};
            if (pendingUpdate)
                d.faults().updateRestartDelayMs = 1;
        });
    }

    void plugging() {
        if (adapter_.connected() || plugged_) {
            note("unplug");
            adapter_.unplug();
            plugged_ = false;
            session_.adapterRemoved(sim::FakeHidAdapter::kAdapterPath);
        } else {
            note("plug");
            adapter_.plug();
            plugged_ = true;
            (void)session_.adapterArrived(sim::FakeHidAdapter::kAdapterPath);
        }
        deliver();
    }

    void chooseFile() {
        // Chosen on this connection, or (late) on the one before.
        const unsigned chosenOn = session_.connection() - (chance(1, 4) ? 1u : 0u);
        TorvikLinkCore& link = session_.link();
        if (link.loadImage(file_, session_.firmware().image(ImageSource::LocalFile)) == 0)
            return;
        note("file@" + std::to_string(chosenOn));
        session_.firmware().imageLoaded(ImageSource::LocalFile, (folder_ / "upgrade.fwu").string(),
                                        file_);
        ++grants_[{ConsentSource::UpdateDialog, chosenOn}];
        session_.firmware().writeFirmwareFile(chosenOn);
        deliver();
    }

    void runLink(int passes) {
        for (int i = 0; i < passes && violations_.empty(); ++i) {
            // A closed port's pass waits for a wake-up in real time: there is nothing to wait for.
            session_.link().wakeWorker();
            in_.workerPass();
            deliver();
        }
    }

    // Hands the session every posted event and its delayed work that is due.
    void deliver() {
        for (int round = 0; round < 1000; ++round) {
            bool any = false;
            while (const std::optional<PostedEvent> e = sink_.take()) {
                any = true;
                if (e->message == kLinkEventMessage)
                    linkEvent(e->wParam, e->lParam);
            }
            for (; commandsSeen_ < view_.commands.size(); ++commandsSeen_) {
                any = true;
                if (view_.commands[commandsSeen_] == UiCommand::OfferRestore)
                    (void)session_.firmware().takeRestoreOffer();
            }
            while (!view_.later.empty()) {
                any = true;
                auto next = std::move(view_.later.front());
                view_.later.pop_front();
                next();
            }
            const uint32_t now = clock_.now();
            for (size_t i = 0; i < view_.timers.size();) {
                if (static_cast<int32_t>(now - view_.timers[i].first) >= 0) {
                    any = true;
                    auto next = std::move(view_.timers[i].second);
                    view_.timers.erase(view_.timers.begin() + static_cast<long>(i));
                    next();
                } else {
                    ++i;
                }
            }
            if (!any)
                return;
        }
    }

    void linkEvent(uintptr_t code, intptr_t argument) {
        const bool firmware = argument == CmdWriteFirmware || argument == CmdWriteFirmwareAlt;
        if (code == WriteBlockStarted && firmware)
            firmwareBlock(static_cast<uint8_t>(argument));
        session_.onLinkEvent(code, argument);
        if ((code == WriteDone || code == WriteFailed) && firmware)
            runEnded(static_cast<uint8_t>(argument), code == WriteDone);
        if (code == LinkLost || code == 0) {
            runEnded(0, false);
            if (!session_.jobs().idle())
                violations_.push_back("a job outlived its link");
        }
    }

    // A firmware block starts: the write must go out under an answer given on this connection.
    void firmwareBlock(uint8_t code) {
        const auto* job = dynamic_cast<const FlashJob*>(session_.jobs().running());
        if (!job || job->phase() != FlashJob::Phase::Writing || !job->plan().consent) {
            violations_.push_back("a firmware block went out without a consent");
            return;
        }
        const FirmwareConsent& consent = *job->plan().consent;
        if (consent.connection != session_.connection())
            violations_.push_back("a firmware block went out under an answer of connection " +
                                  std::to_string(consent.connection) + " on connection " +
                                  std::to_string(session_.connection()));
        if (run_)
            return;  // the next block of the running write
        run_ = code;
        note("write" + std::to_string(code) + "/" +
             std::to_string(static_cast<int>(consent.source)) + "@" +
             std::to_string(consent.connection));
        if (code == CmdWriteFirmwareAlt) {
            // The rewrite repeats a completed 0x81 write of an accepted update, once.
            if (!rewriteAllowed_ || *rewriteAllowed_ != consent.image.embeddedId)
                violations_.push_back("a 0x88 write followed no accepted 0x81 write of its image");
            rewriteAllowed_.reset();
            return;
        }
        runSource_ = consent.source;
        runImage_ = consent.image.embeddedId;
        runStageOne_ = (runImage_ != 0 && isStageOneImage(runImage_)) ||
                       stageOne_.count(consent.image.payloadSha256) != 0;
        switch (consent.source) {
            case ConsentSource::UpdateNotice:
            case ConsentSource::ResumeAnswer:
            case ConsentSource::UpdateDialog: {
                // Each answer (each choice in the dialog) covers one write.
                int& left = grants_[{consent.source, consent.connection}];
                if (left == 0)
                    violations_.push_back(
                        "a write went out under an answer nobody gave, or one used before");
                else
                    --left;
                break;
            }
            case ConsentSource::FirstStage:
                if (!secondStageOwed_)
                    violations_.push_back("a second stage went out with no first stage before it");
                secondStageOwed_ = false;
                break;
            case ConsentSource::Command:
                violations_.push_back("the panel wrote under a command-line order");
                break;
        }
    }

    void runEnded(uint8_t code, bool done) {
        if (done && code == CmdWriteFirmware && run_ == CmdWriteFirmware) {
            if (runSource_ == ConsentSource::UpdateNotice)
                rewriteAllowed_ = runImage_;
            else
                rewriteAllowed_.reset();
            if (runStageOne_)
                secondStageOwed_ = true;
        }
        run_.reset();
    }

    void check() {
        // A question asks about its connection only.
        if (const std::optional<OwedBoxView> box = session_.boxShown()) {
            const bool question = box->box == SessionBox::UpdateNotice ||
                                  box->box == SessionBox::BackupFailed ||
                                  box->box == SessionBox::ResumeFlash;
            if (question && box->connection != session_.connection())
                violations_.push_back("a question outlived its connection");
        }
    }

    // No more faults; every box answered; the link runs until the session rests.
    void settle() {
        note("settle");
        clearFaults();
        if (!plugged_ && !adapter_.connected()) {
            adapter_.plug();
            plugged_ = true;
            (void)session_.adapterArrived(sim::FakeHidAdapter::kAdapterPath);
        }
        for (int round = 0; round < 400 && violations_.empty(); ++round) {
            if (const std::optional<OwedBoxView> box = session_.boxShown()) {
                view_.shown.reset();
                const bool yes = box->box == SessionBox::UpdateCompleted ||
                                 box->box == SessionBox::FirmwareCheckFailed;
                note("answer" + std::to_string(static_cast<int>(box->box)) + (yes ? "y" : "n") +
                     "@" + std::to_string(box->connection));
                session_.answer(box->box, box->connection, yes);
                deliver();
            }
            runLink(300);
            if (!session_.boxShown() && session_.jobs().idle() && rests())
                return;
        }
        if (violations_.empty())
            violations_.push_back("the session did not come to rest: state " +
                                  std::string(stateName(session_.state())) +
                                  (session_.jobs().idle() ? "" : ", a job runs") +
                                  (session_.boxShown() ? ", a box is owed" : ""));
    }

    [[nodiscard]] bool rests() const {
        switch (session_.state()) {
            case ConnectionState::NoAdapter:
            case ConnectionState::WaitingForEsc:
            case ConnectionState::Identified:
            case ConnectionState::WaitingAfterWrite:
            case ConnectionState::PendingSecondStage:
                return true;
            default:
                return false;
        }
    }

    std::mt19937 rng_;
    std::filesystem::path folder_;
    ManualClock clock_{1000};
    sim::EscSimulator esc_;
    sim::FakeHidAdapter adapter_;
    QueueSink sink_;
    DriverView view_;
    EscSession session_;
    LinkBaseTestAccess in_;
    std::vector<uint8_t> file_;
    bool plugged_ = true;
    size_t commandsSeen_ = 0;

    // Answers given that allow a write, per source and connection, not yet used.
    std::map<std::pair<ConsentSource, unsigned>, int> grants_;
    std::optional<uint8_t> run_;
    ConsentSource runSource_ = ConsentSource::UpdateNotice;
    uint16_t runImage_ = 0;
    bool runStageOne_ = false;
    std::set<std::string> stageOne_;
    std::optional<uint16_t> rewriteAllowed_;
    bool secondStageOwed_ = false;
    std::vector<std::string> violations_;
    std::string trace_;
};

TEST(SessionRandom, NoWriteWithoutAnAnswerNoBoxOrJobOutlivesItsConnection) {
    unsigned failed = 0;
    for (unsigned seed = gFirstSeed; seed < gFirstSeed + gSequences; ++seed) {
        Sequence sequence(seed);
        const std::string violations = sequence.run(40);
        if (!violations.empty()) {
            ++failed;
            ADD_FAILURE() << "seed " << seed << ":\n" << violations;
            if (failed >= 5)
                break;
        }
    }
    std::printf("random session sequences: %u run from seed %u, %u failed\n", gSequences,
                gFirstSeed, failed);
}

}  // namespace
}  // namespace torvik::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sequences")
            torvik::test::gSequences =
                static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        if (arg == "--seed")
            torvik::test::gFirstSeed =
                static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    return RUN_ALL_TESTS();
}
