/*
 * Parses torvik-cli's arguments with CLI11 and runs the chosen command. CommandLine builds the
 * whole parser in its constructor: program options, one subcommand per command, and their flags,
 * exclusions and text validators; options bind straight into an Options record, while adapter,
 * profile and model texts are only validated during parsing and converted by finish() afterwards.
 * runCommandLine parses, answers --help and --version, checks the rules CLI11 cannot express,
 * sends the commands that need no ESC link to their own functions, and hands every other command
 * to runDeviceCommand as a DeviceCommand. run wraps it so that any escaping exception becomes one
 * error line and the Failure status.
 */
#include "tools/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <optional>

#include "diagnose/build_report.h"
#include "link/tcp_adapter.h"
#include "platform/http/http_client.h"
#include "platform/utf8_text.h"
#include "runs/model/run_library.h"
#include "settings/model/backup_store.h"
#include "tools/cli_blackbox.h"
#include "tools/cli_doctor.h"
#include "tools/cli_firmware_db.h"
#include "tools/cli_runs.h"
#include "tools/cli_session.h"
#include "tools/cli_settings.h"
#include "torvik/build_config.h"

namespace torvik::cli {

namespace {

// Shown as the --timeout default in help; the accepted range is 1 to 3600 seconds.
constexpr int kDefaultTimeoutSeconds = 5;
constexpr int kMaxTimeoutSeconds = 3600;

// Filled partly by CLI11 during parsing and partly by CommandLine::finish from the validated
// texts; the flags stay false unless given.
struct Options {
    std::optional<TcpAdapter> tcp;
    int timeoutSeconds = kDefaultTimeoutSeconds;
    std::string command;
    std::string file;       // the command's FILE (diff-settings: A)
    std::string otherFile;  // diff-settings: B
    bool basic = false;
    bool force = false;
    bool noBackup = false;
    bool resume = false;
    bool yes = false;
    bool byRow = false;
    std::optional<ProfileCopy> profile;
    // Help shows this default without its user info, through urlWithoutUserInfo.
    std::string dbUrl = build::kFirmwareDbUrl;
    // Empty means the backups of every model are listed.
    std::optional<uint8_t> backupModel;
    BlackBoxOutput blackBox;
    RunsOptions runs;
};

// Accepts only ASCII digits, with no sign, space or prefix; the limit of 9 characters keeps the
// value below 10^9, so it cannot overflow unsigned before the max check. "007" gives 7; "" gives
// nullopt; "257" with max 256 gives nullopt.
std::optional<unsigned> decimal(std::string_view text, unsigned max) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

// "0x5A", "0X5a" or "90".
std::optional<uint8_t> modelCodeArg(std::string_view text) {
    // The hex form needs more than two characters, so a bare "0x" falls through to decimal and is
    // rejected there; at most two hex digits may follow, so "0x100" is rejected.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        if (text.empty() || text.size() > 2)
            return std::nullopt;
        unsigned value = 0;
        for (char c : text) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return std::nullopt;
            // Example: "0x5A" gives 5*16+10 = 90, the same value as the decimal "90".
            value = value * 16 + static_cast<unsigned>(digit);
        }
        // With two hex digits at most, the value is at most 255 and the cast loses nothing.
        return static_cast<uint8_t>(value);
    }
    // Otherwise a decimal from 0 to 255; "256" is rejected.
    const auto value = decimal(text, 0xFF);
    return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}

// "FROM:TO", 1-based as the panel lists the profiles.
std::optional<ProfileCopy> profileArg(std::string_view text) {
    // Splits at the first colon; with none, or with either side empty, the text is refused.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto from = decimal(text.substr(0, colon), 256);
    const auto to = decimal(text.substr(colon + 1), 256);
    // Profile numbers run from 1 to 256; 0 is refused so the conversion to 0-based below cannot
    // wrap. "1:3" gives {0, 2}.
    if (!from || !to || *from == 0 || *to == 0)
        return std::nullopt;
    return ProfileCopy{*from - 1, *to - 1};
}

