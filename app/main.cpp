#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/torvik_panel_app.h"

namespace {

std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// --help and --version print to standard output and end the program; nullopt otherwise.
std::optional<int> answerAndExit(const torvik::PanelOptions& options) {
    if (options.help) {
        std::fwrite(torvik::PanelUsage().data(), 1, torvik::PanelUsage().size(), stdout);
        return 0;
    }
    if (options.version) {
        const std::string text = torvik::PanelVersion();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer before QApplication, which needs a display. A command line
    // that does not parse yet may hold Qt's own options (-platform ...): it is read again below.
    {
        std::string error;
        if (const auto early = torvik::ParsePanelArguments(arguments(argc, argv), error))
            if (const auto status = answerAndExit(*early))
                return *status;
    }
    // QApplication takes its own options out of argv first.
    torvik::CTorvikPanelApp app(argc, argv);
    std::string error;
    const auto options = torvik::ParsePanelArguments(arguments(argc, argv), error);
    if (!options) {
        std::fprintf(stderr, "torvik-panel: %s\n%.*s", error.c_str(),
                     static_cast<int>(torvik::PanelUsage().size()), torvik::PanelUsage().data());
        return torvik::kUsageExitStatus;
    }
    if (const auto status = answerAndExit(*options))
        return *status;
    if (const auto conflict = torvik::PanelOptionsConflict(*options)) {
        std::fprintf(stderr, "torvik-panel: %s\n", conflict->c_str());
        return torvik::kUsageExitStatus;
    }
    return app.InitInstance(*options);
}
