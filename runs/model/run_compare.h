#pragma once

// The figures of stored runs, two runs side by side with their differences, and the settings
// rows that differed between the blocks they ran on; with the texts the CLI prints.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runs/model/run_file.h"
#include "settings/model/settings_file.h"

namespace torvik::runs {

// Minimum, mean and maximum of one channel over a run's data records, in the channel's unit
// (volts, rpm, degrees Celsius, or the raw value).
struct ChannelStats {
    uint8_t type = 0;
    unsigned occurrence = 1;  // 2 for the second channel of the same type in the head, ...
    std::string name;         // "battery voltage", "motor speed 2"
    std::string unit;
    int decimals = 0;
    double min = 0;
    double mean = 0;
    double max = 0;
};
// Every channel but those of no width and the status bits, in head order.
[[nodiscard]] std::vector<ChannelStats> channelStats(const StoredRun& run);

enum class FigureKind {
    Duration,     // whole seconds, shown as m:ss
    Volts,        // shown as the summary shows voltages
    Rpm,          // rpm
    Temperature,  // the stored value (degrees F above freezing), shown in F and C
    Value,        // a channel's value in `unit` with `decimals`
};

// One figure of one or two runs.
struct FigureRow {
    std::string key;  // the same for the same figure of any run: "duration", "minVoltage", ...
    std::string label;
    FigureKind kind = FigureKind::Value;
    std::string unit;
    int decimals = 0;
    std::optional<double> a;
    std::optional<double> b;
};

// The summary's figures (duration, lowest voltage, highest speed and the voltage with it, the
// highest temperatures), then each channel's minimum, mean and maximum. A figure either run
// has gets a row; `b` may be null for one run alone.
[[nodiscard]] std::vector<FigureRow> figureRows(const StoredRun& a, const StoredRun* b);

// The summary's figures of one run (in `a`), those its layout has.
[[nodiscard]] std::vector<FigureRow> summaryRows(const RunInfo& info);

// "0:12", "6.8V", "24800", "86°F / 30.0°C", "7.43 V"; "-" for a figure the run lacks.
[[nodiscard]] std::string figureText(const FigureRow& row, const std::optional<double>& value);
// b - a: "+0:03", "-0.2V", "+500", "+9°F / +5.0°C"; "0" style texts without a sign when equal;
// empty unless both runs have the figure.
[[nodiscard]] std::string differenceText(const FigureRow& row);

// How the settings two runs ran on differ.
struct SettingsDifference {
    enum class State {
        Compared,     // both runs carry blocks of one layout
        NotCompared,  // `note` says why
    };
    State state = State::NotCompared;
    std::string note;
    // The profile each run ran on (the block's active profile), as the profile list names it.
    std::string profileA;
    std::string profileB;
    // When the runs ran on different profiles: the rows in which run B's profile differs from
    // run A's (under run B's profile's name).
    std::optional<settings::ProfileChanges> ranOn;
    // Slot by slot: the rows that differ in each profile.
    settings::Comparison byProfile;
    // The blocks carry no attribute table: differences are known by byte only.
    bool withoutRowTexts = false;
};
[[nodiscard]] SettingsDifference compareSettings(const StoredRun& a, const StoredRun& b);

// The profile a run ran on, as the profile list names it; empty without settings.
[[nodiscard]] std::string activeProfileName(const StoredRun& run);

struct RunComparison {
    std::vector<FigureRow> figures;
    SettingsDifference settings;
};
// `a` is the older run: differences are b - a.
[[nodiscard]] RunComparison compareRuns(const StoredRun& a, const StoredRun& b);

// "2026-01-05 14:03:11", local time.
[[nodiscard]] std::string readAtText(int64_t readAtMs);
// "Zentra GT (0x5A) V2.1"
[[nodiscard]] std::string escText(const RunEsc& esc);
// "run 2 of 3"
[[nodiscard]] std::string runPlaceText(const RunInfo& info);
// The summary's figures on one line: "0:12, min. 6.8V, max. 24800 rpm @ 6.8V, ESC 86°F / 30.0°C"
[[nodiscard]] std::string figuresLine(const RunInfo& info);
// The run as CSV, as the DataLog dialog exports a latest run.
[[nodiscard]] std::string runCsv(const StoredRun& run);

// The comparison as text: a head naming both runs, the figures in columns (A, B, B - A), the
// profiles each ran on and the settings rows that differed.
[[nodiscard]] std::string formatRunComparison(const std::string& idA, const StoredRun& a,
                                              const std::string& idB, const StoredRun& b,
                                              const RunComparison& comparison);

// Text from files and the ESC made safe for a terminal: invalid UTF-8 and control characters
// (line feeds and tabs apart) become U+FFFD.
[[nodiscard]] std::string terminalSafe(std::string_view text);

}  // namespace torvik::runs