// Adapts a predicate to a CLI11 validator: an empty string means the value is accepted, and any
// other string is the error CLI11 reports for it.
CLI::Validator textCheck(std::function<bool(const std::string&)> accepts, std::string message,
                         std::string description) {
    return CLI::Validator(
        [accepts = std::move(accepts), message = std::move(message)](std::string& value) {
            return accepts(value) ? std::string() : message;
        },
        std::move(description));
}

// The whole command line: the program's options and one subcommand per command. Values land in
// `options` (and the few texts that are converted once parsing succeeded).
struct CommandLine {
    CLI::App app{
        "Talks to an RC car ESC through the Torvik link adapter, for scripts and "
        "diagnostics.",
        "torvik-cli"};
    Options options;
    bool version = false;
    // "usb" unless given; any other text has passed the tcp check and is parsed into options.tcp
    // by finish.
    std::string adapter = "usb";
    // The raw texts of --profile, backups --model and runs --model, kept until finish converts
    // them.
    std::string profile;
    std::string model;
    std::string runsModel;

    CommandLine() {
        Options& o = options;
        app.fallthrough();  // options of the program may also follow the command
        app.add_option("--adapter", adapter, "the USB link adapter or a Wi-Fi adapter over TCP")
            ->type_name("usb|tcp:HOST[:PORT]")
            ->check(textCheck([](const std::string& v) { return v == "usb" || parseTcpAdapter(v); },
                              "takes usb or tcp:HOST[:PORT] with an IPv4 HOST", ""));
        app.add_option("--timeout", o.timeoutSeconds, "how long to wait for the ESC")
            ->type_name("SECONDS")
            ->check(CLI::Range(1, kMaxTimeoutSeconds))
            ->capture_default_str();
        app.add_flag("--version", version,
                     "print the version, the kind of firmware images and where the status log is");

        command("identify", "print the connected ESC's identity, one name=value line per field");
        file(command("read-params", "read the parameter block (0x83, else 0x82) into FILE"),
             "the file to write");
        file(command("read-attrib", "read the attribute table into FILE"), "the file to write");
        CLI::App* write = command("write-params", "write FILE as the parameter block (0xA2)");
        file(write, "the block's bytes");
        write->add_flag("--basic", o.basic, "write with the basic code 0xA1");
        CLI::App* flash = command("flash",
                                  "upload a firmware container after saving a backup of the "
                                  "ESC's settings, then check what the ESC runs");
        // Not required, unlike the FILE of other commands: flash may run from --resume instead,
        // which runCommandLine checks after parsing.
        CLI::Option* image = flash->add_option("FILE", o.file, "the firmware container");
        flash->add_flag("--force", o.force,
                        "flash an image made for another model (with --resume: write such an "
                        "image again; the journal's record of an earlier --force is not enough)");
        CLI::Option* noBackup =
            flash->add_flag("--no-backup", o.noBackup,
                            "flash without a backup when the settings cannot be read or saved");
        // --resume writes the journaled image again, so it cannot be combined with a FILE or with
        // --no-backup.
        flash
            ->add_flag("--resume", o.resume,
                       "write the image of a write that was cut off to its ESC again (from the "
                       "flash journal)")
            ->excludes(image)
            ->excludes(noBackup);
        command("firmware-db",
                "print the online firmware database's rows with the model code "
                "probed from each image")
            ->add_option("--db", o.dbUrl, "the database's address (https)")
            ->type_name("URL")
            ->default_str(urlWithoutUserInfo(o.dbUrl));
        CLI::App* blackBox = command("blackbox", "print the BlackBox summary of the latest run");
        CLI::Option* csv =
            blackBox->add_option("--csv", o.blackBox.csvPath, "write the latest run as CSV")
                ->type_name("FILE")
                ->check(textCheck([](const std::string& v) { return !v.empty(); },
                                  "needs a file name", ""));
        // --all-runs writes CSV only, so it needs --csv.
        blackBox->add_flag("--all-runs", o.blackBox.allRuns, "write every run with its number")
            ->needs(csv);
        blackBox->add_flag("--no-store", o.blackBox.noStore,
                           "do not keep the runs in the run library");
        addRunsCommand();
        command("doctor",
                "check why the adapter does not connect: adapters, access, udev rule, "
                "seat session (or the Wi-Fi adapter and its ESC)");
        file(command("save-settings", "save the ESC's settings to a .tvsettings file"),
             "the settings file to write");
        CLI::App* load = command("load-settings",
                                 "show how a settings file differs from the ESC's settings and "
                                 "write it after confirmation");
        file(load, "the settings file to load");
        load->add_flag("--yes", o.yes, "write without asking");
        CLI::Option* byRow = load->add_flag(
            "--by-row", o.byRow,
            "for a file whose layout or model code is not the ESC's (the same product, as after "
            "a firmware update): write its rows by name and value, as the plan shows them");
        load->add_option("--profile", profile,
                         "copy profile FROM of the file into slot TO of the ESC (1-based)")
            ->type_name("FROM:TO")
            ->check(textCheck([](const std::string& v) { return profileArg(v).has_value(); },
                              "takes FROM:TO, two profile numbers from 1", ""))
            ->excludes(byRow);
        load->footer(
            "A file that does not fit the ESC byte for byte but is of the same product is shown "
            "as a plan by row and value and written only with --by-row; the exit status is then "
            "3 when rows of the file could not be carried over.\n"
            "The program's options (--adapter, --timeout) may come before or after the command.");
        CLI::App* diff = command("diff-settings",
                                 "compare two settings files, or a file with the connected ESC");
        // A is required; B is optional, and without it diff-settings compares A with the connected
        // ESC.
        diff->add_option("A", o.file, "a settings file (the older side of two)")->required();
        diff->add_option("B", o.otherFile, "a second settings file; without it the ESC's settings");
        command("backups", "list the backups taken before firmware writes, newest first")
            ->add_option("--model", model, "only the backups of this model code")
            ->type_name("CODE")
            ->check(textCheck([](const std::string& v) { return modelCodeArg(v).has_value(); },
                              "takes a model code such as 0x5A", ""));

        // Zero commands are allowed so --version and --help can stand alone; the missing command
        // is reported after parsing, and more than one command is a parse error.
        app.require_subcommand(0, 1);
        app.footer(
            "Run torvik-cli COMMAND --help for a command's options.\n"
            "Exit status: 0 ok, 1 a transfer or file failed, 2 usage error, 3 no adapter "
            "found (load-settings --by-row: rows not carried over), 4 the ESC did not answer.");
    }

