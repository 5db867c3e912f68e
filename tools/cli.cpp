#include "tools/cli.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

#include "diagnose/build_report.h"
#include "link/device_identity.h"
#include "link/tcp_adapter.h"
#include "link/torvik_link_core.h"
#include "pages/model/param_block.h"
#include "platform/event_sink.h"
#include "platform/file_io.h"
#include "platform/http/http_client.h"
#include "platform/utf8_text.h"
#include "runs/model/run_library.h"
#include "settings/model/backup_store.h"
#include "settings/model/settings_file.h"
#include "tools/cli_blackbox.h"
#include "tools/cli_doctor.h"
#include "tools/cli_firmware_db.h"
#include "tools/cli_flash.h"
#include "tools/cli_runs.h"
#include "tools/cli_settings.h"
#include "torvik/build_config.h"

namespace torvik::cli {

namespace {

constexpr int kDefaultTimeoutSeconds = 5;
constexpr int kMaxTimeoutSeconds = 3600;
constexpr uint32_t kReopenIntervalMs = 250;
// Longest wait for the outcome of one transfer (the link's own limits end every transfer
// sooner; this only guards against a link that posts nothing).
constexpr int kTransferGuardMs = 60000;
// How long a failed write is watched for the loss that follows a restart of the device.
constexpr int kRestartProbeMs = 50;
// The word a person types to confirm a write of settings.
constexpr std::string_view kConfirmWord = "yes";

// One profile of a settings file into a slot of the connected ESC, both 0-based.
struct ProfileCopy {
    unsigned from = 0;
    unsigned to = 0;
};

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
    std::optional<ProfileCopy> profile;
    std::string dbUrl = build::kFirmwareDbUrl;
    std::optional<uint8_t> backupModel;
    BlackBoxOutput blackBox;
    RunsOptions runs;
};

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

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
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return static_cast<uint8_t>(value);
    }
    const auto value = decimal(text, 0xFF);
    return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}

