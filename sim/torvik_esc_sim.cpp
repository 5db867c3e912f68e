// torvik-esc-sim: the simulated ESC behind a Wi-Fi link adapter, served over TCP on 127.0.0.1.
// One client at a time; the ESC announces itself on every new connection.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "firmware/model/embedded_catalogue.h"
#include "platform/tcp/tcp_server.h"
#include "sim/blackbox_gen.h"
#include "sim/changed_tables.h"
#include "sim/demo_device.h"
#include "sim/esc_service.h"
#include "sim/esc_simulator.h"
#include "sim/sim_options.h"

namespace {

using namespace torvik;

// The server binds only to the loopback address.
constexpr const char* kAddress = "127.0.0.1";

// Formats a version as its letter followed by the number in tenths: letter 'V' and number 21 give
// "V2.1".
std::string versionText(uint8_t letter, uint8_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%0.1f", letter, number / 10.0);
    return text;
}

// Set while the server runs so the signal handler can reach it. It is cleared afterwards so a late
// signal does nothing.
TcpServer* g_server = nullptr;

void onSignal(int) {
    if (g_server)
        g_server->stop();
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "torvik-esc-sim: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const sim::SimCommandLine line =
        sim::parseSimCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // Without options, the parser produced help or a usage error. Both texts are printed, one of
    // them empty, and the parser's status becomes the exit status.
    if (!line.options) {
        std::fputs(line.out.c_str(), stdout);
        std::fputs(line.err.c_str(), stderr);
        return line.exitStatus;
    }
    const sim::SimOptions& o = *line.options;

    sim::EscSimulator device;
    sim::setUpDemoDevice(device, o.table);
    // Starts from the identity that the demo table set up and replaces only the fields given on
    // the command line.
    sim::SimIdentity identity = device.identity();
    if (o.model)
        identity.modelCode = *o.model;
    if (o.version) {
        identity.versionLetter = o.version->first;
        identity.versionNumber = o.version->second;
    }
    if (o.featureLevel)
        identity.featureLevel = *o.featureLevel;
    device.setIdentity(identity);
    device.setHandshake(o.directHandshake ? sim::HandshakeKind::Direct
                                          : sim::HandshakeKind::Announce);
    device.setCheckKind(o.additive ? sim::CheckKind::Additive : sim::CheckKind::Crc);
    device.faults() = o.faults;
    device.setLevelAfterUpdate(o.levelAfterUpdate);
    if (o.changedTablesAfterUpdate)
        sim::changeGtTablesOnUpdate(device);
    // Every embedded image is registered as known firmware, so uploading one counts as an update.
    // The result of each registration is ignored.
    for (const uint16_t id : embeddedFirmwareIds()) {
        const auto image = embeddedFirmware(id);
        (void)device.addKnownFirmware({image.begin(), image.end()});
    }
    for (const std::string& file : o.firmwareFiles) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> container{std::istreambuf_iterator<char>(in), {}};
        // A file that could not be opened leaves the stream failed without end-of-file and is
        // reported as unreadable. A readable file that is not a container fails at
        // addKnownFirmware instead. Both exit with status 2, like the other usage errors.
        if (!in.good() && !in.eof())
            return usageError("--known-firmware: cannot read " + file);
        if (!device.addKnownFirmware(container))
            return usageError("--known-firmware: " + file +
                              " is no firmware container with a model code");
    }
    if (o.withBlackBox)
        sim::installBlackBox(device, sim::generateBlackBox(o.blackBox));

    TcpServer server;
    if (!server.listen(kAddress, o.port)) {
        std::fprintf(stderr, "torvik-esc-sim: %s\n", server.error().c_str());
        return 1;
    }
    g_server = &server;
    // Zero-initialised, so no flags are set. The same handler stops the server on both SIGINT and
    // SIGTERM.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const auto& info = demo::demoModelInfo(o.table);
    std::printf(
        "torvik-esc-sim: %.*s tables, model code 0x%02X, %s, feature level %u; listening on "
        "%s:%u\n",
        static_cast<int>(info.name.size()), info.name.data(), identity.modelCode,
        versionText(identity.versionLetter, identity.versionNumber).c_str(), identity.featureLevel,
        kAddress, server.port());
    std::fflush(stdout);

    sim::EscService service(device, stdout, o.verbose);
    if (o.announceIntervalMs)
        service.setAnnounceInterval(std::chrono::milliseconds(*o.announceIntervalMs));
    if (o.restartAfterMs)
        service.setRestartAfter(std::chrono::milliseconds(*o.restartAfterMs));
    if (o.maxBytesPerMs)
        service.setMaxBytesPerMs(static_cast<size_t>(*o.maxBytesPerMs));
    // run blocks until the server stops. false means the server failed and gives exit status 1; a
    // stop from the handler leads to status 0.
    const bool ok = server.run(service);
    g_server = nullptr;
    if (!ok) {
        std::fprintf(stderr, "torvik-esc-sim: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("torvik-esc-sim: stopped\n");
    return 0;
}
