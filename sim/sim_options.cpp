/*
 * Turns the simulator's argument list into a SimOptions record with CLI11. A Parser owns both the
 * CLI::App and the SimOptions it fills. Its constructor registers every option with a callback
 * that writes straight into that record. Most numeric options go through number(), which pairs a
 * range-checking validator with a setter, so a callback only runs on text that has already passed
 * its check and can dereference the parse result. parseSimCommandLine builds one Parser, parses,
 * and returns the filled options, the help text, or a usage error with the exit status main should
 * use.
 */
#include "sim/sim_options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "link/tcp_adapter.h"
#include "sim/esc_service.h"

namespace torvik::sim {

namespace {

// Program name used in the help heading and as the prefix of every usage error.
constexpr const char* kProgram = "torvik-esc-sim";
// Group titles under which the help lists the fault and restart options.
constexpr const char* kFaults = "Faults";
constexpr const char* kRestarts =
    "Restarts (the ESC resets and announces itself; the connection stays open)";

// Numbers in decimal or 0x hexadecimal, within [min, max].
std::optional<long> parseNumber(std::string_view text, long min, long max) {
    // An empty string is refused here because strtol would read it as 0 with the end pointer
    // already at the string's end, which the test below would accept.
    if (text.empty())
        return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    // errno is cleared first because strtol only sets it on a range error, so a value left over
    // from an earlier call would otherwise reject a good number.
    errno = 0;
    // Base 0 reads decimal and 0x hexadecimal, and also reads a leading 0 as octal, so "010" gives
    // 8. Text left after the number, as in "12ms", fails the end-pointer test.
    const long value = std::strtol(s.c_str(), &end, 0);
    if (errno != 0 || end != s.c_str() + s.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// A model code: one character, or a number.
std::optional<uint8_t> parseCode(std::string_view text) {
    // A single non-digit is taken as its character code, so "A" gives 65. A lone digit such as "7"
    // falls through and is read as the number 7, as is "0x41" read as 65.
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9'))
        return static_cast<uint8_t>(text[0]);
    if (auto n = parseNumber(text, 0, 0xFF))
        return static_cast<uint8_t>(*n);
    return std::nullopt;
}

// Maps the --restart-as names to ComeBack values. Any other text yields nullopt, which the
// option's check turns into a usage error.
std::optional<ComeBack> comeBackByName(std::string_view name) {
    if (name == "unchanged")
        return ComeBack::Unchanged;
    if (name == "recovery-mode")
        return ComeBack::RecoveryMode;
    if (name == "recovery-loader")
        return ComeBack::RecoveryLoader;
    return std::nullopt;
}

// Wraps a predicate as a CLI11 validator. CLI11 treats an empty returned string as success and any
// other string as the error text, so a failing value reports `need`. The value is not changed.
CLI::Validator accepts(std::function<bool(const std::string&)> test, std::string need) {
    return CLI::Validator([test = std::move(test), need = std::move(need)](
                              std::string& value) { return test(value) ? std::string() : need; },
                          "");
}

class Parser {
  public:
    Parser() {
        SimOptions& o = options;
        // The default port is set before parsing, so an absent --port leaves it in place.
        o.port = defaultTcpPort();
        // An option given twice takes its last value, as a shell script that appends one expects.
        app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

        // Port 0 is accepted and passed on as it is; the help says the server then picks a free
        // port.
        number("--port",
               "TCP port (default " + std::to_string(defaultTcpPort()) + "; 0 picks a free one)", 0,
               0xFFFF, "needs a number from 0 to 65535",
               [&o](long n) { o.port = static_cast<uint16_t>(n); });
        // The check rejects unknown keys before the callback runs, so the dereference of
        // demoModelFromKey finds a value.
        app.add_option_function<std::string>(
               "--table", [&o](const std::string& v) { o.table = *demo::demoModelFromKey(v); },
               "demo model whose identity and settings blocks the ESC has (default gt)")
            ->type_name("gt|mini|xl")
            ->check(
                accepts([](const std::string& v) { return demo::demoModelFromKey(v).has_value(); },
                        "needs gt, mini or xl"));
        // model stays unset unless given, and main then keeps the model code of the chosen table.
        app.add_option_function<std::string>(
               "--model", [&o](const std::string& v) { o.model = parseCode(v); }, "model code")
            ->type_name("CHAR|0xNN")
            ->check(accepts([](const std::string& v) { return parseCode(v).has_value(); },
                            "needs a character or a number up to 0xFF"));
        // type_size(2) with expected(1) makes the option take exactly two words, so "--version V
        // 21" gives letter 'V' and number 21. A first word longer than one character, or a number
        // above 255, throws a ValidationError, which parse reports like any other usage error.
        app.add_option_function<std::vector<std::string>>(
               "--version",
               [&o](const std::vector<std::string>& v) {
                   const auto n = v.size() == 2 ? parseNumber(v[1], 0, 0xFF) : std::nullopt;
                   if (!n || v[0].size() != 1)
                       throw CLI::ValidationError("--version",
                                                  "needs a letter and a number, e.g. V 21");
                   o.version = std::pair{static_cast<uint8_t>(v[0][0]), static_cast<uint8_t>(*n)};
               },
               "firmware version, e.g. V 21 for V2.1")
            ->type_name("LETTER NUMBER")
            ->type_size(2)
            ->expected(1);
        number("--feature-level", "feature level", 0, 0xFF, "needs a number up to 255",
               [&o](long n) { o.featureLevel = static_cast<uint8_t>(n); });
        number("--level-after-update",
               "feature level the ESC reports after a firmware update (default 17)", 0, 0xFF,
               "needs a number up to 255",
               [&o](long n) { o.levelAfterUpdate = static_cast<uint8_t>(n); });
        app.add_flag("--changed-tables-after-update", o.changedTablesAfterUpdate,
                     "an update that brings the ESC to the Zentra GT's second model code '[' "
                     "(0x5B) gives it another settings layout: a row added, one removed, one "
                     "moved to another page, a value grid that lost texts");
        // TakeAll overrides the TakeLast default set above, so each occurrence adds a file instead
        // of replacing the one before. The files are only opened later, in main.
        app.add_option("--known-firmware", o.firmwareFiles,
                       "one more firmware container (.fwu) the ESC recognises (repeatable)")
            ->type_name("FILE")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_flag("--direct-handshake", o.directHandshake, "announce with 0xA3 instead of 0x13");
        app.add_flag("--additive-check", o.additive, "answer reads with the additive check word");
        app.add_option_function<std::string>(
               "--blackbox-layout",
               [&o](const std::string& v) {
                   // "none" switches the BlackBox off. Any other name has passed the check below,
                   // so it switches the BlackBox on and selects that layout.
                   o.withBlackBox = v != "none";
                   if (o.withBlackBox)
                       o.blackBox.layout = *blackBoxLayoutByName(v);
               },
               "BlackBox records: standard (default), basic, extended; none: no BlackBox")
            ->type_name("NAME")
            ->check(accepts(
                [](const std::string& v) {
                    return v == "none" || blackBoxLayoutByName(v).has_value();
                },
                "needs standard, basic, extended or none"));
        number("--blackbox-runs", "runs in the BlackBox (default 3)", 0, 1000,
               "needs a number up to 1000",
               [&o](long n) { o.blackBox.runs = static_cast<int>(n); });
        number("--blackbox-seed", "seed of the BlackBox values (default 1)", 0, 0xFFFFFFFF,
               "needs a number up to 4294967295",
               [&o](long n) { o.blackBox.seed = static_cast<uint32_t>(n); });
        app.add_flag("--verbose", o.verbose, "print every byte in both directions");
        // The lower bound of 1 keeps an interval of zero from being set.
        number("--announce-interval-ms",
               "repeat an unanswered announcement every N ms (default " +
                   std::to_string(EscService::kReannounce.count()) + ")",
               1, 3600000, "needs a number from 1 to 3600000",
               [&o](long n) { o.announceIntervalMs = n; });
        number("--max-bytes-per-ms",
               "send at most N bytes per millisecond towards the panel, as a slow Wi-Fi adapter "
               "does (default: no limit)",
               1, 1000000, "needs a number from 1 to 1000000",
               [&o](long n) { o.maxBytesPerMs = n; });

        // number() returns the CLI::Option, which lets these calls attach their help group.
        number("--reject-first-blocks", "reject the first N block writes", 0, 1000000,
               "needs a number", [&o](long n) { o.faults.rejectFirstBlocks = static_cast<int>(n); })
            ->group(kFaults);
        app.add_flag("--reject-all", o.faults.rejectAll, "reject every block write")
            ->group(kFaults);
        number("--silent-after", "send nothing more after N bytes", 0, 0x7FFFFFFF, "needs a number",
               [&o](long n) { o.faults.silentAfterBytes = n; })
            ->group(kFaults);
        app.add_flag("--wrong-check-words", o.faults.wrongCheckWords,
                     "damage the check word of every read answer")
            ->group(kFaults);
        app.add_flag("--announce-instead-of-count", o.faults.announceInsteadOfCount,
                     "answer the next identification with 0x13")
            ->group(kFaults);
        // One occurrence may list several codes. Each has already passed byteCheck, so the
        // dereference of parseNumber below finds a value.
        app.add_option_function<std::vector<std::string>>(
               "--no-answer",
               [&o](const std::vector<std::string>& codes) {
                   for (const std::string& c : codes)
                       o.faults.noAnswerCodes.insert(
                           static_cast<uint8_t>(*parseNumber(c, 0, 0xFF)));
               },
               "never answer reads of this block code (repeatable)")
            ->type_name("CODE")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->check(byteCheck("needs a block code"))
            ->group(kFaults);
        app.add_flag("--update-does-not-take", o.faults.updateDoesNotTake,
                     "after a complete upload of a known image, restart with the old model and "
                     "version")
            ->group(kFaults);
        app.add_flag("--update-without-restart", o.faults.updateWithoutRestart,
                     "after a complete upload of a known image, do not restart: keep the old "
                     "model and version and answer on")
            ->group(kFaults);
        number("--header-answer", "answer write headers with BYTE instead of 0xA3", 0, 0xFF,
               "needs a byte", [&o](long n) { o.faults.headerAnswer = static_cast<uint8_t>(n); })
            ->type_name("BYTE")
            ->group(kFaults);

        // Kept as an optional, so main only calls setRestartAfter when the option was given.
        number("--restart-after-ms", "N ms after the client connects", 0, 86400000,
               "needs a number of milliseconds", [&o](long n) { o.restartAfterMs = n; })
            ->group(kRestarts);
        number("--update-restart-delay-ms",
               "after a complete upload, answer as the old firmware for N ms, then restart into "
               "the new one (default 0: at once)",
               0, 600000, "needs a number of milliseconds from 0 to 600000",
               [&o](long n) { o.faults.updateRestartDelayMs = static_cast<uint32_t>(n); })
            ->group(kRestarts);
        // The range starts at 1, so code 0 cannot be named here.
        number("--restart-on-code", "when the host names this read or write code", 1, 0xFF,
               "needs a block code from 0x01 to 0xFF",
               [&o](long n) { o.faults.restartOnCode = static_cast<uint8_t>(n); })
            ->type_name("CODE")
            ->group(kRestarts);
        number("--restart-after-block", "when the next block follows the N-th firmware block", 1,
               255, "needs a number from 1 to 255",
               [&o](long n) { o.faults.restartAfterBlock = static_cast<int>(n); })
            ->group(kRestarts);
        app.add_option_function<std::string>(
               "--restart-as",
               [&o](const std::string& v) { o.faults.restartAs = *comeBackByName(v); },
               "how the ESC comes back from --restart-after-block: unchanged (default), "
               "recovery-mode (level 0xF8), recovery-loader (model 0xFE)")
            ->type_name("HOW")
            ->check(accepts([](const std::string& v) { return comeBackByName(v).has_value(); },
                            "needs unchanged, recovery-mode or recovery-loader"))
            ->group(kRestarts);

        app.footer(
            "An upload of one of the panel's embedded images or of a --known-firmware file is a\n"
            "firmware update: the ESC then restarts as the image's model and version.\n"
            "Exit status: 0 after a stop (SIGINT, SIGTERM), 1 when the server fails, 2 on a\n"
            "usage error.");
    }

    // A number option, decimal or 0x hexadecimal, from `min` to `max`.
    CLI::Option* number(const std::string& name, const std::string& help, long min, long max,
                        const std::string& need, std::function<void(long)> set) {
        // The check and the callback call parseNumber with the same bounds, so the dereference in
        // the callback only runs on text the check accepted.
        return app
            .add_option_function<std::string>(
                name,
                [set = std::move(set), min, max](const std::string& v) {
                    set(*parseNumber(v, min, max));
                },
                help)
            ->type_name("N")
            ->check(accepts(
                [min, max](const std::string& v) { return parseNumber(v, min, max).has_value(); },
                need));
    }

    // Validator for options whose every element must be a byte value from 0 to 255, such as
    // --no-answer.
    static CLI::Validator byteCheck(const std::string& need) {
        return accepts([](const std::string& v) { return parseNumber(v, 0, 0xFF).has_value(); },
                       need);
    }

    // The option callbacks hold a reference to `options`, so the Parser stays in place until
    // parsing ends and the options are moved out.
    CLI::App app{"Serves a simulated ESC as a Wi-Fi link adapter on 127.0.0.1.", kProgram};
    SimOptions options;
};

}  // namespace

SimCommandLine parseSimCommandLine(const std::vector<std::string>& args) {
    Parser parser;
    SimCommandLine result;
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        parser.app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // CLI11 signals --help by throwing a ParseError whose exit code is Success. That case
        // returns the help text in `out` with status 0 and no options.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            result.out = parser.app.help();
            return result;
        }
        // Every other parse error, including the ValidationErrors thrown inside option callbacks,
        // gives status 2 and a message that names the program and points to --help.
        result.exitStatus = 2;
        result.err = std::string(kProgram) + ": " + e.what() + "\nRun " + kProgram +
                     " --help for the options.\n";
        return result;
    }
    // Only a successful parse sets `options`, which tells main to start the server.
    result.options = std::move(parser.options);
    return result;
}

}  // namespace torvik::sim