// "FROM:TO", 1-based as the panel lists the profiles.
std::optional<ProfileCopy> profileArg(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto from = decimal(text.substr(0, colon), 256);
    const auto to = decimal(text.substr(colon + 1), 256);
    if (!from || !to || *from == 0 || *to == 0)
        return std::nullopt;
    return ProfileCopy{*from - 1, *to - 1};
}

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
    std::string adapter = "usb";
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
        CLI::Option* image = flash->add_option("FILE", o.file, "the firmware container");
        CLI::Option* force =
            flash->add_flag("--force", o.force, "flash an image made for another model");
        CLI::Option* noBackup =
            flash->add_flag("--no-backup", o.noBackup,
                            "flash without a backup when the settings cannot be read or saved");
        flash
            ->add_flag("--resume", o.resume,
                       "write the image of a write that was cut off to its ESC again (from the "
                       "flash journal)")
            ->excludes(image)
            ->excludes(force)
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
        load->add_option("--profile", profile,
                         "copy profile FROM of the file into slot TO of the ESC (1-based)")
            ->type_name("FROM:TO")
            ->check(textCheck([](const std::string& v) { return profileArg(v).has_value(); },
                              "takes FROM:TO, two profile numbers from 1", ""));
        CLI::App* diff = command("diff-settings",
                                 "compare two settings files, or a file with the connected ESC");
        diff->add_option("A", o.file, "a settings file (the older side of two)")->required();
        diff->add_option("B", o.otherFile, "a second settings file; without it the ESC's settings");
        command("backups", "list the backups taken before firmware writes, newest first")
            ->add_option("--model", model, "only the backups of this model code")
            ->type_name("CODE")
            ->check(textCheck([](const std::string& v) { return modelCodeArg(v).has_value(); },
                              "takes a model code such as 0x5A", ""));

        app.require_subcommand(0, 1);
        app.footer(
            "Run torvik-cli COMMAND --help for a command's options.\n"
            "Exit status: 0 ok, 1 a transfer or file failed, 2 usage error, 3 no adapter "
            "found, 4 the ESC did not answer.");
    }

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

    CLI::App* command(const std::string& name, const std::string& description) {
        CLI::App* sub = app.add_subcommand(name, description);
        sub->footer(
            "The program's options (--adapter, --timeout) may come before or after the "
            "command.");
        return sub;
    }

    void file(CLI::App* sub, const std::string& description) {
        sub->add_option("FILE", options.file, description)->required();
    }

    // The command given, also after a failed parse; empty when none.
    [[nodiscard]] std::string selected() const {
        const auto commands = app.get_subcommands();
        return commands.empty() ? std::string() : commands.front()->get_name();
    }

    // After a successful parse: the texts the validators accepted, converted.
    void finish() {
        options.command = selected();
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

int usageError(const std::string& message, const CommandLine& line, std::ostream& err) {
    err << "torvik-cli: " << message << "\n";
    const std::string command = line.selected();
    if (command.empty())
        err << "Run torvik-cli --help for the commands and options.\n";
    else
        err << "Run torvik-cli " << command << " --help for its options.\n";
    return Usage;
}

// The ESC's settings as the settings commands read them.
struct DeviceSettings {
    std::vector<uint8_t> block;
    uint8_t readCode = 0;  // 0x83, or 0x82 when the extended read went unanswered
    std::vector<uint8_t> table;
};

uint8_t writeCodeFor(uint8_t readCode) {
    return readCode == CmdReadParams ? CmdWriteParams : CmdWriteParamsExt;
}

uint8_t readCodeFor(uint8_t writeCode) {
    return writeCode == CmdWriteParams ? CmdReadParams : CmdReadParamsExt;
}

class Session final : public FlashConnection {
  public:
    Session(const Environment& env, const Options& options)
        : env_(env), options_(options), link_(env.transport, env.clock) {}
    ~Session() override { link_.runWorker(false); }

    int run() {
        const std::string& command = options_.command;
        // A file that does not load is refused before the device is looked for.
        if (const int status = loadInput(); status != Ok)
            return status;
        if (options_.tcp && !link_.useWifiPort(options_.tcp->host, options_.tcp->port)) {
            env_.err << "torvik-cli: " << options_.tcp->host << " is not an IPv4 address\n";
            return Usage;
        }
        if (const int status = connect(); status != Ok)
            return status;
        identity_ = link_.identity();
        if (command == "identify")
            return identify();
        if (command == "read-params")
            return readParams();
        if (command == "read-attrib")
            return readAttrib();
        if (command == "write-params")
            return writeParams();
        if (command == "blackbox")
            return blackBox();
        if (command == "save-settings")
            return saveSettings();
        if (command == "load-settings")
            return loadSettings();
        if (command == "diff-settings")
            return diffWithDevice();
        return flash();
    }

  private:
    using Events = std::vector<PostedEvent>;

    // The command's input file, read whole (a regular file within its size cap) before the link
    // is opened, so that nothing can hold the link while a file is read.
    int loadInput() {
        const std::string& command = options_.command;
        std::string error;
        if (command == "load-settings" || command == "diff-settings") {
            settings::ParseResult parsed = settings::loadSettingsFile(options_.file);
            if (!parsed.file) {
                // The model's message names the file.
                env_.err << "torvik-cli: " << terminalText(parsed.error)
                         << (command == "load-settings" ? "; nothing written\n" : "\n");
                return Failure;
            }
            file_ = std::move(parsed.file);
        } else if (command == "write-params") {
            std::string bytes;
            error = readRegularFile(options_.file, kLinkBufferSize - 2, bytes);
            if (error.empty() && bytes.empty())
                error = options_.file + ": empty; a parameter block has 1 to " +
                        std::to_string(kLinkBufferSize - 2) + " bytes";
            params_.assign(bytes.begin(), bytes.end());
        } else if (command == "flash" && !options_.resume) {
            std::string bytes;
            error = readRegularFile(options_.file, FirmwareContainer::kMaxBytes, bytes);
            container_.emplace(bytes.begin(), bytes.end());
        }
        if (error.empty())
            return Ok;
        env_.err << "torvik-cli: " << terminalText(error) << "; nothing written\n";
        return Failure;
    }

    // Waits for the device's identity; the port is opened again while it is not connected.
    int connect() {
        link_.setOwnerWindow(&sink_);
        link_.resetLink();
        link_.runWorker(true);
        link_.setReportIdentity(true);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(options_.timeoutSeconds);
        bool everOpen = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (sink_.waitUntil([](const Events& e) { return hasEvent(e, IdentityReceived); },
                                static_cast<int>(kReopenIntervalMs))) {
                // The transfers follow one another directly; idle polls would only compete.
                link_.activePort()->keepAliveEnabled = false;
                return Ok;
            }
            everOpen = everOpen || link_.activePort()->hasHandle();
            if (!link_.activePort()->hasHandle()) {
                link_.activePort()->state = Closed;
                (void)link_.openPort();
            }
        }
        if (!everOpen && !link_.activePort()->hasHandle()) {
            env_.err << "torvik-cli: no adapter found "
                     << (options_.tcp ? "at " + link_.wifiPort.peerText() : std::string("on USB"))
                     << "\n";
            return NoDevice;
        }
        env_.err << "torvik-cli: the adapter is there, but no device answered within "
                 << options_.timeoutSeconds << " s\n";
        return Timeout;
    }

    static bool hasEvent(const Events& events, uint32_t code, std::optional<intptr_t> lParam = {},
                         size_t from = 0) {
        for (size_t i = from; i < events.size(); ++i) {
            if (events[i].message == kLinkEventMessage && events[i].wParam == code &&
                (!lParam || events[i].lParam == *lParam))
                return true;
        }
        return false;
    }

    using Codes = std::vector<std::pair<uint32_t, std::optional<intptr_t>>>;

    // The next link event from index `seen` on that one of `codes` matches (with lParam when
    // given); `seen` moves past it. None when the guard expires.
    std::optional<PostedEvent> nextEvent(size_t& seen, const Codes& codes,
                                         int guardMs = kTransferGuardMs) {
        std::optional<PostedEvent> found;
        sink_.waitUntil(
            [&](const Events& events) {
                while (seen < events.size()) {
                    const PostedEvent& e = events[seen++];
                    if (e.message != kLinkEventMessage)
                        continue;
                    for (const auto& [code, lParam] : codes) {
                        if (e.wParam == code && (!lParam || e.lParam == *lParam)) {
                            found = e;
                            return true;
                        }
                    }
                }
                return false;
            },
            guardMs);
        return found;
    }

    std::optional<PostedEvent> waitForAny(size_t from, const Codes& codes) {
        return nextEvent(from, codes);
    }

    int identify() {
        const DeviceIdentity id = identity_;
        auto field = [&](const char* name, uint8_t value, bool printable) {
            env_.out << name << "=";
            if (printable && value >= 0x20 && value < 0x7F)
                env_.out << static_cast<char>(value);
            else if (printable)
                env_.out << hexByte(value);
            else
                env_.out << static_cast<unsigned>(value);
            env_.out << "\n";
        };
        env_.out << "modelCode=" << hexByte(id.modelCode) << "\n";
        env_.out << "identityMarker=" << hexByte(id.identityMarker) << "\n";
        field("versionLetter", id.versionLetter, true);
        field("versionNumber", id.versionNumber, false);
        field("featureLevel", id.featureLevel, false);
        field("subVersionLetter", id.subVersionLetter, true);
        field("subVersionNumber", id.subVersionNumber, false);
        env_.out << "version=" << terminalText(id.shortVersion()) << "\n";
        if (id.hasSubVersion())
            env_.out << "longVersion=" << terminalText(id.longVersion()) << "\n";
        if (id.identityMarker != DeviceIdentity::kValidMarker)
            env_.err << "torvik-cli: warning: identity marker is not 0xA8\n";
        return Ok;
    }

    // Reads a block and waits for its outcome. With `fallBack`, a read of 0x83 that stalls for
    // 400 ms is abandoned and replaced by the plain 0x82 read, as the panel does.
    int readBlock(DataBlock& block, const std::function<bool()>& request, const char* what,
                  bool fallBack = true) {
        for (;;) {
            const size_t from = sink_.events().size();
            if (!request()) {
                env_.err << "torvik-cli: the link stayed busy; " << what << " not read\n";
                return Failure;
            }
            const uint8_t code = block.code;
            const auto e = waitForAny(from, {{ReadDone, code},
                                             {ReadFailed, code},
                                             {ReadTimeout, code},
                                             {LinkLost, std::nullopt}});
            if (!e)
                return guardExpired(what);
            if (e->wParam == ReadDone)
                return Ok;
            if (e->wParam == ReadTimeout && code == CmdReadParamsExt && fallBack) {
                env_.err << "torvik-cli: no answer to the extended read; reading the basic form\n";
                link_.abandonRead();
                link_.paramBlock.code = CmdReadParams;
                continue;
            }
            if (e->wParam == ReadTimeout) {
                link_.abandonRead();
                env_.err << "torvik-cli: the device stopped answering; " << what << " not read\n";
                return Timeout;
            }
            if (e->wParam == LinkLost) {
                env_.err << "torvik-cli: the device was lost; " << what << " not read\n";
                return Timeout;
            }
            env_.err << "torvik-cli: " << what << " arrived damaged (check word mismatch)\n";
            return Failure;
        }
    }

    int guardExpired(const char* what) {
        env_.err << "torvik-cli: no outcome for " << what << "\n";
        return Timeout;
    }

    int saveTo(const std::string& path, const DataBlock& block, const char* what) {
        const std::string error = writeFileAtomically(
            path,
            std::string_view(reinterpret_cast<const char*>(block.data.data()), block.data.size()));
        if (!error.empty()) {
            env_.err << "torvik-cli: cannot write " << terminalText(error) << "\n";
            return Failure;
        }
        env_.out << what << ": " << block.data.size() << " bytes (code " << hexByte(block.code)
                 << ") written to " << path << "\n";
        return Ok;
    }

    // The parameter block with 0x83, or 0x82 when the extended read goes unanswered.
    int readParamBlock() {
        link_.paramBlock.code = CmdReadParamsExt;
        return readBlock(
            link_.paramBlock, [&] { return link_.requestParamBlock(link_.paramBlock.code); },
            "parameter block");
    }

    int readAttribTable() {
        DataBlock& block = link_.attribTableBlock;
        block.code = CmdReadAttribTable;
        return readBlock(
            block, [&] { return link_.beginRead(block); }, "attribute table");
    }

    int readParams() {
        const int status = readParamBlock();
        return status == Ok ? saveTo(options_.file, link_.paramBlock, "parameter block") : status;
    }

    int readAttrib() {
        const int status = readAttribTable();
        return status == Ok ? saveTo(options_.file, link_.attribTableBlock, "attribute table")
                            : status;
    }

    int readSettings(DeviceSettings& settings) {
        if (const int status = readParamBlock(); status != Ok)
            return status;
        settings.block = link_.paramBlock.data;
        settings.readCode = link_.paramBlock.code;
        if (const int status = readAttribTable(); status != Ok)
            return status;
        settings.table = link_.attribTableBlock.data;
        return Ok;
    }

    [[nodiscard]] settings::SettingsFile settingsFile(const DeviceSettings& settings) const {
        return settings::makeSettingsFile(
            identity_, settings::defaultModelName(identity_.modelCode), settings.readCode,
            settings.block, settings.table, settings::utcTimestampNow());
    }

    // Head (0x91), then data (0x95); a read that fails in any way exits with 1.
    int blackBox() {
        DataBlock& head = link_.blackBoxHead;
        DataBlock& data = link_.blackBoxData;
        if (readBlock(
                head, [&] { return link_.requestBlackBox(CmdReadBlackBoxHead); },
                "BlackBox head") != Ok ||
            readBlock(
                data, [&] { return link_.requestBlackBox(CmdReadBlackBoxData); },
                "BlackBox data") != Ok)
            return Failure;
        const int status = writeBlackBox(head, data, options_.blackBox, env_.out, env_.err);
        if (options_.blackBox.noStore)
            return status;
        // The settings the runs were made with, read alongside; the runs are kept without them
        // when they cannot be read.
        DeviceSettings settings;
        std::optional<runs::RunSettings> ran;
        if (readSettings(settings) == Ok)
            ran = runs::RunSettings{settings.readCode, settings.block, settings.table};
        const int stored = storeBlackBoxRuns(runs::RunLibrary::defaultFolder(), identity_, head,
                                             data, ran, env_.err);
        return status != Ok ? status : stored;
    }

    // Waits for the end of a write of `code`, drawing progress on event 22 and telling
    // `accepted` how many blocks were taken; `done` is that number at the end.
    int finishWrite(size_t from, uint8_t code, const char* what, int total,
                    const std::function<void(unsigned)>& accepted = {}, unsigned* done = nullptr) {
        Codes codes = {{WriteDone, code}, {WriteFailed, code}, {LinkLost, std::nullopt}};
        if (total > 0)
            codes.push_back({WriteProgress, std::nullopt});
        unsigned blocks = 0;
        size_t seen = from;
        std::optional<PostedEvent> e;
        // Progress is handled here, not while the sink's lock is held.
        while ((e = nextEvent(seen, codes)) && e->wParam == WriteProgress) {
            blocks = static_cast<unsigned>(total - static_cast<int>(e->lParam));
            progress(static_cast<int>(blocks), total);
            if (accepted)
                accepted(blocks);
        }
        if (e && e->wParam == WriteDone)
            blocks = static_cast<unsigned>(total);
        if (done != nullptr)
            *done = blocks;
        writeEndIndex_ = seen;
        if (total > 0 && e && e->wParam == WriteDone)
            progress(total, total);
        if (total > 0 && env_.terminal)
            env_.out << "\n";  // ends the progress line redrawn in place
        if (!e)
            return guardExpired(what);
        if (e->wParam == WriteDone) {
            env_.out << what << ": done\n";
            return Ok;
        }
        if (e->wParam == WriteFailed) {
            // A device that restarted fails the write and is lost at once.
            const bool restarted =
                nextEvent(seen, {{LinkLost, std::nullopt}}, kRestartProbeMs).has_value();
            env_.err << "torvik-cli: the device " << (restarted ? "restarted during" : "rejected")
                     << " the " << what << "\n";
            return Failure;
        }
        env_.err << "torvik-cli: the device stopped answering during the " << what << "\n";
        return Timeout;
    }

    void progress(int done, int total) {
        if (env_.terminal)
            env_.out << "\rflashing: " << done << " of " << total << " blocks" << std::flush;
        else
            env_.out << "flashing: " << done << " of " << total << " blocks\n";
    }

    // Writes `bytes` as the parameter block with `code` (0xA1 or 0xA2).
    int writeParamBlock(const std::vector<uint8_t>& bytes, uint8_t code, const char* what) {
        DataBlock& block = link_.paramBlock;
        block.data = bytes;
        block.length = static_cast<uint16_t>(bytes.size());
        block.count = 1;
        block.code = code;
        const size_t from = sink_.events().size();
        if (!link_.beginWrite(block)) {
            env_.err << "torvik-cli: the link stayed busy; nothing written\n";
            return Failure;
        }
        return finishWrite(from, code, what, 0);
    }

    int writeParams() {
        return writeParamBlock(params_, options_.basic ? CmdWriteParams : CmdWriteParamsExt,
                               "parameter write");
    }

    int saveSettings() {
        DeviceSettings current;
        if (const int status = readSettings(current); status != Ok)
            return status;
        const settings::SettingsFile file = settingsFile(current);
        if (const std::string error = settings::saveSettingsFile(file, options_.file);
            !error.empty()) {
            env_.err << "torvik-cli: " << terminalText(error) << "\n";
            return Failure;
        }
        env_.out << "settings of " << describeSource(file.source) << ": " << file.block.size()
                 << " bytes (code " << hexByte(file.source.readCode) << "), "
                 << file.profiles.size() << " profiles, saved to " << options_.file << "\n";
        return Ok;
    }

    // Reads the ESC's settings and checks that the loaded file fits them.
    int readAndCheck(DeviceSettings& current) {
        if (const int status = readSettings(current); status != Ok)
            return status;
        if (const std::string why =
                settings::checkAgainstDevice(*file_, identity_, current.block, current.table);
            !why.empty()) {
            env_.err << "torvik-cli: " << options_.file
                     << " does not fit the connected ESC: " << terminalText(why) << "\n";
            return Failure;
        }
        return Ok;
    }

    // --yes, or "yes" typed at a terminal; idle polls keep the link while the person reads.
    bool confirmed() {
        if (options_.yes)
            return true;
        if (!env_.terminal || !env_.inputTerminal) {
            env_.err << "torvik-cli: not written (use --yes)\n";
            return false;
        }
        env_.out << "Write these settings to the ESC? Type " << kConfirmWord
                 << " to confirm: " << std::flush;
        link_.activePort()->keepAliveEnabled = true;
        std::string answer;
        std::getline(env_.in, answer);
        link_.activePort()->keepAliveEnabled = false;
        if (answer != kConfirmWord) {
            env_.err << "torvik-cli: not written\n";
            return false;
        }
        return true;
    }

    int loadSettings() {
        const settings::SettingsFile& file = *file_;
        DeviceSettings current;
        if (const int status = readAndCheck(current); status != Ok)
            return status;
        std::vector<uint8_t> wanted = file.block;
        uint8_t code = file.writeCode();
        if (options_.profile) {
            const auto copied = settings::copyProfile(current.block, file.block,
                                                      options_.profile->from, options_.profile->to);
            if (!copied) {
                env_.err << "torvik-cli: --profile " << options_.profile->from + 1 << ":"
                         << options_.profile->to + 1 << ": the file has "
                         << ParamBlock(file.block).profileCount() << " profiles, the ESC "
                         << ParamBlock(current.block).profileCount() << "; nothing written\n";
                return Failure;
            }
            wanted = std::move(*copied);
            // The ESC's own block with one profile replaced goes back the way it was read.
            code = writeCodeFor(current.readCode);
        }
        const settings::Comparison comparison =
            settings::compareBlocks(current.block, wanted, current.table);
        env_.out << terminalText(settings::formatComparison(comparison));
        if (comparison.empty()) {
            env_.out << "The ESC already has these settings; nothing written.\n";
            return Ok;
        }
        if (!confirmed())
            return Failure;
        if (const int status = writeParamBlock(wanted, code, "settings write"); status != Ok)
            return status;
        return verify(wanted, readCodeFor(code));
    }

    // Reads the block back the way it was written and compares it with what was sent.
    int verify(const std::vector<uint8_t>& written, uint8_t readCode) {
        link_.paramBlock.code = readCode;
        if (const int status = readBlock(
                link_.paramBlock, [&] { return link_.requestParamBlock(readCode); },
                "parameter block", false);
            status != Ok) {
            env_.err << "torvik-cli: the write could not be checked\n";
            return status;
        }
        if (link_.paramBlock.data != written) {
            env_.err << "torvik-cli: the ESC's block read back differs from the one written\n";
            return Failure;
        }
        env_.out << "read back: the ESC holds the written settings\n";
        return Ok;
    }

    int diffWithDevice() {
        DeviceSettings current;
        if (const int status = readAndCheck(current); status != Ok)
            return status;
        env_.out << "--- the connected ESC (" << settings::defaultModelName(identity_.modelCode)
                 << " " << hexByte(identity_.modelCode) << ")\n"
                 << "+++ " << options_.file << " (" << describeSource(file_->source) << ", saved "
                 << file_->savedAt << ")\n"
                 << terminalText(settings::formatComparison(
                        settings::compareBlocks(current.block, file_->block, current.table)));
        return Ok;
    }

    // The firmware write (tools/cli_flash.cpp) on this connection.
    int flash() {
        FlashOptions flash;
        flash.file = options_.file;
        flash.container = std::move(container_);
        flash.resume = options_.resume;
        flash.force = options_.force;
        flash.noBackup = options_.noBackup;
        flash.timeoutSeconds = options_.timeoutSeconds;
        return flashCommand(*this, flash, env_.out, env_.err);
    }

    [[nodiscard]] DeviceIdentity identity() const override { return identity_; }

    [[nodiscard]] std::string adapterName() const override { return link_.adapterName(); }

    [[nodiscard]] bool overTcp() const override { return link_.usesWifiPort(); }

    // Saves the ESC's settings before a firmware write resets them.
    std::optional<std::string> backUp(std::string& why) override {
        const auto folder = settings::BackupStore::defaultFolder();
        if (!folder) {
            why = "no data folder (XDG_DATA_HOME and HOME are unset or not absolute)";
            return std::nullopt;
        }
        DeviceSettings current;
        if (readSettings(current) != Ok) {
            why = "the ESC's settings could not be read";
            return std::nullopt;
        }
        settings::BackupStore store(*folder);
        const settings::SettingsFile file = settingsFile(current);
        const auto path = store.save(file, why);
        if (!path)
            return std::nullopt;
        // Only a backup that reads back whole can restore the settings the write resets.
        const settings::ParseResult check = settings::loadSettingsFile(path->string());
        if (!check.file || check.file->block != file.block) {
            why = "the backup " + path->string() + " does not read back" +
                  (check.file ? std::string() : ": " + check.error);
            return std::nullopt;
        }
        env_.out << "backup of the ESC's settings: " << path->string() << "\n";
        return path->string();
    }

    const DataBlock* loadImage(const std::vector<uint8_t>& container) override {
        return link_.loadImage(container, link_.fileImage) == 0 ? nullptr : &link_.fileImage;
    }

    WriteEnd writeImage(const std::function<void(unsigned)>& accepted) override {
        DataBlock& image = link_.fileImage;
        image.code = CmdWriteFirmware;
        link_.setBlocksTotal(image.count);
        const size_t from = sink_.events().size();
        if (!link_.beginWrite(image)) {
            env_.err << "torvik-cli: the link stayed busy; nothing flashed\n";
            return {Failure, 0};
        }
        WriteEnd end;
        end.status = finishWrite(from, CmdWriteFirmware, "firmware upload", image.count, accepted,
                                 &end.blocksDone);
        return end;
    }

    // The ESC restarts into its new firmware and announces itself; it is not polled meanwhile, so
    // an ESC still busy with the image is not taken for one running the old firmware.
    std::optional<DeviceIdentity> waitForEsc() override {
        Clock& clock = link_.clock();
        const uint32_t limit = static_cast<uint32_t>(options_.timeoutSeconds) * 1000;
        uint32_t start = clock.now();
        uint32_t waited = 0;
        size_t seen = writeEndIndex_;
        link_.setReportIdentity(true);
        while (waited < limit) {
            const auto e =
                nextEvent(seen, {{IdentityReceived, std::nullopt}, {LinkLost, std::nullopt}},
                          static_cast<int>(kReopenIntervalMs));
            if (e && e->wParam == IdentityReceived)
                return link_.identity();
            if (e)
                link_.announceNextIdentity();
            if (!link_.activePort()->hasHandle()) {
                link_.activePort()->state = Closed;
                (void)link_.openPort();
            }
            const uint32_t now = clock.now();
            if (const auto since = ticksSince(start, now)) {
                waited += *since;
            }
            start = now;
        }
        return std::nullopt;
    }

    const Environment& env_;
    const Options& options_;
    RecordingSink sink_;
    TorvikLinkCore link_;
    DeviceIdentity identity_;
    std::optional<settings::SettingsFile> file_;
    std::vector<uint8_t> params_;                    // write-params: the block to write
    std::optional<std::vector<uint8_t>> container_;  // flash: the container file's bytes
    // The first event after the end of the last write.
    size_t writeEndIndex_ = 0;
};

