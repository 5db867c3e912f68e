/*
 * Builds and updates the Qt widgets for the settings rows. CreateControls makes a label, a
 * RowSlider and a value label for each model row inside the page dialog. BuildPages refills the
 * tab strip and places the page dialog under it. LayoutPage shows the selected tab's rows where
 * the model puts them, and UpdateRows copies model values into rows that already exist. Slider
 * moves reach the page dialog's forwardScroll by control id, and rowOfSlider maps that id back to
 * its row.
 */
#include "pages/ui/settings_pages.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>

namespace torvik {

namespace {

// Truncates toward zero, so 18 at scale 1.25 gives 22 and at 1.5 gives 27.
int scaled(int pixels, float scale) {
    return static_cast<int>(static_cast<float>(pixels) * scale);
}

QString toQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// A row slider to assistive technologies: a slider named by its row (the label is its buddy)
// whose value reads as the row's value text; its position, range and step stay available
// through the value interface.
class RowSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit RowSliderAccessible(RowSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    // The value text is read as the slider's value; with no value text set, the bare position (for
    // example "3") is read instead.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return slider()->valueText().isEmpty() ? QString::number(slider()->value())
                                                   : slider()->valueText();
        return QAccessibleWidget::text(t);
    }
    // Exposing the value interface lets assistive tools read and set the position, range and step
    // given below.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override { slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

  private:
    RowSlider* slider() const { return static_cast<RowSlider*>(widget()); }
};

// Only objects whose class name is RowSlider's are matched; returning null for every other object
// leaves it to Qt's other factories and its default handling.
QAccessibleInterface* rowSliderFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(RowSlider::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new RowSliderAccessible(static_cast<RowSlider*>(object));
    return nullptr;
}

}  // namespace

RowSlider::RowSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // A function-local static runs this lambda once, when the first RowSlider is constructed, so
    // the factory is installed a single time however many rows are built.
    static const bool installed = [] {
        QAccessible::installFactory(rowSliderFactory);
        return true;
    }();
    (void)installed;
}

void RowSlider::setValueText(const QString& text) {
    // Unchanged text returns early, so repeating the same value sends no accessibility event.
    if (text == valueText_)
        return;
    valueText_ = text;
    // Read as the value, and also as the description by bridges that show no value text.
    setAccessibleDescription(text);
    QAccessibleValueChangeEvent event(this, value());
    QAccessible::updateAccessibility(&event);
}

float ScaleFactor() {
    return 1.0f;
}

void SettingsPages::CreateControls(const SettingsModel& model) {
    // The old rows are deleted first (their unique_ptrs own the widgets), so a second call
    // replaces the rows rather than adding to them.
    DestroyControls();
    const auto& rows = model.rows();
    rows_.resize(rows.size());
    rowsCreated_ = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        ParamControl& row = rows_[i];
        // Names and value texts come from the ESC: shown as they are, never as markup.
        row.label = std::make_unique<QLabel>(toQString(rows[i].label), &page_);
        row.label->setTextFormat(Qt::PlainText);
        row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.label->hide();

        // Row 2 gets id 1526 and object name "slider1526"; rowOfSlider reverses this mapping.
        const int id = kFirstSliderId + static_cast<int>(i);
        row.slider = std::make_unique<RowSlider>(&page_);
        row.slider->setObjectName(QStringLiteral("slider%1").arg(id));
        // The row's name names its slider; created in row order, the sliders are also the tab
        // order through the page.
        row.slider->setAccessibleName(row.label->text());
        row.label->setBuddy(row.slider.get());
        row.slider->setTickPosition(QSlider::TicksBelow);
        row.slider->setTickInterval(1);
        {
            // Signals are blocked while the range is set because setRange can clamp the value and
            // emit valueChanged, which would forward a scroll that no user made.
            const QSignalBlocker quiet(row.slider.get());
            if (rows[i].range) {
                row.slider->setRange(rows[i].range->min, rows[i].range->max);
            } else {
                // A row of a kind without a meaning has no range and is never edited.
                row.slider->setRange(0, 0);
                row.slider->setEnabled(false);
            }
        }
        // Every position change, drags included, is a horizontal scroll of the page dialog.
        QObject::connect(row.slider.get(), &QSlider::valueChanged, &page_,
                         [this, id](int position) { page_.forwardScroll(id, position); });
        row.slider->hide();

        row.valueText = std::make_unique<QLabel>(&page_);
        row.valueText->setTextFormat(Qt::PlainText);
        row.valueText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row.valueText->hide();
    }
}

void SettingsPages::DestroyControls() {
    rows_.clear();
    rowsCreated_ = false;
}

