#include "tools/cli.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "diagnose/build_report.h"
#include "link/device_identity.h"
#include "link/tcp_adapter.h"
#include "link/torvik_link_core.h"
#include "platform/event_sink.h"
#include "tools/cli_blackbox.h"
#include "tools/cli_doctor.h"
#include "tools/cli_firmware_db.h"

namespace torvik::cli {

namespace {

constexpr int kDefaultTimeoutSeconds = 5;
constexpr uint32_t kReopenIntervalMs = 250;
// Longest wait for the outcome of one transfer (the link's own limits end every transfer
// sooner; this only guards against a link that posts nothing).
constexpr int kTransferGuardMs = 60000;

enum Exit { Ok = 0, Failure = 1, Usage = 2, NoDevice = 3, Timeout = 4 };

const char* const kUsage =
    "usage: torvik-cli [--adapter usb|tcp:HOST[:PORT]] [--timeout SECONDS] COMMAND [ARGS]\n"
    "       torvik-cli --version\n"
    "commands:\n"
    "  identify                      print the connected device's identity\n"
    "  read-params FILE              read the parameter block (0x83, else 0x82) into FILE\n"
    "  read-attrib FILE              read the attribute table into FILE\n"
    "  write-params FILE [--basic]   write FILE as the parameter block (0xA2; 0xA1 with --basic)\n"
    "  flash FILE [--force]          upload a firmware container (refused for another model\n"
    "                                unless --force)\n"
    "  firmware-db [--db URL]        fetch the online firmware database as the panel does and\n"
    "                                print its rows with the model code probed from each image\n"
    "  blackbox [--csv FILE] [--all-runs]\n"
    "                                print the BlackBox summary of the latest run; --csv writes\n"
    "                                the latest run (every run with --all-runs) as CSV\n"

    "  doctor                        check why the adapter does not connect: adapters, access,\n"
    "                                udev rule, seat session (or the Wi-Fi adapter and its ESC)\n";

struct Options {
    std::optional<TcpAdapter> tcp;
    int timeoutSeconds = kDefaultTimeoutSeconds;
    std::string command;
    std::vector<std::string> operands;
    bool basic = false;
    bool force = false;
    BlackBoxOutput blackBox;
};

std::string narrow(const std::u16string& text) {
    std::string s;
    for (char16_t c : text)
        s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return s;
}

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

std::optional<long> number(const std::string& text, long max) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

std::optional<Options> parse(const std::vector<std::string>& args, std::ostream& err) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == "--adapter") {
            const auto v = value();
            if (!v)
                break;
            if (*v == "usb") {
                o.tcp.reset();
            } else if (auto tcp = parseTcpAdapter(*v)) {
                o.tcp = std::move(tcp);
            } else {
                err << "torvik-cli: --adapter takes usb or tcp:HOST[:PORT] with an IPv4 HOST\n";
                return std::nullopt;
            }
        } else if (a == "--timeout") {
            const auto v = value();
            const auto n = v ? number(*v, 3600) : std::nullopt;
            if (!n || *n == 0) {
                err << "torvik-cli: --timeout takes a number of seconds (1 to 3600)\n";
                return std::nullopt;
            }
            o.timeoutSeconds = static_cast<int>(*n);
        } else if (a == "--basic") {
            o.basic = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--csv") {
            const auto v = value();
            if (!v || v->empty()) {
                err << kUsage;
                return std::nullopt;
            }
            o.blackBox.csvPath = *v;
        } else if (a == "--all-runs") {
            o.blackBox.allRuns = true;
        } else if (a.rfind("--", 0) == 0) {
            err << "torvik-cli: unknown option " << a << "\n";
            return std::nullopt;
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.operands.push_back(a);
        }
    }
    const bool needsFile = o.command == "read-params" || o.command == "read-attrib" ||
                           o.command == "write-params" || o.command == "flash";
    const bool blackBoxOptions = !o.blackBox.csvPath.empty() || o.blackBox.allRuns;
    const bool noFile = o.command == "identify" || o.command == "blackbox";
    if (o.command.empty() || (!noFile && !needsFile) ||
        o.operands.size() != (needsFile ? 1u : 0u) || (o.basic && o.command != "write-params") ||
        (o.force && o.command != "flash") || (blackBoxOptions && o.command != "blackbox") ||
        (o.blackBox.allRuns && o.blackBox.csvPath.empty())) {
        err << kUsage;
        return std::nullopt;
    }
    return o;
}

