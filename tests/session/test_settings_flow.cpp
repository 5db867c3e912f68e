// The settings-file flow through the panel's session (its settingsLink()), without Qt or
// threads, on the manual clock: the test answers the link's transfers as the ESC would, answers
// the question and loses the link where a case says.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_tables.h"
#include "pages/model/param_block.h"
#include "session/settings_flow.h"
#include "sim/changed_tables.h"
#include "tests/support/session_harness.h"

namespace torvik::test {
namespace {

using demo::DemoModel;
using End = SettingsFlowEnd;

// What the ESC behind the link holds and does.
struct FlowEsc {
    // Both tables default to the demo model's; each case replaces params with what the ESC holds
    // before, and the changed-layout cases replace both tables.
    std::vector<uint8_t> params = demo::demoParamBlock(DemoModel::ZentraGT);
    std::vector<uint8_t> attrib = demo::demoAttribTable(DemoModel::ZentraGT);
    bool refusesExtended = false;  // it refuses 0x83 and answers 0x82
    // When set, serve still records the write but answers WriteFailed and leaves params as they
    // were.
    bool refusesWrites = false;
    bool keepsAnotherByte = false;  // it stores a written block with one byte changed
    // Each write the link sent, as command code and bytes, in order; a nonempty list also marks
    // that the flow has reached its read-back.
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> writes;
};

// Where the link goes away.
enum class Loss : uint8_t { None, Reading, Asking, Writing, ReadingBack };

// Answers the transfer the link runs, or loses the link there; false when none runs.
bool serve(SessionHarness& h, FlowEsc& esc, Loss loss) {
    // An empty name means no transfer runs, which runFlow takes as the moment to answer a pending
    // question or stop.
    const std::string transfer = h.transfer();
    if (transfer.empty())
        return false;
    const uint8_t code = h.runningCode();
    TorvikLinkCore& link = h.session.link();
    DataBlock* read = h.in.readBlock.load();
    // A read into a block other than the link's paramBlock and attribTableBlock, after a write, is
    // what counts as the read-back for Loss::ReadingBack.
    const bool ownBlocks = read != &link.paramBlock && read != &link.attribTableBlock;
    const bool writing = transfer.starts_with("write");
    // Reading loses the link on any read before a write, Writing on the write, ReadingBack on the
    // read after it; Loss::Asking is handled in runFlow instead.
    if ((loss == Loss::Reading && esc.writes.empty() && !writing) ||
        (loss == Loss::Writing && writing) ||
        (loss == Loss::ReadingBack && !esc.writes.empty() && !writing && ownBlocks)) {
        // Returning true after the loss lets runFlow drain the session and look again, so the
        // flow's reaction to the lost link is run.
        h.event(LinkLost);
        return true;
    }
    if (writing) {
        // The sent block is recorded before answering so the test can compare it with the result's
        // wanted block.
        const std::vector<uint8_t>& sent = h.in.writeBlock.load()->data;
        esc.writes.emplace_back(code, sent);
        // Marks the transfer finished before its end event, the same order the read path below
        // follows.
        h.idle();
        if (esc.refusesWrites) {
            h.event(WriteFailed, code);
            return true;
        }
        // The written block becomes what the ESC holds, so the read-back returns it.
        esc.params = sent;
        if (esc.keepsAnotherByte)
            esc.params.back() ^= 1;
        h.event(WriteDone, code);
        return true;
    }
    if (code == CmdReadParamsExt && esc.refusesExtended) {
        // Refused while the read still runs: the job falls back to 0x82.
        h.event(ReadFailed, code);
        return true;
    }
    // Attribute-table reads get the table; every other read, with either parameter read code, gets
    // the held parameters.
    read->data = code == CmdReadAttribTable ? esc.attrib : esc.params;
    read->length = static_cast<uint16_t>(read->data.size());
    h.idle();
    h.event(ReadDone, code);
    return true;
}

// results collects every call of the done callback, so a size other than one shows the flow ended
// twice or never; asked counts questions.
struct Outcome {
    std::vector<SettingsFlowResult> results;
    int asked = 0;
};

// Runs the flow (a comparison alone without `answer`) until the link rests; the answer is given
// twice, the second time the other way, which must change nothing.
Outcome runFlow(SessionHarness& h, FlowEsc& esc, BuildWanted build, std::optional<bool> answer,
                Loss loss) {
    Outcome out;
    // The answer callback kept from the question, given only once no transfer runs.
    std::optional<SettingsAnswer> question;
    const auto done = [&out](const SettingsFlowResult& r) { out.results.push_back(r); };
    // With an answer the whole flow runs and asks; without one only the comparison runs and no
    // question can come.
    if (answer) {
        runSettingsFlow(
            h.session.settingsLink(), std::move(build),
            [&](const SettingsProposal& proposal, SettingsAnswer give) {
                ++out.asked;
                EXPECT_FALSE(proposal.comparison.empty());
                question = std::move(give);
            },
            done);
    } else {
        compareWithEsc(h.session.settingsLink(), std::move(build), done);
    }
    // At most 100 rounds, so a flow that never rests fails instead of hanging; each round drains
    // queued work, then serves one transfer or answers the question.
    for (int step = 0; step < 100; ++step) {
        h.drain();
        if (serve(h, esc, loss))
            continue;
        // No transfer and no question left: the link rests and the loop ends.
        if (!question)
            break;
        // For Loss::Asking the link goes away after the reads and before the answer, so the yes
        // must find no link to write on.
        if (loss == Loss::Asking)
            h.event(LinkLost);
        // The question is cleared before the answer is given, so a question raised from within the
        // answer is kept for the next round.
        const SettingsAnswer give = *std::exchange(question, std::nullopt);
        give(*answer);
        // The opposite second answer must change nothing; the single result and single write the
        // test expects check that.
        give(!*answer);
    }
    return out;
}

// Copies profile `profile` of `from` over profile `to` of `into` and returns the copy; positions
// come from each block's own layout, the length from into's, e.g. (changed, 0, saved, 2) puts
// saved's third profile into changed's first slot.
std::vector<uint8_t> withProfile(std::vector<uint8_t> into, unsigned to,
                                 const std::vector<uint8_t>& from, unsigned profile) {
    const ParamBlock layout(into);
    const auto at = *layout.profilePosition(to);
    const auto source = *ParamBlock(from).profilePosition(profile);
    // Both positions are dereferenced unchecked, so both profile numbers must exist in their
    // blocks.
    std::copy_n(from.begin() + static_cast<long>(source), layout.profileSize(),
                into.begin() + static_cast<long>(at));
    return into;
}

TEST(SettingsFlow, EachPathEndsAsItShould) {
    // The file is always made from saved; changed differs from it in one bit of the second
    // profile's first byte.
    const std::vector<uint8_t> saved = demo::demoParamBlock(DemoModel::ZentraGT);
    std::vector<uint8_t> changed = saved;
    changed[*ParamBlock(saved).profilePosition(1)] ^= 1;
    // The file's third profile into the first slot of an ESC that holds `changed`.
    const std::vector<uint8_t> copied = withProfile(changed, 0, saved, 2);
    // The third profile of saved must differ from the first of changed, or the profile case could
    // pass without a write mattering.
    ASSERT_NE(copied, changed);

    // File and Compare use the build made from the case's byRow flag; the other ways replace it.
    enum class Way : uint8_t { File, Profile3To1, Profile1To99, ChoiceDeclined, Compare };
    struct Case {
        const char* what;
        Way way;
        std::vector<uint8_t> held;  // what the ESC holds before
        uint8_t fileReadCode = CmdReadParamsExt;
        bool otherModel = false;
        bool byRow = false;          // built with byRow() instead of wholeFile()
        bool changedLayout = false;  // the ESC runs the GT's second code with its own layout
        bool refusesExtended = false;
        bool refusesWrites = false;
        bool keepsAnotherByte = false;
        bool yes = true;
        Loss loss = Loss::None;
        End end;
        JobEnd linkEnd = JobEnd::Done;
        bool asked = true;
        std::optional<uint8_t> writeCode{};  // the write that went out
        // When set, what the ESC must hold once the flow rests; unset where the end state is not
        // checked.
        std::optional<std::vector<uint8_t>> heldAfter{};
        settings::RestoreMode mode = settings::RestoreMode::ByteExact;  // byRow()'s decision
    };
    const Case cases[] = {
        {.what = "fits, written and read back",
         .way = Way::File,
         .held = changed,
         .end = End::Written,
         .writeCode = CmdWriteParamsExt,
         .heldAfter = saved},
        {.what = "a basic block goes back with 0xA1",
         .way = Way::File,
         .held = changed,
         .fileReadCode = CmdReadParams,
         .refusesExtended = true,
         .end = End::Written,
         .writeCode = CmdWriteParams,
         .heldAfter = saved},
        {.what = "another model's file",
         .way = Way::File,
         .held = changed,
         .otherModel = true,
         .end = End::DoesNotFit,
         .asked = false},
        {.what = "already held",
         .way = Way::File,
         .held = saved,
         .end = End::AlreadyHeld,
         .asked = false},
        {.what = "declined", .way = Way::File, .held = changed, .yes = false, .end = End::Declined},
        {.what = "a profile goes back the way the ESC's block was read",
         .way = Way::Profile3To1,
         .held = changed,
         .refusesExtended = true,
         .end = End::Written,
         .writeCode = CmdWriteParams,
         .heldAfter = copied},
        {.what = "a slot the ESC does not have",
         .way = Way::Profile1To99,
         .held = changed,
         .end = End::NotBuilt,
         .asked = false},
        {.what = "the choice of profiles declined",
         .way = Way::ChoiceDeclined,
         .held = changed,
         .end = End::Declined,
         .asked = false},
        {.what = "a comparison alone",
         .way = Way::Compare,
         .held = changed,
         .end = End::Compared,
         .asked = false},
        {.what = "lost while reading",
         .way = Way::File,
         .held = changed,
         .loss = Loss::Reading,
         .end = End::NotRead,
         .linkEnd = JobEnd::LinkLost,
         .asked = false},
        {.what = "lost between the read and the write",
         .way = Way::File,
         .held = changed,
         .loss = Loss::Asking,
         .end = End::NotWritten,
         .linkEnd = JobEnd::LinkLost},
        {.what = "lost while writing",
         .way = Way::File,
         .held = changed,
         .loss = Loss::Writing,
         .end = End::NotWritten,
         .linkEnd = JobEnd::LinkLost},
        {.what = "the ESC refuses the write",
         .way = Way::File,
         .held = changed,
         .refusesWrites = true,
         .end = End::NotWritten,
         .linkEnd = JobEnd::Failed,
         .writeCode = CmdWriteParamsExt,
         .heldAfter = changed},
        {.what = "lost while reading back",
         .way = Way::File,
         .held = changed,
         .loss = Loss::ReadingBack,
         .end = End::NotReadBack,
         .linkEnd = JobEnd::LinkLost,
         .writeCode = CmdWriteParamsExt},
        {.what = "the ESC holds another block",
         .way = Way::File,
         .held = changed,
         .keepsAnotherByte = true,
         .end = End::ReadBackDiffers,
         .writeCode = CmdWriteParamsExt},
        {.what = "by row: a file that fits goes back byte-exact",
         .way = Way::File,
         .held = changed,
         .byRow = true,
         .end = End::Written,
         .writeCode = CmdWriteParamsExt,
         .heldAfter = saved},
        {.what = "by row: another layout gets the plan's block",
         .way = Way::File,
         .held = {},
         .byRow = true,
         .changedLayout = true,
         .end = End::Written,
         .writeCode = CmdWriteParamsExt,
         .mode = settings::RestoreMode::ByRow},
        {.what = "by row: the ESC's block goes back the way it was read, not the file's way",
         .way = Way::File,
         .held = {},
         .byRow = true,
         .changedLayout = true,
         .refusesExtended = true,
         .end = End::Written,
         .writeCode = CmdWriteParams,
         .mode = settings::RestoreMode::ByRow},
        {.what = "by row: compared with the plan's block",
         .way = Way::Compare,
         .held = {},
         .byRow = true,
         .changedLayout = true,
         .end = End::Compared,
         .asked = false,
         .mode = settings::RestoreMode::ByRow},
        {.what = "by row: another product refused as the byte-exact restore refuses it",
         .way = Way::File,
         .held = changed,
         .otherModel = true,
         .byRow = true,
         .end = End::DoesNotFit,
         .asked = false,
         .mode = settings::RestoreMode::Refused},
    };
    // Each case gets a fresh harness and ESC, so no state carries from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionHarness h;
        FlowEsc esc;
        esc.params = c.held;
        if (c.changedLayout) {
            const sim::SettingsTables changedTables = sim::changedGtTables();
            esc.params = changedTables.paramBlock;
            esc.attrib = changedTables.attribTable;
        }
        // Taken after any layout swap, so it is what the ESC held when the flow started.
        const std::vector<uint8_t> heldBefore = esc.params;
        // The changed-layout cases identify with the second code so the identity matches the
        // changed tables the ESC holds.
        h.identify(c.changedLayout ? sim::kGtSecondCode : 'Z', 17);
        esc.refusesExtended = c.refusesExtended;
        esc.refusesWrites = c.refusesWrites;
        esc.keepsAnotherByte = c.keepsAnotherByte;
        const DeviceIdentity id = h.session.identity();
        DeviceIdentity savedFrom = id;
        if (c.otherModel)
            savedFrom.modelCode ^= 0x40;
        // Whatever the ESC holds, the file is always saved with the demo attribute table; only the
        // read code varies between cases.
        const settings::SettingsFile file = settings::makeSettingsFile(
            savedFrom, "Zentra GT", c.fileReadCode, saved,
            demo::demoAttribTable(DemoModel::ZentraGT), "2026-12-16T10:00:00Z");
        // Only byRow is handed the report; the plan checks below run only when it ends up holding
        // a plan.
        const auto report = std::make_shared<RowRestoreReport>();
        BuildWanted build = c.byRow ? byRow(file, id, "", report) : wholeFile(file, id);
        // profileOfFile(file, id, 2, 0) takes the file's third profile into the first slot; (0,
        // 98) asks for slot 99, which the ESC lacks, so nothing is built and no question is asked.
        if (c.way == Way::Profile3To1)
            build = profileOfFile(file, id, 2, 0);
        else if (c.way == Way::Profile1To99)
            build = profileOfFile(file, id, 0, 98);
        else if (c.way == Way::ChoiceDeclined)
            build = [](const SettingsBlocks&) { return Wanted{.refusal = End::Declined}; };
        const Outcome out = runFlow(
            h, esc, build, c.way == Way::Compare ? std::nullopt : std::optional(c.yes), c.loss);

        ASSERT_EQ(out.results.size(), 1u);
        const SettingsFlowResult& r = out.results[0];
        EXPECT_EQ(static_cast<int>(r.end), static_cast<int>(c.end));
        EXPECT_EQ(static_cast<int>(r.linkEnd), static_cast<int>(c.linkEnd));
        EXPECT_EQ(out.asked, c.asked ? 1 : 0);
        // A reason is given only when the file does not fit or nothing could be built.
        EXPECT_EQ(r.why.empty(), c.end != End::DoesNotFit && c.end != End::NotBuilt) << r.why;
        if (c.writeCode) {
            ASSERT_EQ(esc.writes.size(), 1u);
            EXPECT_EQ(esc.writes[0].first, *c.writeCode);
            ASSERT_TRUE(r.wanted.has_value());
            // The bytes that went out are exactly the block the result says was wanted.
            EXPECT_EQ(esc.writes[0].second, r.wanted->block);
        } else {
            EXPECT_TRUE(esc.writes.empty());
        }
        if (c.heldAfter) {
            EXPECT_EQ(esc.params, *c.heldAfter);
        }
        // Another product's file is refused with the reason the byte-exact check gives.
        if (c.otherModel) {
            // With or without byRow, another product's file is refused with checkAgainstDevice's
            // text for the current tables.
            EXPECT_EQ(r.why, settings::checkAgainstDevice(file, id, r.current.params,
                                                          r.current.attribTable));
        }
        if (c.byRow) {
            EXPECT_EQ(static_cast<int>(report->decision.mode), static_cast<int>(c.mode));
            // A plan exists only when byRow decided on a row-by-row restore.
            EXPECT_EQ(report->plan.has_value(), c.mode == settings::RestoreMode::ByRow);
        }
        if (report->plan) {
            // The plan's block is what was compared, written and read back.
            ASSERT_TRUE(r.wanted.has_value());
            EXPECT_EQ(r.wanted->block, report->plan->block);
            // The plan's block differs from what the ESC held, so writing it changes something;
            // carried() counts rows taken over from the file.
            EXPECT_NE(report->plan->block, heldBefore);
            EXPECT_FALSE(r.comparison.empty());
            EXPECT_GT(report->plan->carried(), 0u);
            if (c.end == End::Written) {
                EXPECT_EQ(esc.params, report->plan->block);
            }
        }
        // After a write that was read back, readBack is what the ESC holds, and its equality with
        // the wanted block tells Written from ReadBackDiffers.
        if (c.end == End::Written || c.end == End::ReadBackDiffers) {
            EXPECT_EQ(r.readBack, esc.params);
            EXPECT_EQ(r.readBack == r.wanted->block, c.end == End::Written);
        }
        // The link rests: no step of the flow is left behind.
        EXPECT_TRUE(h.transfer().empty()) << h.transfer();
        // No job may be left queued or running after any path.
        EXPECT_TRUE(h.session.jobs().idle());
    }
}

}  // namespace
}  // namespace torvik::test
