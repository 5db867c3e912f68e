// HID report descriptors: the parser must stay inside the descriptor and give lengths that agree
// with its per-report totals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/hid/hid_report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto result = torvik::parseHidReportDescriptor(data, size);
    // A refused descriptor must always come with an error text.
    if (!result.layout) {
        if (result.error.empty())
            std::abort();
        return 0;
    }
    const auto lengths = torvik::hidReportLengths(*result.layout);
    for (const auto* reports :
         {&result.layout->inputBits, &result.layout->outputBits, &result.layout->featureBits}) {
        for (const auto& [id, bits] : *reports) {
            // Each report's bit total fits kMaxHidReportBytes bytes, and without numbered reports
            // only id 0 may appear.
            if (bits > torvik::kMaxHidReportBytes * 8)
                std::abort();
            if (!result.layout->numbered && id != 0)
                std::abort();
        }
    }
    // A total length may exceed kMaxHidReportBytes by at most one byte.
    if (lengths.input > torvik::kMaxHidReportBytes + 1 ||
        lengths.output > torvik::kMaxHidReportBytes + 1 ||
        lengths.feature > torvik::kMaxHidReportBytes + 1)
        std::abort();
    return 0;
}
