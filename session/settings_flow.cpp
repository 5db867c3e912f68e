/*
 * Runs the settings flow as a chain of callbacks over one shared Flow record: read the ESC's
 * settings whole, build the wanted block with the caller's BuildWanted, compare, optionally ask,
 * write, then read the block back alone and compare bytes. Each step's lambda captures the shared
 * pointer, so the Flow and its link live until the last callback lets go. Every path ends in
 * finish, which records how the flow ended and hands the result to `done`. The three builders wrap
 * a file and device in closures that rerun the fit check against each read.
 */
#include "session/settings_flow.h"

#include <utility>

#include "pages/model/param_block.h"

namespace torvik {

namespace {

// State every step shares; nothing owns it but the FlowPtr copies held by the pending callbacks.
struct Flow {
    std::shared_ptr<SettingsLink> link;
    BuildWanted build;
    SettingsAsk ask;  // none: the flow ends with the comparison
    SettingsFlowDone done;
    SettingsFlowResult result;
    // Set by the first answer, so a second call of the answer does nothing.
    bool answered = false;
};
using FlowPtr = std::shared_ptr<Flow>;

// linkEnd stays Done for ends that no failed link step caused, such as Declined or DoesNotFit.
void finish(const FlowPtr& flow, SettingsFlowEnd end, JobEnd linkEnd = JobEnd::Done) {
    flow->result.end = end;
    flow->result.linkEnd = linkEnd;
    // Taken first: `done` runs once, and may drop the caller's last hold on the link.
    const SettingsFlowDone done = std::move(flow->done);
    if (done)
        done(flow->result);
}

// The block alone, read with the code that matches its write: no fallback to the other form.
void readBack(const FlowPtr& flow) {
    const WantedBlock& wanted = *flow->result.wanted;
    // Only the parameter block is read, with the read code matching the write code: CmdWriteParams
    // maps to CmdReadParams, any other code to CmdReadParamsExt.
    const ReadSettingsPlan plan{
        .firstCode = readCodeFor(wanted.writeCode), .fallBack = false, .attribTable = false};
    flow->link->readSettings(plan, [flow](const SettingsBlocks& read, JobEnd end) {
        if (end != JobEnd::Done) {
            finish(flow, SettingsFlowEnd::NotReadBack, end);
            return;
        }
        flow->result.readBack = read.params;
        // A byte-for-byte match with the wanted block gives Written; any difference, length
        // included, gives ReadBackDiffers with the bytes kept in readBack.
        finish(flow, read.params == flow->result.wanted->block ? SettingsFlowEnd::Written
                                                               : SettingsFlowEnd::ReadBackDiffers);
    });
}

void write(const FlowPtr& flow) {
    const WantedBlock& wanted = *flow->result.wanted;
    // The block goes to writeSettings by value, so result.wanted keeps its own bytes for the
    // read-back comparison.
    flow->link->writeSettings(wanted.block, wanted.writeCode, [flow](JobEnd end) {
        if (end != JobEnd::Done)
            finish(flow, SettingsFlowEnd::NotWritten, end);
        else
            readBack(flow);
    });
}

void answered(const FlowPtr& flow, bool yes) {
    if (flow->answered)
        return;
    flow->answered = true;
    if (yes)
        write(flow);
    else
        finish(flow, SettingsFlowEnd::Declined);
}

void read(const FlowPtr& flow) {
    // The default plan reads the settings whole, giving current.params, readCode and attribTable
    // to the builder and the comparison.
    flow->link->readSettings(ReadSettingsPlan{}, [flow](const SettingsBlocks& current, JobEnd end) {
        if (end != JobEnd::Done) {
            finish(flow, SettingsFlowEnd::NotRead, end);
            return;
        }
        SettingsFlowResult& r = flow->result;
        r.current = current;
        // A Wanted without a block is a refusal: its `refusal` becomes the end and its `why` the
        // reason.
        Wanted wanted = flow->build(current);
        if (!wanted.block) {
            r.why = std::move(wanted.why);
            finish(flow, wanted.refusal);
            return;
        }
        r.wanted = std::move(wanted.block);
        r.comparison =
            settings::compareBlocks(current.params, r.wanted->block, current.attribTable);
        // Only compareWithEsc leaves ask empty; that flow ends here even when the comparison is
        // empty.
        if (!flow->ask) {
            finish(flow, SettingsFlowEnd::Compared);
            return;
        }
        // An empty comparison means the ESC already holds the block, so the ask is never called;
        // this keeps SettingsProposal's comparison non-empty.
        if (r.comparison.empty()) {
            finish(flow, SettingsFlowEnd::AlreadyHeld);
            return;
        }
        const SettingsAsk ask = flow->ask;
        // The proposal refers to fields of flow->result, which stay valid while the answer
        // callback's copy of flow keeps the Flow alive.
        ask(SettingsProposal{r.current, *r.wanted, r.comparison},
            [flow](bool yes) { answered(flow, yes); });
    });
}

// Returns no block and refusal DoesNotFit; an empty `why` from checkAgainstDevice means the file
// fits, and callers then fill in the block.
Wanted misfit(const settings::SettingsFile& file, const DeviceIdentity& device,
              const SettingsBlocks& current) {
    return {std::nullopt, SettingsFlowEnd::DoesNotFit,
            settings::checkAgainstDevice(file, device, current.params, current.attribTable)};
}

}  // namespace

BuildWanted wholeFile(settings::SettingsFile file, DeviceIdentity device) {
    // The closure owns its file and device copy, so each flow that builds with it checks against
    // the ESC as read then.
    return [file = std::move(file), device](const SettingsBlocks& current) {
        Wanted wanted = misfit(file, device, current);
        if (wanted.why.empty())
            wanted.block = WantedBlock{file.block, file.writeCode()};
        return wanted;
    };
}

BuildWanted profileOfFile(settings::SettingsFile file, DeviceIdentity device, unsigned from,
                          unsigned to) {
    return [file = std::move(file), device, from, to](const SettingsBlocks& current) {
        Wanted wanted = misfit(file, device, current);
        if (!wanted.why.empty())
            return wanted;
        // When copyProfile gives nothing, the reason is picked in order: file with 4 profiles and
        // from = 4 gives "the file has 4 profiles"; else `to` past the ESC's count; else a layout
        // mismatch.
        auto copied = settings::copyProfile(current.params, file.block, from, to);
        if (copied) {
            // The ESC's own block with one profile replaced goes back the way it was read.
            wanted.block = WantedBlock{std::move(*copied), writeCodeFor(current.readCode)};
            return wanted;
        }
        const unsigned inFile = ParamBlock(file.block).profileCount();
        const unsigned inEsc = ParamBlock(current.params).profileCount();
        wanted.refusal = SettingsFlowEnd::NotBuilt;
        wanted.why = from >= inFile ? "the file has " + std::to_string(inFile) + " profiles"
                     : to >= inEsc  ? "the ESC has " + std::to_string(inEsc) + " profiles"
                                    : "the file's profiles and the ESC's are laid out differently";
        return wanted;
    };
}

BuildWanted byRow(settings::SettingsFile file, DeviceIdentity device, std::string modelName,
                  std::shared_ptr<RowRestoreReport> report) {
    return [file = std::move(file), device, modelName = std::move(modelName),
            report = std::move(report)](const SettingsBlocks& current) {
        // Filled from scratch at each build, so the report always describes the latest read.
        RowRestoreReport made;
        made.decision =
            settings::decideRestore(file, device, modelName, current.params, current.attribTable);
        Wanted wanted;
        switch (made.decision.mode) {
            case settings::RestoreMode::ByteExact:
                wanted.block = WantedBlock{file.block, file.writeCode()};
                break;
            case settings::RestoreMode::ByRow:
                made.plan = settings::planRowRestore(file, current.params, current.attribTable);
                // The ESC's own block with the carried values goes back the way it was read.
                wanted.block = WantedBlock{made.plan->block, writeCodeFor(current.readCode)};
                break;
            case settings::RestoreMode::Refused:
                // Another product gets the reason a byte-exact restore gives, as wholeFile does.
                wanted = misfit(file, device, current);
                if (settings::sameProduct(file.source, device.modelCode, modelName))
                    wanted.why = made.decision.reason;
                break;
        }
        // The report is written on every mode, refusals included.
        if (report)
            *report = std::move(made);
        return wanted;
    };
}

void runSettingsFlow(std::shared_ptr<SettingsLink> link, BuildWanted build, SettingsAsk ask,
                     SettingsFlowDone done) {
    read(std::make_shared<Flow>(
        Flow{std::move(link), std::move(build), std::move(ask), std::move(done), {}}));
}

void compareWithEsc(std::shared_ptr<SettingsLink> link, BuildWanted build, SettingsFlowDone done) {
    // A null ask makes the read step end with Compared after the comparison.
    read(std::make_shared<Flow>(
        Flow{std::move(link), std::move(build), nullptr, std::move(done), {}}));
}

}  // namespace torvik
