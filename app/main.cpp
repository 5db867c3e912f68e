#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/torvik_panel_app.h"

int main(int argc, char** argv) {
    // QApplication takes its own options (-platform, ...) out of argv first.
    torvik::CTorvikPanelApp app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::string error;
    const auto options = torvik::ParsePanelArguments(args, error);
    if (!options) {
        std::fprintf(stderr, "torvik-panel: %s\n%.*s", error.c_str(),
                     static_cast<int>(torvik::PanelUsage().size()), torvik::PanelUsage().data());
        return torvik::kUsageExitStatus;
    }
    if (options->help) {
        std::fwrite(torvik::PanelUsage().data(), 1, torvik::PanelUsage().size(), stdout);
        return 0;
    }
    return app.InitInstance(*options);
}
