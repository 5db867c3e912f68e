#pragma once

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QSlider>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pages/model/settings_model.h"
#include "pages/ui/tab_control.h"
#include "pages/ui/tab_dialog.h"

namespace torvik {

inline constexpr int kFirstSliderId = 1524;
// Logical height of the row font (Arial), before scaling.
inline constexpr int kRowFontHeight = 18;

// Qt scales for high-DPI screens itself, so the layout's own factor is 1.0.
[[nodiscard]] float ScaleFactor();

// A row's slider. Assistive technologies know it by its row's label and read its value text
// ("25 %", "Forward/Brake") rather than its position.
class RowSlider final : public QSlider {
    Q_OBJECT
  public:
    explicit RowSlider(QWidget* parent = nullptr);

    [[nodiscard]] QString valueText() const { return valueText_; }
    // Sets the text read as the slider's value, and tells assistive technologies of the change.
    void setValueText(const QString& text);

  private:
    QString valueText_;
};

// The windows of one settings row.
struct ParamControl {
    std::unique_ptr<QLabel> label;
    std::unique_ptr<RowSlider> slider;
    std::unique_ptr<QLabel> valueText;
};

// The widgets of the settings pages: one label, slider and value text per row of the model inside
// the page dialog, and the tabs of the tab control. Switching tabs creates nothing; it shows the
// chosen page's rows and hides all others.
class SettingsPages {
  public:
    SettingsPages(TabControl& tabs, CTabDialog& page) : tabs_(tabs), page_(page) {}
    SettingsPages(const SettingsPages&) = delete;
    SettingsPages& operator=(const SettingsPages&) = delete;
    ~SettingsPages() { DestroyControls(); }

    // One row per model row: right-aligned name, slider with automatic ticks (id 1524 + row)
    // over the row's range, empty value text; all hidden. Replaces the rows there were.
    void CreateControls(const SettingsModel& model);
    // Destroys every row; harmless without rows.
    void DestroyControls();
    // Refills the tabs from the model's pages (first tab selected, no selection-change
    // notification) and places the page dialog in the tab control's display area.
    void BuildPages(const SettingsModel& model);
    // Shows and places the shown rows of the selected tab, hides every other row and sets the
    // row fonts; returns the size the main window takes (compact without rows).
    [[nodiscard]] QSize LayoutPage(const SettingsModel& model, float scale);
    // Arial at height 18 x scale on the row's value text, then its label.
    void SetRowFont(size_t row, float scale);
    // Shows the model's text and position of these rows (no scroll notification is sent).
    void UpdateRows(const SettingsModel& model, const std::vector<size_t>& rows, float scale);

    [[nodiscard]] bool hasRows() const { return rowsCreated_; }
    [[nodiscard]] size_t rowCount() const { return rows_.size(); }
    [[nodiscard]] const ParamControl& row(size_t r) const { return rows_.at(r); }
    // Row of a slider control id; none outside 1524 .. 1524 + rows - 1.
    [[nodiscard]] std::optional<size_t> rowOfSlider(int controlId) const;
    // Selected tab, none when there is no tab.
    [[nodiscard]] std::optional<size_t> selectedPage() const;

    [[nodiscard]] TabControl& tabs() { return tabs_; }
    [[nodiscard]] CTabDialog& pageDialog() { return page_; }

  private:
    [[nodiscard]] const QFont& rowFont(float scale);

    TabControl& tabs_;
    CTabDialog& page_;
    std::vector<ParamControl> rows_;
    bool rowsCreated_ = false;
    QFont font_;
    int fontHeight_ = -1;
};

}  // namespace torvik
