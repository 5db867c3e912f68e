// The report descriptor parser, with descriptors of the shapes HID interfaces have.
#include <gtest/gtest.h>

#include <vector>

#include "platform/hid/hid_report_descriptor.h"

namespace torvik {
namespace {

using Bytes = std::vector<uint8_t>;

HidDescriptorResult parse(const Bytes& d) {
    return parseHidReportDescriptor(d.data(), d.size());
}

// The USB link adapter with report IDs: data out (1), data in (2), start (3), 63 bytes each.
const Bytes kNumberedAdapter = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15,
                                0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,              //
                                0x85, 0x02, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02,  //
                                0x85, 0x01, 0x95, 0x3F, 0x09, 0x01, 0x91, 0x02,  //
                                0x85, 0x03, 0x95, 0x3F, 0x09, 0x01, 0x91, 0x02,  //
                                0xC0};

// The adapter without report IDs: 64 bytes in, 64 out.
const Bytes kUnnumberedAdapter = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                                  0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  //
                                  0x95, 0x40, 0x09, 0x01, 0x81, 0x02,        //
                                  0x95, 0x40, 0x09, 0x01, 0x91, 0x02,        //
                                  0xC0};

// A boot mouse: 3 button bits, 5 padding bits, X and Y; no output reports.
const Bytes kMouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00,  //
                      0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01,  //
                      0x95, 0x03, 0x75, 0x01, 0x81, 0x02,                          // 3 x 1 bit
                      0x95, 0x01, 0x75, 0x05, 0x81, 0x01,  // 1 x 5 bits padding
                      0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F,  //
                      0x75, 0x08, 0x95, 0x02, 0x81, 0x06,                          // 2 x 8 bits
                      0xC0, 0xC0};

// Several numbered reports of different sizes, a Push/Pop around one of them, two-byte Report
// Count data, a feature report and a long item, which is skipped.
const Bytes kMixed = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,        //
                      0x75, 0x08, 0x85, 0x01, 0x95, 0x04, 0x81, 0x02,  // ID 1 in: 4 bytes
                      0xA4,                                            // Push
                      0x75, 0x10, 0x85, 0x04, 0x96, 0x00, 0x01, 0x81,
                      0x02,                                // ID 4 in: 256 x 16 bits
                      0xB4,                                // Pop: size 8, ID 1
                      0x95, 0x02, 0x81, 0x02,              // ID 1 in: 2 more bytes
                      0x85, 0x05, 0x95, 0x07, 0x91, 0x02,  // ID 5 out: 7 bytes
                      0x85, 0x06, 0x95, 0x10, 0xB1, 0x02,  // ID 6 feature: 16 bytes
                      0xFE, 0x02, 0x10, 0xAA, 0xBB,        // long item
                      0xC0};

TEST(HidDescriptor, ReportLengthsIncludeTheIdByte) {
    struct Case {
        const char* name;
        const Bytes* descriptor;
        HidReportLengths expected;
    };
    const Case cases[] = {
        {"numbered adapter", &kNumberedAdapter, {64, 64, 0, true}},
        {"unnumbered adapter", &kUnnumberedAdapter, {65, 65, 0, false}},
        {"mouse", &kMouse, {4, 0, 0, false}},
        {"mixed", &kMixed, {513, 8, 17, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse(*c.descriptor);
        ASSERT_TRUE(result.layout) << result.error;
        const HidReportLengths lengths = hidReportLengths(*result.layout);
        EXPECT_EQ(lengths.input, c.expected.input);
        EXPECT_EQ(lengths.output, c.expected.output);
        EXPECT_EQ(lengths.feature, c.expected.feature);
        EXPECT_EQ(lengths.numbered, c.expected.numbered);
    }
    const auto mixed = parse(kMixed);
    ASSERT_TRUE(mixed.layout);
    EXPECT_EQ(mixed.layout->inputBits, (std::map<uint8_t, uint32_t>{{1, 48}, {4, 4096}}));
}

TEST(HidDescriptor, EmptyDescriptorHasNoReports) {
    const auto result = parseHidReportDescriptor(nullptr, 0);
    ASSERT_TRUE(result.layout);
    const HidReportLengths lengths = hidReportLengths(*result.layout);
    EXPECT_EQ(lengths.input + lengths.output + lengths.feature, 0);
}

TEST(HidDescriptor, MalformedDescriptorsAreErrors) {
    struct Case {
        const char* name;
        Bytes descriptor;
        const char* error;
    };
    const Case cases[] = {
        {"short item cut off", {0x75, 0x08, 0x96, 0x40}, "truncated item"},
        {"four-byte item cut off", {0x27, 0xFF, 0xFF}, "truncated item"},
        {"long item cut off", {0xFE, 0x04, 0x10, 0x01}, "truncated long item"},
        {"long item header cut off", {0xFE, 0x04}, "truncated long item"},
        {"report ID 0", {0x85, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, "invalid report ID"},
        {"report ID beyond a byte", {0x86, 0x00, 0x01}, "invalid report ID"},
        {"Pop without Push", {0xB4}, "Pop without Push"},
        {"huge report",
         {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02},
         "larger than"},
        {"reports adding up past the limit",
         {0x75, 0x08, 0x96, 0x00, 0x30, 0x81, 0x02, 0x81, 0x02},
         "larger than"},
        {"Push nested too deeply", Bytes(17, 0xA4), "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse(c.descriptor);
        EXPECT_FALSE(result.layout);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace torvik