    // --compare and --csv each take exactly two values, and the three options of runs exclude each
    // other pairwise.
    void addRunsCommand() {
        CLI::App* runs = command("runs",
                                 "list the stored BlackBox runs, newest first; compare two runs "
                                 "or write one as CSV");
        CLI::Option* byModel =
            runs->add_option("--model", runsModel, "only the runs of this model code")
                ->type_name("CODE")
                ->check(textCheck([](const std::string& v) { return modelCodeArg(v).has_value(); },
                                  "takes a model code such as 0x5A", ""));
        CLI::Option* compare =
            runs->add_option("--compare", options.runs.compare,
                             "two runs side by side with the differences and the settings rows "
                             "that differed")
                ->type_name("ID ID")
                ->expected(2);
        CLI::Option* csv = runs->add_option("--csv", options.runs.csv, "write run ID as CSV")
                               ->type_name("ID FILE")
                               ->expected(2);
        compare->excludes(csv);
        byModel->excludes(compare)->excludes(csv);
    }

    // Every subcommand gets the same footer about where the program's options may go.
    CLI::App* command(const std::string& name, const std::string& description) {
        CLI::App* sub = app.add_subcommand(name, description);
        sub->footer(
            "The program's options (--adapter, --timeout) may come before or after the "
            "command.");
        return sub;
    }

    // Each command's FILE binds to the same options.file; only one command is parsed, so they
    // never clash.
    void file(CLI::App* sub, const std::string& description) {
        sub->add_option("FILE", options.file, description)->required();
    }

    // The command given, also after a failed parse; empty when none.
    [[nodiscard]] std::string selected() const {
        // At most one command can be parsed, so the first entry is the one chosen.
        const auto commands = app.get_subcommands();
        return commands.empty() ? std::string() : commands.front()->get_name();
    }

