// torvik-cli: the link from the command line, for scripting and diagnostics.
#include <unistd.h>

#include <iostream>

#include "platform/hid/hid_hidraw.h"
#include "tools/cli.h"

int main(int argc, char** argv) {
    // The program name is dropped, so run sees only the arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    torvik::cli::Environment env{torvik::HidrawTransport::instance(),
                                 torvik::SteadyClock::instance(),
                                 std::cout,
                                 std::cerr,
                                 std::cin,
                                 isatty(STDOUT_FILENO) != 0,
                                 isatty(STDIN_FILENO) != 0};
    return torvik::cli::run(args, env);
}