void SettingsPages::BuildPages(const SettingsModel& model) {
    QTabBar& bar = tabs_.tabBar();
    {
        // Rebuilding the tabs is not a selection change.
        const QSignalBlocker quiet(&bar);
        // Tabs are removed from the end, so the remaining indexes stay valid while the bar
        // empties.
        while (bar.count() > 0)
            bar.removeTab(bar.count() - 1);
        for (const SettingsPage& page : model.pages())
            bar.addTab(toQString(page.title));
        if (bar.count() > 0)
            bar.setCurrentIndex(0);
    }
    // The strip is placed before itemRect is read, because itemRect offsets tab 0 by the strip's
    // position.
    tabs_.placeTabBar();
    const QRect item = tabs_.itemRect(0);
    const QRect client = tabs_.rect();
    // Without tabs, itemRect is empty and the page starts at the control's origin; otherwise it
    // starts at the first tab's left edge, just below that tab.
    const int x = item.isValid() ? item.left() : 0;
    const int top = item.isValid() ? item.bottom() + 1 : 0;
    page_.setGeometry(x, top, client.right() - x - 3, client.bottom() - top - 2);
    page_.raise();
    page_.show();
}

std::optional<size_t> SettingsPages::selectedPage() const {
    // currentIndex is -1 on an empty bar, and that becomes none here.
    const int tab = tabs_.tabBar().currentIndex();
    if (tab < 0)
        return std::nullopt;
    return static_cast<size_t>(tab);
}

QSize SettingsPages::LayoutPage(const SettingsModel& model, float scale) {
    // A placement that names a row past the created rows is ignored, both when marking shown rows
    // and when placing them.
    const PageLayout layout = model.LayoutPage(selectedPage(), scale);
    std::vector<bool> shown(rows_.size(), false);
    for (const RowPlacement& place : layout.shown) {
        if (place.row < shown.size())
            shown[place.row] = true;
    }
    // Rows that are not shown are hidden first; the shown rows are then placed and shown, even if
    // they were already visible.
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (shown[r])
            continue;
        rows_[r].label->hide();
        rows_[r].slider->hide();
        rows_[r].valueText->hide();
    }
    for (const RowPlacement& place : layout.shown) {
        if (place.row >= rows_.size())
            continue;
        ParamControl& row = rows_[place.row];
        row.label->setGeometry(place.labelX, place.y, place.labelWidth, place.height);
        row.slider->setGeometry(place.sliderX, place.y, place.sliderWidth, place.height);
        row.valueText->setGeometry(place.valueX, place.y, place.valueWidth, place.height);
        row.label->show();
        row.slider->show();
        row.valueText->show();
    }
    // Fonts are set on every row, hidden or not, so a row shown later already has the font for the
    // current scale.
    for (size_t r = 0; r < rows_.size(); ++r)
        SetRowFont(r, scale);
    return {layout.windowWidth, layout.windowHeight};
}

const QFont& SettingsPages::rowFont(float scale) {
    // The height is clamped to at least 1 and cached, so a new QFont is built only when the scale
    // changes the scaled height.
    const int height = std::max(1, scaled(kRowFontHeight, scale));
    if (height != fontHeight_) {
        // A positive logical height is the cell height (ascent plus descent), not the em size.
        QFont font;
        font.setFamilies(QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
        font.setPixelSize(height);
        // The font is first sized to the wanted height, then rescaled by height over its measured
        // line height with rounding. Height 18 with a measured 21 gives (324 + 10) / 21 = 15.
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, (height * height + cell / 2) / cell));
        font_ = font;
        fontHeight_ = height;
    }
    return font_;
}

void SettingsPages::SetRowFont(size_t row, float scale) {
    if (row >= rows_.size())
        return;
    const QFont& font = rowFont(scale);
    rows_[row].valueText->setFont(font);
    rows_[row].label->setFont(font);
}

void SettingsPages::UpdateRows(const SettingsModel& model, const std::vector<size_t>& rows,
                               float scale) {
    const auto& modelRows = model.rows();
    for (const size_t r : rows) {
        // Indexes outside either the widget rows or the model rows are skipped, so a stale list
        // cannot reach past either vector.
        if (r >= rows_.size() || r >= modelRows.size())
            continue;
        {
            // Signals are blocked so that showing the model's position does not come back as a
            // scroll through forwardScroll.
            const QSignalBlocker quiet(rows_[r].slider.get());
            rows_[r].slider->setValue(modelRows[r].position);
        }
        rows_[r].valueText->setText(toQString(modelRows[r].valueText));
        // The slider's accessible value is taken from the label's already converted text, so what
        // is read matches what is shown.
        rows_[r].slider->setValueText(rows_[r].valueText->text());
        SetRowFont(r, scale);
    }
}

std::optional<size_t> SettingsPages::rowOfSlider(int controlId) const {
    // Ids below 1524 give none before the subtraction, so the size_t cast never sees a negative;
    // ids of 1524 + rowCount and above are also none.
    if (controlId < kFirstSliderId)
        return std::nullopt;
    const auto r = static_cast<size_t>(controlId - kFirstSliderId);
    if (r >= rows_.size())
        return std::nullopt;
    return r;
}

}  // namespace torvik
