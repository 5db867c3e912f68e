// torvik-panel's command line: arguments separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "link/tcp_adapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    size_t start = 0;
    // Using <= yields a final empty argument after a trailing NUL, and one empty argument for
    // empty input. For example, "a\0b\0" becomes "a", "b" and "".
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\0', start), text.size());
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string error;
    const auto options = torvik::ParsePanelArguments(args, error);
    // Accepted options that carry a TCP adapter must never have port 0.
    if (options && options->tcpAdapter && options->tcpAdapter->port == 0)
        __builtin_trap();
    (void)torvik::parseTcpAdapter(text);
    return 0;
}
