// torvik-esc-sim: the simulated ESC behind a Wi-Fi link adapter, served over TCP on 127.0.0.1.
// One client at a time; the ESC announces itself on every new connection.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/model/embedded_catalogue.h"
#include "link/data_block.h"
#include "link/link_base.h"
#include "link/tcp_adapter.h"
#include "platform/tcp/tcp_server.h"
#include "sim/blackbox_gen.h"
#include "sim/demo_device.h"
#include "sim/esc_service.h"
#include "sim/esc_simulator.h"

namespace {

using namespace torvik;

constexpr const char* kAddress = "127.0.0.1";
std::string usage() {
    return "usage: torvik-esc-sim [options]\n"
           "Serves a simulated ESC as a Wi-Fi link adapter on 127.0.0.1.\n"
           "\n"
           "  --port N                  TCP port (default " +
           std::to_string(defaultTcpPort()) +
           "; 0 picks a free one)\n"
           "  --table gt|mini|xl        demo model whose identity and settings blocks the ESC has\n"
           "                            (default gt, the Zentra GT)\n"
           "  --model CHAR|0xNN         model code\n"
           "  --version LETTER NUMBER   firmware version, e.g. V 21 for V2.1\n"
           "  --feature-level N         feature level\n"
           "  --level-after-update N    feature level the ESC reports after a firmware update\n"
           "                            (default 17); an update is an upload of one of the\n"
           "                            panel's embedded images or of a --known-firmware file,\n"
           "                            after which the ESC restarts (the connection closes)\n"
           "                            as the image's model and version\n"
           "  --known-firmware FILE     one more firmware container (.fwu) the ESC recognises\n"
           "  --direct-handshake        announce with 0xA3 instead of 0x13\n"
           "  --additive-check          answer reads with the additive check word\n"
           "  --blackbox-layout NAME    BlackBox record layout: standard (default), basic, "
           "extended,\n"
           "                            or none for an ESC without a BlackBox\n"
           "  --blackbox-runs N         runs in the BlackBox (default 3)\n"
           "  --blackbox-seed N         seed of the BlackBox values (default 1)\n"
           "  --verbose                 print every byte in both directions\n"
           "  --announce-interval-ms N  repeat an unanswered announcement every N ms (default " +
           std::to_string(sim::EscService::kReannounce.count()) +
           ")\n"
           "  --max-bytes-per-ms N      send at most N bytes per millisecond towards the panel,\n"
           "                            as a slow Wi-Fi adapter does (default: no limit)\n"
           "faults:\n"
           "  --reject-first-blocks N   reject the first N block writes\n"
           "  --reject-all              reject every block write\n"
           "  --silent-after N          send nothing more after N bytes\n"
           "  --wrong-check-words       damage the check word of every read answer\n"
           "  --announce-instead-of-count  answer the next identification with 0x13\n"
           "  --no-answer CODE          never answer reads of this block code (repeatable)\n"
           "  --header-answer BYTE      answer write headers with BYTE instead of 0xA3\n"
           "restarts (the ESC resets and announces itself; the connection stays open):\n"
           "  --restart-after-ms N      N ms after the client connects\n"
           "  --restart-on-code CODE    when the host names this read or write code\n"
           "  --restart-after-block N   when the next block follows the N-th firmware block\n";
}

// Numbers in decimal or 0x hexadecimal, within [0, max].
std::optional<long> parseNumber(std::string_view text, long max) {
    if (text.empty())
        return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(s.c_str(), &end, 0);
    if (errno != 0 || end != s.c_str() + s.size() || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// A model code: one character, or a number.
std::optional<uint8_t> parseCode(std::string_view text) {
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9'))
        return static_cast<uint8_t>(text[0]);
    if (auto n = parseNumber(text, 0xFF))
        return static_cast<uint8_t>(*n);
    return std::nullopt;
}

std::string versionText(uint8_t letter, uint8_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%0.1f", letter, number / 10.0);
    return text;
}

TcpServer* g_server = nullptr;

void onSignal(int) {
    if (g_server)
        g_server->stop();
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "torvik-esc-sim: %s\n%s", message.c_str(), usage().c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = defaultTcpPort();
    demo::DemoModel table = demo::DemoModel::ZentraGT;
    std::optional<uint8_t> model;
    std::optional<std::pair<uint8_t, uint8_t>> version;
    std::optional<uint8_t> featureLevel;
    uint8_t levelAfterUpdate = 17;
    std::vector<std::string> firmwareFiles;
    bool verbose = false;
    bool directHandshake = false;
    bool additive = false;
    std::optional<long> announceInterval;
    std::optional<long> restartAfterMs;
    std::optional<long> maxBytesPerMs;
    sim::SimFaults faults;
    sim::BlackBoxGenOptions blackBox;
    bool withBlackBox = true;

    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        auto number = [&](long max) -> std::optional<long> {
            const auto v = value();
            return v ? parseNumber(*v, max) : std::nullopt;
        };
        if (a == "--help" || a == "-h") {
            std::printf("%s", usage().c_str());
            return 0;
        } else if (a == "--port") {
            const auto n = number(0xFFFF);
            if (!n)
                return usageError("--port needs a number from 0 to 65535");
            port = static_cast<uint16_t>(*n);
        } else if (a == "--table") {
            const auto v = value();
            const auto m = v ? demo::demoModelFromKey(*v) : std::nullopt;
            if (!m)
                return usageError("--table needs gt, mini or xl");
            table = *m;
        } else if (a == "--model") {
            const auto v = value();
            model = v ? parseCode(*v) : std::nullopt;
            if (!model)
                return usageError("--model needs a character or a number up to 0xFF");
        } else if (a == "--version") {
            const auto letter = value();
            const auto n = number(0xFF);
            if (!letter || letter->size() != 1 || !n)
                return usageError("--version needs a letter and a number, e.g. V 21");
            version = std::pair{static_cast<uint8_t>((*letter)[0]), static_cast<uint8_t>(*n)};
        } else if (a == "--feature-level") {
            const auto n = number(0xFF);
            if (!n)
                return usageError("--feature-level needs a number up to 255");
            featureLevel = static_cast<uint8_t>(*n);
        } else if (a == "--level-after-update") {
            const auto n = number(0xFF);
            if (!n)
                return usageError("--level-after-update needs a number up to 255");
            levelAfterUpdate = static_cast<uint8_t>(*n);
        } else if (a == "--known-firmware") {
            const auto v = value();
            if (!v)
                return usageError("--known-firmware needs a file");
            firmwareFiles.emplace_back(*v);
        } else if (a == "--direct-handshake") {
            directHandshake = true;
        } else if (a == "--additive-check") {
            additive = true;
        } else if (a == "--blackbox-layout") {
            const auto v = value();
            const auto layout = v ? sim::blackBoxLayoutByName(*v) : std::nullopt;
            if (v && *v == "none")
                withBlackBox = false;
            else if (!layout)
                return usageError("--blackbox-layout needs standard, basic, extended or none");
            else
                blackBox.layout = *layout;
        } else if (a == "--blackbox-runs") {
            const auto n = number(1000);
            if (!n)
                return usageError("--blackbox-runs needs a number up to 1000");
            blackBox.runs = static_cast<int>(*n);
        } else if (a == "--blackbox-seed") {
            const auto n = number(0xFFFFFFFF);
            if (!n)
                return usageError("--blackbox-seed needs a number up to 4294967295");
            blackBox.seed = static_cast<uint32_t>(*n);
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--reject-first-blocks") {
            const auto n = number(1000000);
            if (!n)
                return usageError("--reject-first-blocks needs a number");
            faults.rejectFirstBlocks = static_cast<int>(*n);
        } else if (a == "--reject-all") {
            faults.rejectAll = true;
        } else if (a == "--silent-after") {
            const auto n = number(0x7FFFFFFF);
            if (!n)
                return usageError("--silent-after needs a number");
            faults.silentAfterBytes = *n;
        } else if (a == "--wrong-check-words") {
            faults.wrongCheckWords = true;
        } else if (a == "--announce-instead-of-count") {
            faults.announceInsteadOfCount = true;
        } else if (a == "--no-answer") {
            const auto n = number(0xFF);
            if (!n)
                return usageError("--no-answer needs a block code");
            faults.noAnswerCodes.insert(static_cast<uint8_t>(*n));
        } else if (a == "--header-answer") {
            const auto n = number(0xFF);
            if (!n)
                return usageError("--header-answer needs a byte");
            faults.headerAnswer = static_cast<uint8_t>(*n);
        } else if (a == "--announce-interval-ms") {
            announceInterval = number(3600000);
            if (!announceInterval || *announceInterval == 0)
                return usageError("--announce-interval-ms needs a number from 1 to 3600000");
        } else if (a == "--max-bytes-per-ms") {
            maxBytesPerMs = number(1000000);
            if (!maxBytesPerMs || *maxBytesPerMs == 0)
                return usageError("--max-bytes-per-ms needs a number from 1 to 1000000");
        } else if (a == "--restart-after-ms") {
            restartAfterMs = number(86400000);
            if (!restartAfterMs)
                return usageError("--restart-after-ms needs a number of milliseconds");
        } else if (a == "--restart-on-code") {
            const auto n = number(0xFF);
            if (!n || *n == 0)
                return usageError("--restart-on-code needs a block code from 0x01 to 0xFF");
            faults.restartOnCode = static_cast<uint8_t>(*n);
        } else if (a == "--restart-after-block") {
            const auto n = number(255);
            if (!n || *n == 0)
                return usageError("--restart-after-block needs a number from 1 to 255");
            faults.restartAfterBlock = static_cast<int>(*n);
        } else {
            return usageError("unknown option " + std::string(a));
        }
    }

    sim::EscSimulator device;
    sim::setUpDemoDevice(device, table);
    sim::SimIdentity identity = device.identity();
    if (model)
        identity.modelCode = *model;
    if (version) {
        identity.versionLetter = version->first;
        identity.versionNumber = version->second;
    }
    if (featureLevel)
        identity.featureLevel = *featureLevel;
    device.setIdentity(identity);
    device.setHandshake(directHandshake ? sim::HandshakeKind::Direct
                                        : sim::HandshakeKind::Announce);
    device.setCheckKind(additive ? sim::CheckKind::Additive : sim::CheckKind::Crc);
    device.faults() = faults;
    device.setLevelAfterUpdate(levelAfterUpdate);
    for (const uint16_t id : embeddedFirmwareIds()) {
        const auto image = embeddedFirmware(id);
        (void)device.addKnownFirmware({image.begin(), image.end()});
    }
    for (const std::string& file : firmwareFiles) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> container{std::istreambuf_iterator<char>(in), {}};
        if (!in.good() && !in.eof())
            return usageError("--known-firmware: cannot read " + file);
        if (!device.addKnownFirmware(container))
            return usageError("--known-firmware: " + file +
                              " is no firmware container with a model code");
    }
    if (withBlackBox)
        sim::installBlackBox(device, sim::generateBlackBox(blackBox));

    TcpServer server;
    if (!server.listen(kAddress, port)) {
        std::fprintf(stderr, "torvik-esc-sim: %s\n", server.error().c_str());
        return 1;
    }
    g_server = &server;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const auto& info = demo::demoModelInfo(table);
    std::printf(
        "torvik-esc-sim: %.*s tables, model code 0x%02X, %s, feature level %u; listening on "
        "%s:%u\n",
        static_cast<int>(info.name.size()), info.name.data(), identity.modelCode,
        versionText(identity.versionLetter, identity.versionNumber).c_str(), identity.featureLevel,
        kAddress, server.port());
    std::fflush(stdout);

    sim::EscService service(device, stdout, verbose);
    if (announceInterval)
        service.setAnnounceInterval(std::chrono::milliseconds(*announceInterval));
    if (restartAfterMs)
        service.setRestartAfter(std::chrono::milliseconds(*restartAfterMs));
    if (maxBytesPerMs)
        service.setMaxBytesPerMs(static_cast<size_t>(*maxBytesPerMs));
    const bool ok = server.run(service);
    g_server = nullptr;
    if (!ok) {
        std::fprintf(stderr, "torvik-esc-sim: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("torvik-esc-sim: stopped\n");
    return 0;
}
