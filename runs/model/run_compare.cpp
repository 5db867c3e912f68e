/*
 * Builds the figures of one stored run, or of two side by side, and formats them as text. Summary
 * figures come from the run's recorded figures. Channel figures are the min, mean and max over the
 * stored records. Every figure carries a key, and merge pairs A's and B's values by it.
 * compareSettings compares the parameter blocks only when both runs carry settings of the same
 * model and block layout. formatRunComparison lays out a header, a table of figures with their
 * differences and the settings result, then sends the whole text through terminalText.
 */
#include "runs/model/run_compare.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "datalog/model/blackbox_runs.h"
#include "link/device_identity.h"
#include "pages/model/param_block.h"
#include "pages/model/settings_model.h"
#include "platform/utf8_text.h"

namespace torvik::runs {

namespace {

using datalog::BlackBoxLayout;

// Formats without locale influence. Example: fixed(3.14159, 1) gives "3.1".
std::string fixed(double value, int decimals) {
    char buffer[48];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, r.ptr);
}

bool hasChannel(const BlackBoxLayout& layout, uint8_t type) {
    return std::any_of(layout.channels.begin(), layout.channels.end(),
                       [type](const datalog::Channel& c) { return c.type == type; });
}

// Only an ASCII lower-case first letter is raised; any other first character is left as it is.
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// Minutes are not capped at 59. Example: 125 gives "2:05" and 3725 gives "62:05".
std::string clock(long long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

// The sign comes from the rounded difference, so a difference that rounds to zero shows no sign.
const char* sign(long long rounded) {
    return rounded > 0 ? "+" : rounded < 0 ? "-" : "";
}

// One figure of one run, under a key that matches it with the other run's.
struct Figure {
    // The fixed name for a summary figure, or type, occurrence and statistic for a channel figure.
    std::string key;
    FigureRow row;
    double value = 0;
};

// A figure is added only when the layout records its channel, so a run without a speed channel has
// no RPM rows. Duration appears only when RunSeconds yields a value.
std::vector<Figure> summaryFigures(const RunInfo& info) {
    const BlackBoxLayout layout = info.layout();
    const datalog::SummaryFigures& f = info.figures;
    std::vector<Figure> out;
    const auto add = [&](const char* key, const char* label, FigureKind kind, double value) {
        out.push_back({key, {key, label, kind, "", 0, std::nullopt, std::nullopt}, value});
    };
    if (const auto seconds = datalog::RunSeconds(layout, f))
        add("duration", "Duration", FigureKind::Duration, double(*seconds));
    if (hasChannel(layout, datalog::ChannelVoltage))
        add("minVoltage", "Min. battery voltage", FigureKind::Volts,
            datalog::SummaryVolts(f.minVoltage));
    if (hasChannel(layout, datalog::ChannelSpeed)) {
        // The stored maximum is scaled by 100 for this row. Example: 123 becomes 12300.
        add("maxSpeed", "Max. motor RPM", FigureKind::Rpm, f.maxSpeed * 100.0);
        if (f.voltageAtMaxSpeed)
            add("voltageAtMaxSpeed", "Voltage at max. RPM", FigureKind::Volts,
                datalog::SummaryVolts(*f.voltageAtMaxSpeed));
    }
    if (hasChannel(layout, datalog::ChannelEscTemp))
        add("maxEscTemp", "Max. ESC temperature", FigureKind::Temperature, f.maxEscTemp);
    // Motor temperature also needs motorSensorSeen, so a channel that never saw a sensor gives no
    // row.
    if (hasChannel(layout, datalog::ChannelMotorTemp) && f.motorSensorSeen)
        add("maxMotorTemp", "Max. motor temperature", FigureKind::Temperature, f.maxMotorTemp);
    if (hasChannel(layout, datalog::ChannelMosfetTemp))
        add("maxMosfetTemp", "Max. MOSFET temperature", FigureKind::Temperature, f.maxMosfetTemp);
    return out;
}

std::vector<Figure> channelFigures(const StoredRun& run) {
    std::vector<Figure> out;
    for (const ChannelStats& s : channelStats(run)) {
        // Example: "3.2" names the second channel of type 3, so repeated channels of one type pair
        // up with their counterparts by order.
        const std::string key = std::to_string(s.type) + "." + std::to_string(s.occurrence);
        const std::string name = capitalised(s.name);
        const auto add = [&](const char* what, const char* label, int decimals, double value) {
            out.push_back({key + what,
                           {key + what, name + label, FigureKind::Value, s.unit, decimals,
                            std::nullopt, std::nullopt},
                           value});
        };
        add(":min", " (min.)", s.decimals, s.min);
        // The mean gets one decimal more than min and max.
        add(":mean", " (mean)", s.decimals + 1, s.mean);
        add(":max", " (max.)", s.decimals, s.max);
    }
    return out;
}

// A's figures in their order with B's values beside them, then the figures only B has.
void merge(std::vector<FigureRow>& rows, const std::vector<Figure>& a,
           const std::vector<Figure>* b) {
    // B's figures by key; when keys repeat, the last one wins.
    std::map<std::string, const Figure*> ofB;
    if (b)
        for (const Figure& f : *b)
            ofB[f.key] = &f;
    std::map<std::string, bool> taken;
    for (const Figure& f : a) {
        FigureRow row = f.row;
        row.a = f.value;
        // When B lacks the figure, row.b stays empty. It is then shown as "-" with no difference.
        if (const auto it = ofB.find(f.key); it != ofB.end()) {
            row.b = it->second->value;
            taken[f.key] = true;
        }
        rows.push_back(std::move(row));
    }
    if (!b)
        return;
    // Figures that only B has come after all of A's, with only b set.
    for (const Figure& f : *b) {
        if (taken.count(f.key))
            continue;
        FigureRow row = f.row;
        row.b = f.value;
        rows.push_back(std::move(row));
    }
}

std::string profileNameOf(const RunSettings& s) {
    const ParamBlock block(s.paramBlock);
    const unsigned active = block.activeProfile();
    const std::vector<std::string> names = profileListNames(s.paramBlock);
    // An active index beyond the name list gives a text naming the raw byte instead of failing.
    if (active < names.size())
        return names[active];
    return "none (active profile byte " + std::to_string(active) + ")";
}

std::string layoutText(const RunSettings& s) {
    const ParamBlock block(s.paramBlock);
    return std::to_string(s.paramBlock.size()) + " bytes, " + std::to_string(block.profileCount()) +
           " profiles of " + std::to_string(block.profileSize()) + " bytes";
}

// Display width of UTF-8 text: one column per character.
size_t columns(std::string_view text) {
    size_t n = 0;
    // Counts bytes that are not UTF-8 continuation bytes. Example: "°F" is 3 bytes but 2 columns.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string padded(const std::string& text, size_t width) {
    const size_t used = columns(text);
    // Text wider than width is returned whole, never cut.
    return text + std::string(width > used ? width - used : 0, ' ');
}

}  // namespace

std::vector<ChannelStats> channelStats(const StoredRun& run) {
    const BlackBoxLayout layout = run.info.layout();
    std::vector<ChannelStats> out;
    std::map<uint8_t, unsigned> seen;
    const size_t size = layout.recordSize;
    for (const datalog::Channel& c : layout.channels) {
        // The occurrence is counted before any skip, so numbering follows a channel's position
        // among all channels of its type.
        const unsigned occurrence = ++seen[c.type];
        // Skips zero-width channels and the status channel. A record size of 0 skips every
        // channel, since the record loop below would then never advance.
        if (c.width == 0 || c.type == datalog::ChannelStatus || size == 0)
            continue;
        const datalog::ChannelPresentation p = datalog::PresentChannel(c.type);
        ChannelStats s;
        s.type = c.type;
        s.occurrence = occurrence;
        s.name = occurrence > 1 ? p.name + " " + std::to_string(occurrence) : p.name;
        s.unit = p.unit;
        s.decimals = p.decimals;
        double sum = 0;
        size_t count = 0;
        // Only whole records are read; a partial record at the end is ignored.
        for (size_t at = 0; at + size <= run.records.size(); at += size) {
            const uint8_t* record = run.records.data() + at;
            if (record[0] == datalog::kEmptyRecord)
                continue;
            const double v = datalog::ChannelValue(c, record);
            // The first counted value seeds both min and max.
            s.min = count == 0 ? v : std::min(s.min, v);
            s.max = count == 0 ? v : std::max(s.max, v);
            sum += v;
            ++count;
        }
        // A channel with no non-empty record gives no stats, and so no figure rows.
        if (count == 0)
            continue;
        s.mean = sum / double(count);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<FigureRow> figureRows(const StoredRun& a, const StoredRun* b) {
    std::vector<FigureRow> rows;
    const std::vector<Figure> summaryA = summaryFigures(a.info);
    const std::vector<Figure> channelsA = channelFigures(a);
    if (b == nullptr) {
        merge(rows, summaryA, nullptr);
        merge(rows, channelsA, nullptr);
        return rows;
    }
    const std::vector<Figure> summaryB = summaryFigures(b->info);
    const std::vector<Figure> channelsB = channelFigures(*b);
    // Summary and channel figures are merged separately. B's summary-only rows therefore come
    // before A's channel rows, not at the very end.
    merge(rows, summaryA, &summaryB);
    merge(rows, channelsA, &channelsB);
    return rows;
}

std::vector<FigureRow> summaryRows(const RunInfo& info) {
    std::vector<FigureRow> rows;
    merge(rows, summaryFigures(info), nullptr);
    return rows;
}

std::string figureText(const FigureRow& row, const std::optional<double>& value) {
    // A missing value, such as B's side of an A-only figure, shows as "-".
    if (!value)
        return "-";
    const double v = *value;
    switch (row.kind) {
        case FigureKind::Duration:
            return clock(std::llround(v));
        case FigureKind::Volts:
            return fixed(v, 1) + "V";
        case FigureKind::Rpm:
            return fixed(v, 0);
        case FigureKind::Temperature: {
            // The value is rounded and clamped to a raw byte in 0..255. Fahrenheit is raw + 32,
            // and Celsius comes from SummaryCelsius of the same byte.
            const auto raw = uint8_t(std::clamp<long long>(std::llround(v), 0, 255));
            return std::to_string(raw + 32) + "\u00B0F / " +
                   fixed(datalog::SummaryCelsius(raw), 1) + "\u00B0C";
        }
        case FigureKind::Value:
            break;
    }
    // Example: 12.3 with 2 decimals and unit "A" gives "12.30 A".
    return fixed(v, row.decimals) + (row.unit.empty() ? "" : " " + row.unit);
}

std::string differenceText(const FigureRow& row) {
    // The difference is B minus A, and it is empty unless both values exist.
    if (!row.a || !row.b)
        return {};
    const double d = *row.b - *row.a;
    switch (row.kind) {
        case FigureKind::Duration: {
            const long long s = std::llround(d);
            // Example: a difference of -65 seconds gives "-1:05".
            return sign(s) + clock(std::llabs(s));
        }
        case FigureKind::Volts: {
            // From the values as shown, so that the columns add up.
            const long long tenths = std::llround(*row.b * 10) - std::llround(*row.a * 10);
            // Example: A 11.96 and B 12.04 both show as 12.0V, so the difference is 0.0V with no
            // sign, not the 0.1V that the raw 0.08 would give.
            return sign(tenths) + fixed(double(std::llabs(tenths)) / 10, 1) + "V";
        }
        case FigureKind::Rpm: {
            const long long rpm = std::llround(d);
            return sign(rpm) + std::to_string(std::llabs(rpm));
        }
        case FigureKind::Temperature: {
            const long long f = std::llround(d);
            // A difference carries no 32° offset, so the Celsius part is 5/9 of the Fahrenheit
            // part. Example: 9°F gives 5.0°C. Both parts take the same sign.
            const double c = double(std::llabs(f)) * 5.0 / 9.0;
            return sign(f) + std::to_string(std::llabs(f)) + "\u00B0F / " + sign(f) + fixed(c, 1) +
                   "\u00B0C";
        }
        case FigureKind::Value:
            break;
    }
    const double scale = std::pow(10.0, row.decimals);
    // As for volts, the difference is taken from the values rounded to the shown decimals, so it
    // matches the two columns.
    const long long units = std::llround(*row.b * scale) - std::llround(*row.a * scale);
    return sign(units) + fixed(double(std::llabs(units)) / scale, row.decimals) +
           (row.unit.empty() ? "" : " " + row.unit);
}

std::string activeProfileName(const StoredRun& run) {
    // Empty when the run was stored without settings.
    return run.settings ? profileNameOf(*run.settings) : std::string();
}

SettingsDifference compareSettings(const StoredRun& a, const StoredRun& b) {
    SettingsDifference d;
    // Each failed precondition leaves state unchanged and only sets a note.
    if (!a.settings && !b.settings) {
        d.note = "Neither run was stored with the ESC's settings.";
        return d;
    }
    if (!a.settings || !b.settings) {
        d.note = std::string("Run ") + (a.settings ? "B" : "A") +
                 " was stored without the ESC's settings.";
        return d;
    }
    const RunSettings& sa = *a.settings;
    const RunSettings& sb = *b.settings;
    // The profile names are set before the model and layout checks, so those notes still come with
    // them.
    d.profileA = profileNameOf(sa);
    d.profileB = profileNameOf(sb);
    if (a.info.esc.modelCode != b.info.esc.modelCode) {
        d.note = "The runs are of different models (" + escText(a.info.esc) + ", " +
                 escText(b.info.esc) + "); their settings are not compared.";
        return d;
    }
    const ParamBlock blockA(sa.paramBlock);
    const ParamBlock blockB(sb.paramBlock);
    if (sa.paramBlock.size() != sb.paramBlock.size() ||
        blockA.profileCount() != blockB.profileCount() ||
        blockA.profileSize() != blockB.profileSize()) {
        d.note = "The settings blocks differ in layout (" + layoutText(sa) + "; " + layoutText(sb) +
                 "); they are not compared.";
        return d;
    }
    d.state = SettingsDifference::State::Compared;
    // Run B's table names the rows; run A's serves when B has none.
    const std::vector<uint8_t>& table = sb.attribTable.empty() ? sa.attribTable : sb.attribTable;
    // True only when neither run has an attribute table; the text then states only that the blocks
    // differ.
    d.withoutRowTexts = table.empty();
    d.byProfile = settings::compareBlocks(sa.paramBlock, sb.paramBlock, table);
    const unsigned activeA = blockA.activeProfile();
    const unsigned activeB = blockB.activeProfile();
    // Only when the runs ran on different profiles and both indexes are in range; otherwise ranOn
    // stays empty.
    if (activeA != activeB && activeA < blockA.profileCount() && activeB < blockB.profileCount()) {
        // B's block with A's profile in B's slot: the rows of that slot are what changed
        // between the profiles the runs ran on.
        if (const auto mixed =
                settings::copyProfile(sb.paramBlock, sa.paramBlock, activeA, activeB)) {
            // Labelled with B's slot and profile name. Only the slot activeB is kept from the
            // comparison of the mixed block with B's block. If copyProfile yields nothing, ranOn
            // stays empty.
            settings::ProfileChanges changes{activeB, d.profileB, {}};
            for (settings::ProfileChanges& p :
                 settings::compareBlocks(*mixed, sb.paramBlock, table).profiles)
                if (p.index == activeB)
                    changes.rows = std::move(p.rows);
            d.ranOn = std::move(changes);
        }
    }
    return d;
}

RunComparison compareRuns(const StoredRun& a, const StoredRun& b) {
    return {figureRows(a, &b), compareSettings(a, b)};
}

std::string readAtText(int64_t readAtMs) {
    // Rounds down for negative times too. Example: -1500 ms gives -2 s, where plain division would
    // give -1.
    const auto seconds = std::time_t(readAtMs / 1000 - (readAtMs % 1000 < 0 ? 1 : 0));
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr)
        return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string escText(const RunEsc& esc) {
    DeviceIdentity id;
    id.versionLetter = esc.versionLetter;
    id.versionNumber = esc.versionNumber;
    // The model name comes from outside, so it is put on one line. An empty name shows as "Model".
    const std::string name = esc.modelName.empty() ? "Model" : oneLineText(esc.modelName);
    return name + " (" + hexByte(esc.modelCode) + ") " + utf16ToUtf8(id.shortVersion());
}

std::string runPlaceText(const RunInfo& info) {
    return "run " + std::to_string(info.runNumber) + " of " + std::to_string(info.runCount);
}

std::string figuresLine(const RunInfo& info) {
    std::string out;
    const auto add = [&](const std::string& text) {
        if (!out.empty())
            out += ", ";
        out += text;
    };
    std::map<std::string, std::string> texts;
    for (const Figure& f : summaryFigures(info))
        texts[f.key] = figureText(f.row, f.value);
    const auto text = [&](const char* key) -> const std::string* {
        const auto it = texts.find(key);
        return it == texts.end() ? nullptr : &it->second;
    };
    // When there is no duration, the record count takes its place.
    if (const auto* t = text("duration"))
        add(*t);
    else
        add(std::to_string(info.figures.runLength) + " records");
    if (const auto* t = text("minVoltage"))
        add("min. " + *t);
    if (const auto* t = text("maxSpeed")) {
        const auto* v = text("voltageAtMaxSpeed");
        // The voltage at max. RPM is appended only when it was recorded.
        add("max. " + *t + " rpm" + (v ? " @ " + *v : ""));
    }
    if (const auto* t = text("maxEscTemp"))
        add("ESC " + *t);
    if (const auto* t = text("maxMotorTemp"))
        add("motor " + *t);
    if (const auto* t = text("maxMosfetTemp"))
        add("MOSFET " + *t);
    return out;
}

std::string runCsv(const StoredRun& run) {
    const datalog::BlackBoxLog log(run.info.head, run.records, uint16_t(run.records.size()));
    // Only the latest run of the log goes into the CSV.
    return datalog::BlackBoxCsv(log, datalog::CsvRuns::Latest);
}

std::string formatRunComparison(const std::string& idA, const StoredRun& a, const std::string& idB,
                                const StoredRun& b, const RunComparison& comparison) {
    std::string out;
    for (const auto& [tag, id, run] : {std::tuple{"A", &idA, &a}, std::tuple{"B", &idB, &b}})
        out += std::string("Run ") + tag + ": " + *id + "  " + readAtText(run->info.readAtMs) +
               "  " + escText(run->info.esc) + "  " + runPlaceText(run->info) + "\n";
    out += "\n";

    // The columns start as wide as their headings and grow to the widest label and to the widest
    // value of either run.
    size_t labelWidth = columns("Figure");
    size_t width = columns("Run A");
    for (const FigureRow& row : comparison.figures) {
        labelWidth = std::max(labelWidth, columns(row.label));
        width = std::max({width, columns(figureText(row, row.a)), columns(figureText(row, row.b))});
    }
    const std::string gap = "   ";
    out += padded("Figure", labelWidth) + gap + padded("Run A", width) + gap +
           padded("Run B", width) + gap + "B - A\n";
    for (const FigureRow& row : comparison.figures) {
        std::string line = padded(row.label, labelWidth) + gap +
                           padded(figureText(row, row.a), width) + gap +
                           padded(figureText(row, row.b), width) + gap + differenceText(row);
        // Rows without a difference would end in padding, so trailing spaces are removed.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }

    const SettingsDifference& s = comparison.settings;
    out += "\nSettings\n";
    // The profile names come from the runs' settings, so each is put on one line.
    if (!s.profileA.empty() || !s.profileB.empty())
        out += "Run A ran on profile " + oneLineText(s.profileA) + ", run B on profile " +
               oneLineText(s.profileB) + ".\n";
    // When the settings were not compared, the note ends the text, which still goes through
    // terminalText.
    if (s.state != SettingsDifference::State::Compared) {
        out += s.note + "\n";
        return terminalSafe(out);
    }
    if (s.ranOn) {
        out += "The profiles the runs ran on differ in:\n";
        if (s.ranOn->rows.empty())
            out += "  no row\n";
        for (const settings::RowChange& row : s.ranOn->rows)
            out += "  " + oneLineText(row.label) + ": " + oneLineText(row.oldText) + " -> " +
                   oneLineText(row.newText) + "\n";
        out += "Rows that differ, profile by profile:\n";
    }
    // Without a table, the rows cannot be named, so only the fact of a difference is stated.
    if (s.withoutRowTexts && !s.byProfile.empty())
        out += "The runs carry no attribute table; the blocks differ.\n";
    else
        out += settings::formatComparison(s.byProfile);
    return terminalSafe(out);
}

std::string terminalSafe(std::string_view text) {
    return terminalText(text);
}

}  // namespace torvik::runs