int runCommandLine(const std::vector<std::string>& args, const Environment& env) {
    CommandLine line;
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        line.app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            env.out << line.app.help();
            return Ok;
        }
        return usageError(e.what(), line, env.err);
    }
    line.finish();
    const Options& o = line.options;
    if (line.version) {
        if (!o.command.empty())
            return usageError("--version takes no command", line, env.err);
        env.out << versionReport("torvik-cli");
        return Ok;
    }
    if (o.command.empty())
        return usageError("a command is required", line, env.err);
    if (o.command == "flash" && o.file.empty() && !o.resume)
        return usageError("flash needs FILE or --resume", line, env.err);
    if (o.command == "doctor") {
        DoctorEnv doctor = systemDoctorEnv();
        doctor.transport = &env.transport;
        if (o.tcp)
            doctor.tcp = TcpTarget{o.tcp->host, o.tcp->port};
        doctor.timeoutMs = static_cast<uint32_t>(o.timeoutSeconds) * 1000;
        return doctorCommand(std::move(doctor), env.out);
    }
    if (o.command == "firmware-db")
        return firmwareDbCommand(o.dbUrl, env.out, env.err);
    if (o.command == "backups")
        return listBackups(settings::BackupStore::defaultFolder(), o.backupModel, env.out, env.err);
    if (o.command == "runs")
        return runsCommand(runs::RunLibrary::defaultFolder(), o.runs, env.out, env.err);
    if (o.command == "diff-settings" && !o.otherFile.empty())
        return diffSettingsFiles(o.file, o.otherFile, env.out, env.err);
    Session session(env, o);
    return session.run();
}

}  // namespace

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
