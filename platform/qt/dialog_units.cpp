#include "platform/qt/dialog_units.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace torvik {

namespace {

// Rounded a * b / c, as the system's MulDiv.
int mulDiv(int a, int b, int c) {
    const long long n = static_cast<long long>(a) * b;
    return static_cast<int>(n >= 0 ? (n + c / 2) / c : (n - c / 2) / c);
}

constexpr int kPointsPerInch = 72;
constexpr int kLogicalDpi = 96;
constexpr int kSubstituteStretch = 95;

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // Average width of the 52 letters, rounded, and the full cell height.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseWidth_ = (letters + 26) / 52;
    baseHeight_ = metrics.height();
}

int DialogUnits::x(int units) const {
    return mulDiv(units, baseWidth_, 4);
}
int DialogUnits::y(int units) const {
    return mulDiv(units, baseHeight_, 8);
}

QRect DialogUnits::rect(int left, int top, int width, int height) const {
    const int l = x(left);
    const int t = y(top);
    return QRect(l, t, x(left + width) - l, y(top + height) - t);
}

QFont dialogFont(int points) {
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setFamilies(QStringList{QStringLiteral("MS Shell Dlg"),
                                 QStringLiteral("Microsoft Sans Serif"),
                                 QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(mulDiv(points, kLogicalDpi, kPointsPerInch));
    const QString family = QFontInfo(font).family();
    if (family != QStringLiteral("MS Shell Dlg") &&
        family != QStringLiteral("Microsoft Sans Serif")) {
        // The Windows face is narrower than Arial's metrics; without the narrowing the templates'
        // controls (laid out for 8 x 18 base units at 11 points) would clip their texts.
        font.setStretch(kSubstituteStretch);
    }
    return font;
}

void growToText(QLabel& label) {
    label.resize(label.size().expandedTo(label.sizeHint()));
}

}  // namespace torvik