class Session {
  public:
    Session(const Environment& env, const Options& options)
        : env_(env), options_(options), link_(env.transport, env.clock) {}
    ~Session() { link_.runWorker(false); }

    int run() {
        if (options_.tcp && !link_.useWifiPort(options_.tcp->host, options_.tcp->port)) {
            env_.err << "torvik-cli: " << options_.tcp->host << " is not an IPv4 address\n";
            return Usage;
        }
        if (const int status = connect(); status != Ok)
            return status;
        if (options_.command == "identify")
            return identify();
        if (options_.command == "read-params")
            return readParams();
        if (options_.command == "read-attrib")
            return readAttrib();
        if (options_.command == "write-params")
            return writeParams();
        if (options_.command == "blackbox")
            return blackBox();
        return flash();
    }

  private:
    using Events = std::vector<PostedEvent>;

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

    // The first event from index `from` on that one of `codes` matches (with lParam when given).
    std::optional<PostedEvent> waitForAny(
        size_t from, const std::vector<std::pair<uint32_t, std::optional<intptr_t>>>& codes,
        const std::function<void(const PostedEvent&)>& onOther = {}) {
        std::optional<PostedEvent> found;
        size_t seen = from;
        sink_.waitUntil(
            [&](const Events& events) {
                for (; seen < events.size(); ++seen) {
                    const PostedEvent& e = events[seen];
                    if (e.message != kLinkEventMessage)
                        continue;
                    for (const auto& [code, lParam] : codes) {
                        if (e.wParam == code && (!lParam || e.lParam == *lParam)) {
                            found = e;
                            return true;
                        }
                    }
                    if (onOther)
                        onOther(e);
                }
                return false;
            },
            kTransferGuardMs);
        return found;
    }

    int identify() {
        const DeviceIdentity id = DeviceIdentity::FromBlock(link_.paramBlock);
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
        env_.out << "version=" << narrow(id.shortVersion()) << "\n";
        if (id.hasSubVersion())
            env_.out << "longVersion=" << narrow(id.longVersion()) << "\n";
        if (id.identityMarker != DeviceIdentity::kValidMarker)
            env_.err << "torvik-cli: warning: identity marker is not 0xA8\n";
        return Ok;
    }

    // Reads a block and waits for its outcome. A read of 0x83 that stalls for 400 ms is
    // abandoned and replaced by the plain 0x82 read, as the panel does.
    int readBlock(DataBlock& block, const std::function<bool()>& request, const char* what) {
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
            if (e->wParam == ReadTimeout && code == CmdReadParamsExt) {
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
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(block.data.data()),
                   static_cast<std::streamsize>(block.data.size()));
        if (!file) {
            env_.err << "torvik-cli: cannot write " << path << "\n";
            return Failure;
        }
        env_.out << what << ": " << block.data.size() << " bytes (code " << hexByte(block.code)
                 << ") written to " << path << "\n";
        return Ok;
    }

    int readParams() {
        link_.paramBlock.code = CmdReadParamsExt;
        const int status = readBlock(
            link_.paramBlock, [&] { return link_.requestParamBlock(link_.paramBlock.code); },
            "parameter block");
        return status == Ok ? saveTo(options_.operands[0], link_.paramBlock, "parameter block")
                            : status;
    }

    int readAttrib() {
        DataBlock& block = link_.attribTableBlock;
        block.code = CmdReadAttribTable;
        const int status = readBlock(
            block, [&] { return link_.beginRead(block); }, "attribute table");
        return status == Ok ? saveTo(options_.operands[0], block, "attribute table") : status;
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
        return writeBlackBox(head, data, options_.blackBox, env_.out, env_.err);
    }

