// Splits the input into an attribute table and a parameter block and takes them through the
// whole settings model: items, pages, rows, refresh, edits, profiles, save and reset.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pages/model/settings_model.h"

using namespace torvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // Two length bytes say how much of the rest is the attribute table.
    const size_t split = std::min<size_t>(size - 2, size_t(data[0] | data[1] << 8));
    const std::span<const uint8_t> table(data + 2, split);
    const std::span<const uint8_t> block(data + 2 + split, size - 2 - split);

    SettingsModel model;
    model.ParamBlockArrived(block);
    model.AttribTableArrived(table);
    const size_t blockSize = model.workingCopy().size();

    (void)model.RefreshPages();
    for (size_t p = 0; p < model.pages().size(); ++p)
        (void)model.LayoutPage(p, 1.25f);
    (void)model.profileListTexts();
    (void)model.profileSelection();

    // Edits on the first rows: both ends of the range and one step off the shown position.
    const size_t edited = std::min<size_t>(model.rows().size(), 32);
    for (size_t r = 0; r < edited; ++r) {
        const SettingsRow row = model.rows()[r];
        const SliderRange range = row.range.value_or(SliderRange{});
        (void)model.ApplyValue(r, range.max);
        (void)model.ApplyValue(r, range.min);
        (void)model.ApplyValue(r, row.position + 1);
    }
    (void)model.ApplyValue(model.rows().size(), 0);

    const unsigned profiles = model.paramBlock().profileCount();
    if (profiles > 0)
        (void)model.SelectProfile(profiles - 1);
    (void)model.SelectProfile(profiles);
    (void)model.HasPendingChanges();

    DataBlock written;
    (void)model.ResetProfile(written, true);
    (void)model.SaveParams(written, false);
    // Edits never change the block's length.
    if (model.workingCopy().size() != blockSize)
        __builtin_trap();

    // The re-read after a save keeps the tabs once.
    model.AttribTableArrived(table);
    (void)model.RefreshPages();
    model.DestroyControls();
    (void)model.LayoutPage(0, 1.0f);
    return 0;
}