    // After a successful parse: the texts the validators accepted, converted.
    void finish() {
        options.command = selected();
        // Safe to convert only after a successful parse, since the validators have already
        // accepted each non-empty text; an empty text leaves its optional unset.
        if (adapter != "usb")
            options.tcp = parseTcpAdapter(adapter);
        if (!profile.empty())
            options.profile = profileArg(profile);
        if (!model.empty())
            options.backupModel = modelCodeArg(model);
        if (!runsModel.empty())
            options.runs.model = modelCodeArg(runsModel);
    }
};

// Prints the message and points to the chosen command's help or to the general help; returns
// Usage, the status that help lists as 2.
int usageError(const std::string& message, const CommandLine& line, std::ostream& err) {
    err << "torvik-cli: " << message << "\n";
    const std::string command = line.selected();
    if (command.empty())
        err << "Run torvik-cli --help for the commands and options.\n";
    else
        err << "Run torvik-cli " << command << " --help for its options.\n";
    return Usage;
}

int runCommandLine(const std::vector<std::string>& args, const Environment& env) {
    CommandLine line;
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        line.app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // CLI11 signals --help as a ParseError with the success exit code; that case prints help
        // to standard output and returns Ok instead of a usage error.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            env.out << line.app.help();
            return Ok;
        }
        return usageError(e.what(), line, env.err);
    }
    // finish runs only after parsing succeeded, so every converted text has passed its validator.
    line.finish();
    const Options& o = line.options;
    // --version is accepted only with no command.
    if (line.version) {
        if (!o.command.empty())
            return usageError("--version takes no command", line, env.err);
        env.out << versionReport("torvik-cli");
        return Ok;
    }
    if (o.command.empty())
        return usageError("a command is required", line, env.err);
    // Flash needs a FILE or --resume; having both was already refused by the parser.
    if (o.command == "flash" && o.file.empty() && !o.resume)
        return usageError("flash needs FILE or --resume", line, env.err);
    if (o.command == "doctor") {
        DoctorEnv doctor = systemDoctorEnv();
        doctor.transport = &env.transport;
        if (o.tcp)
            doctor.tcp = TcpTarget{o.tcp->host, o.tcp->port};
        // Seconds to milliseconds: the default 5 gives 5000, and the maximum 3600 gives 3,600,000,
        // well within uint32_t.
        doctor.timeoutMs = static_cast<uint32_t>(o.timeoutSeconds) * 1000;
        return doctorCommand(std::move(doctor), env.out);
    }
    if (o.command == "firmware-db")
        return firmwareDbCommand(o.dbUrl, env.out, env.err);
    if (o.command == "backups")
        return listBackups(settings::BackupStore::defaultFolder(), o.backupModel, env.out, env.err);
    if (o.command == "runs")
        return runsCommand(runs::RunLibrary::defaultFolder(), o.runs, env.out, env.err);
    // With two files the comparison needs no ESC; with only A, diff-settings goes on to the device
    // path below.
    if (o.command == "diff-settings" && !o.otherFile.empty())
        return diffSettingsFiles(o.file, o.otherFile, env.out, env.err);
    // Every remaining command needs the ESC; only the fields listed are passed on, so dbUrl,
    // otherFile, backupModel and the runs options do not reach runDeviceCommand.
    DeviceCommand command;
    command.command = o.command;
    command.tcp = o.tcp;
    command.timeoutSeconds = o.timeoutSeconds;
    command.file = o.file;
    command.basic = o.basic;
    command.force = o.force;
    command.noBackup = o.noBackup;
    command.resume = o.resume;
    command.yes = o.yes;
    command.byRow = o.byRow;
    command.profile = o.profile;
    command.blackBox = o.blackBox;
    return runDeviceCommand(command, env);
}

}  // namespace

// Any exception escaping the command line is reported on the error stream and ends with Failure,
// the status that help lists as 1.
int run(const std::vector<std::string>& args, const Environment& env) {
    try {
        return runCommandLine(args, env);
    } catch (const std::exception& e) {
        env.err << "torvik-cli: " << e.what() << "\n";
    } catch (...) {
        env.err << "torvik-cli: unexpected error\n";
    }
    return Failure;
}

}  // namespace torvik::cli