    std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            env_.err << "torvik-cli: cannot open " << path << "\n";
            return std::nullopt;
        }
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    // Waits for the end of a write of `code`, drawing progress on event 22.
    int finishWrite(size_t from, uint8_t code, const char* what, int total) {
        const auto e =
            waitForAny(from, {{WriteDone, code}, {WriteFailed, code}, {LinkLost, std::nullopt}},
                       [&](const PostedEvent& other) {
                           if (other.wParam != WriteProgress || total == 0)
                               return;
                           progress(total - static_cast<int>(other.lParam), total);
                       });
        if (total > 0 && e && e->wParam == WriteDone)
            progress(total, total);
        if (total > 0)
            env_.out << "\n";
        if (!e)
            return guardExpired(what);
        if (e->wParam == WriteDone) {
            env_.out << what << ": done\n";
            return Ok;
        }
        if (e->wParam == WriteFailed) {
            env_.err << "torvik-cli: the device rejected the " << what << "\n";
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

    int writeParams() {
        const auto bytes = readFile(options_.operands[0]);
        if (!bytes)
            return Failure;
        if (bytes->empty() || bytes->size() > kLinkBufferSize - 2) {
            env_.err << "torvik-cli: a parameter block has 1 to " << kLinkBufferSize - 2
                     << " bytes; " << options_.operands[0] << " has " << bytes->size() << "\n";
            return Failure;
        }
        DataBlock& block = link_.paramBlock;
        block.data = *bytes;
        block.length = static_cast<uint16_t>(bytes->size());
        block.count = 1;
        block.code = options_.basic ? CmdWriteParams : CmdWriteParamsExt;
        const size_t from = sink_.events().size();
        if (!link_.beginWrite(block)) {
            env_.err << "torvik-cli: the link stayed busy; nothing written\n";
            return Failure;
        }
        return finishWrite(from, block.code, "parameter write", 0);
    }

    int flash() {
        DataBlock& image = link_.fileImage;
        if (link_.loadImageFile(options_.operands[0], image) == 0) {
            env_.err << "torvik-cli: " << options_.operands[0]
                     << " is not a usable firmware container\n";
            return Failure;
        }
        const DeviceIdentity device = DeviceIdentity::FromBlock(link_.paramBlock);
        const DeviceIdentity target =
            DeviceIdentity::FromInfo({image.info[0], image.info[1], 0xFFFF, 0xFFFF});
        if (image.info[0] != 0 && target.modelCode != device.modelCode && !options_.force) {
            env_.err << "torvik-cli: the image is for model code " << hexByte(target.modelCode)
                     << ", the device is " << hexByte(device.modelCode)
                     << " (use --force to flash anyway)\n";
            return Failure;
        }
        if (image.info[0] == 0 && !options_.force) {
            env_.err << "torvik-cli: the image names no model (use --force to flash anyway)\n";
            return Failure;
        }
        image.code = CmdWriteFirmware;
        link_.setBlocksTotal(image.count);
        const size_t from = sink_.events().size();
        if (!link_.beginWrite(image)) {
            env_.err << "torvik-cli: the link stayed busy; nothing flashed\n";
            return Failure;
        }
        return finishWrite(from, CmdWriteFirmware, "firmware upload", image.count);
    }

    const Environment& env_;
    const Options& options_;
    RecordingSink sink_;
    TorvikLinkCore link_;
};

}  // namespace

int run(const std::vector<std::string>& args, const Environment& env) {
    if (args.size() == 1 && args[0] == "--version") {
        env.out << versionReport("torvik-cli");
        return Ok;
    }
    if (isDoctorCommand(args)) {
        DoctorEnv doctor = systemDoctorEnv();
        doctor.transport = &env.transport;
        return doctorCommand(args, std::move(doctor), env.out, env.err);
    }
    if (!args.empty() && args[0] == "firmware-db")
        return firmwareDbCommand(args, env.out, env.err);
    const auto options = parse(args, env.err);
    if (!options)
        return Usage;
    Session session(env, *options);
    return session.run();
}

}  // namespace torvik::cli
