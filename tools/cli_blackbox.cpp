#include "tools/cli_blackbox.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "datalog/model/blackbox_runs.h"
#include "datalog/model/blackbox_summary.h"

namespace torvik::cli {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

int writeBlackBox(const DataBlock& head, const DataBlock& data, const BlackBoxOutput& output,
                  std::ostream& out, std::ostream& err) {
    std::string summary = toUtf8(datalog::ShowBlackBoxSummary(head.data, data.data, data.length));
    if (summary.empty() || summary.back() != '\n')
        summary.push_back('\n');
    out << summary << std::flush;
    if (output.csvPath.empty())
        return 0;

    const datalog::BlackBoxLog log(head.data, data.data, data.length);
    const std::string csv = datalog::BlackBoxCsv(
        log, output.allRuns ? datalog::CsvRuns::All : datalog::CsvRuns::Latest);
    std::ofstream file(output.csvPath, std::ios::binary | std::ios::trunc);
    file.write(csv.data(), static_cast<std::streamsize>(csv.size()));
    file.close();
    if (!file) {
        err << "torvik-cli: cannot write " << output.csvPath << ": " << std::strerror(errno)
            << "\n";
        return 1;
    }
    return 0;
}

}  // namespace torvik::cli
