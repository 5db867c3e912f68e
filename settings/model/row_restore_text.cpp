/*
 * Turns restore plans and file diffs into text for the user. formatRowRestorePlan lists each
 * profile's rows with the ESC's value before and after the write, summarizeRowRestore condenses a
 * plan into one status line, and formatFileRowDiff lists two files' differences under their
 * profiles. Each line ends with counts taken from the plan or diff itself, so the totals cover
 * every row even when only some rows are listed. Every label, name and value text goes through
 * oneLineText before it joins a line, so text from a file or the ESC cannot break the
 * one-line-per-row layout.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/utf8_text.h"
#include "settings/model/row_restore.h"

namespace torvik::settings {

namespace {

using Page = std::optional<std::string>;

// Labels the summary line names before it only counts.
constexpr size_t kSummaryLabels = 6;

// snprintf truncates anything past 31 characters. Callers pass a 0-based slot plus 1, so slot 0
// with "#%02d" reads "#01".
std::string numbered(const char* format, unsigned number) {
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// A leading "Profile " is dropped before it is added back, so "Profile 2" stays "Profile 2"
// instead of "Profile Profile 2", while "Race" becomes "Profile Race".
std::string profileTitle(const std::string& name) {
    constexpr std::string_view kPrefix = "Profile ";
    return "Profile " + oneLineText(name.substr(name.starts_with(kPrefix) ? kPrefix.size() : 0));
}

// A row on no page, or with no row on that side, is shown as "no page" in the "moved from … to …"
// phrases.
std::string pageText(const Page& page) {
    return page ? oneLineText(*page) : std::string("no page");
}

// The text wins when there is one. With no text but a byte, it shows "(byte 7)"; with neither, it
// shows "-", as for a side the row does not exist on.
std::string shown(const std::string& text, std::optional<uint8_t> raw) {
    if (!text.empty())
        return oneLineText(text);
    return raw ? "(byte " + std::to_string(*raw) + ")" : std::string("-");
}

// "CURRENT -> NEW" for a row of the ESC, the file's value for a row without one.
std::string rowLine(const RowRestore& r) {
    // The two-space indent puts each row under its profile title.
    const std::string label = "  " + oneLineText(r.label) + ": ";
    const std::string old = shown(r.oldText, r.oldRaw);
    const std::string change =
        label + shown(r.currentText, r.currentRaw) + " -> " + shown(r.newText, r.newRaw);
    switch (r.fate) {
        case RowFate::Carried:
            if (r.moved())
                return change + " (carried over; moved from " + pageText(r.filePage) + " to " +
                       pageText(r.escPage) + ")";
            return change + " (carried over)";
        case RowFate::ValueGone:
            return change + " (not carried over: the file's " + old +
                   " is no value of this row; the ESC's stays)";
        case RowFate::NoText:
            return change + " (not carried over: the file's row has no value text)";
        // NotOnEsc, Ambiguous and NoProfile rows have no ESC row, so only the file's value is
        // shown and there is no "->".
        case RowFate::NotOnEsc:
            return label + "the file's " + old +
                   " (not carried over: no row of this name on the ESC)";
        case RowFate::Ambiguous:
            return label + "the file's " + old +
                   " (not carried over: several rows of this name on the ESC)";
        case RowFate::NoProfile:
            return label + "the file's " + old + " (not carried over)";
        case RowFate::EscOnly:
            return label + shown(r.currentText, r.currentRaw) + " (not in the file; left as it is)";
    }
    // Reached only for a fate value outside the enum.
    return label;
}

}  // namespace

std::string formatRowRestorePlan(const RowRestorePlan& plan, PlanRows rows) {
    // With WhatMatters, a Carried row whose byte stays the same is left out and only counted.
    // Every other fate is always listed.
    const auto listed = [rows](const RowRestore& r) {
        return rows == PlanRows::All || r.changes() || r.fate != RowFate::Carried;
    };
    std::string out;
    size_t unlisted = 0;
    for (const ProfileRestore& p : plan.profiles) {
        switch (p.fate) {
            case ProfileFate::Restored: {
                std::string lines;
                for (const RowRestore& r : p.rows) {
                    if (listed(r))
                        lines += rowLine(r) + "\n";
                    else
                        ++unlisted;
                }
                // A Restored profile with nothing to list gets no title line at all, though its
                // skipped rows still add to the count.
                if (lines.empty())
                    break;
                out += profileTitle(p.fileName);
                if (p.escName != p.fileName)
                    out += " (on the ESC: " + oneLineText(p.escName) + ")";
                out += "\n" + lines;
                break;
            }
            // Rows of NotOnEsc and Repeated profiles are summed in one line, not listed one by
            // one, and do not add to the unlisted count.
            case ProfileFate::NotOnEsc:
                out += profileTitle(p.fileName) + ": not on this ESC; its " +
                       std::to_string(p.rows.size()) + " rows are not carried over\n";
                break;
            case ProfileFate::Repeated:
                out += profileTitle(p.fileName) +
                       ": listed again in the file; this entry is not carried over\n";
                break;
            case ProfileFate::NotInFile:
                out += profileTitle(p.escName) + ": not in the file; left as it is\n";
                break;
        }
    }
    // Shown only when the write changes the active profile. Slots are 0-based, so slot 2 prints as
    // #03.
    if (plan.newActiveProfile != plan.currentActiveProfile) {
        out += "Active profile: " + numbered("#%02d", plan.currentActiveProfile + 1u) + " -> " +
               numbered("#%02d", plan.newActiveProfile + 1u) + "\n";
    }
    if (unlisted != 0) {
        out += std::to_string(unlisted) + (unlisted == 1 ? " row keeps" : " rows keep") +
               " the value the ESC has (not listed).\n";
    }
    out += std::to_string(plan.carried()) + " rows carried over, " +
           std::to_string(plan.notCarried()) + " not carried over, " +
           std::to_string(plan.escOnly()) + " rows of the ESC left as they are.\n";
    return out;
}

std::string summarizeRowRestore(const RowRestorePlan& plan) {
    std::string line = std::to_string(plan.carried()) + " rows carried over";
    if (plan.complete())
        return line + "; every row of the file.";
    line += "; " + std::to_string(plan.notCarried()) + " not";
    // Labels keep first-seen order, and the set drops repeats, so a label not carried in three
    // profiles is named once. The views point into plan's strings and must not outlive it.
    std::vector<std::string_view> labels;
    std::unordered_set<std::string_view> named;
    size_t profilesLeft = 0;
    for (const ProfileRestore& p : plan.profiles) {
        // Profiles that are not restored add to a count of profiles, but their rows are never
        // named.
        if (p.fate == ProfileFate::NotOnEsc || p.fate == ProfileFate::Repeated)
            ++profilesLeft;
        if (p.fate != ProfileFate::Restored)
            continue;
        for (const RowRestore& r : p.rows) {
            if (r.notCarried() && named.insert(r.label).second)
                labels.push_back(r.label);
        }
    }
    std::string which;
    // At most kSummaryLabels names are listed. With 9 labels, six are named, then " and 3 more".
    for (size_t i = 0; i < labels.size() && i < kSummaryLabels; ++i)
        which += (i == 0 ? "" : ", ") + oneLineText(labels[i]);
    if (labels.size() > kSummaryLabels)
        which += " and " + std::to_string(labels.size() - kSummaryLabels) + " more";
    if (profilesLeft != 0) {
        which += std::string(which.empty() ? "" : "; ") + "the rows of " +
                 std::to_string(profilesLeft) + (profilesLeft == 1 ? " profile" : " profiles") +
                 " the ESC does not have";
    }
    return line + ": " + which + ".";
}

std::string formatFileRowDiff(const FileRowDiff& diff, std::string_view olderName,
                              std::string_view newerName) {
    const std::string inOlder = "only in " + oneLineText(olderName);
    const std::string inNewer = "only in " + oneLineText(newerName);
    std::string out;
    for (const ProfileDifference& p : diff.profiles) {
        // Each difference has at least one name. A slot with no newer name is titled from the
        // older file.
        if (!p.newerName) {
            out += profileTitle(*p.olderName) + ": " + inOlder + "\n";
            continue;
        }
        out += profileTitle(*p.newerName);
        if (!p.olderName) {
            out += ": " + inNewer + "\n";
            continue;
        }
        // A slot present in both files is titled with the newer name, and the older name is added
        // only when it differs.
        if (*p.olderName != *p.newerName)
            out += " (in " + oneLineText(olderName) + ": " + oneLineText(*p.olderName) + ")";
        out += "\n";
        for (const RowDifference& r : p.rows) {
            out += "  " + oneLineText(r.label) + ": ";
            // An unpaired row has exactly one text, and which one is present says which file has
            // it.
            if (!r.paired()) {
                const bool older = r.olderText.has_value();
                out += shown(older ? *r.olderText : *r.newerText, std::nullopt) + " (" +
                       (older ? inOlder : inNewer) +
                       (r.ambiguous ? "; several rows of this name in " + oneLineText(olderName)
                                    : std::string()) +
                       ")\n";
                continue;
            }
            out += shown(*r.olderText, std::nullopt);
            // A paired row that only moved shows its single text with the moved note and no "->".
            if (r.olderText != r.newerText)
                out += " -> " + shown(*r.newerText, std::nullopt);
            if (r.moved())
                out +=
                    " (moved from " + pageText(r.olderPage) + " to " + pageText(r.newerPage) + ")";
            out += "\n";
        }
    }
    out += std::to_string(diff.differ) + " rows differ, " + std::to_string(diff.onlyOlder) + " " +
           inOlder + ", " + std::to_string(diff.onlyNewer) + " " + inNewer + "; " +
           std::to_string(diff.same) + " rows the same.\n";
    return out;
}

}  // namespace torvik::settings
