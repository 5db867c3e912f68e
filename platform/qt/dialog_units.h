#pragma once

#include <QFont>
#include <QRect>

class QLabel;

namespace torvik {

// Dialog templates keep their rectangles in dialog units; this converts them to pixels from the
// dialog font's base units, as the templates were meant: one horizontal unit is a quarter of the
// font's average character width, one vertical unit an eighth of its height.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

    [[nodiscard]] int baseWidth() const { return baseWidth_; }
    [[nodiscard]] int baseHeight() const { return baseHeight_; }

    [[nodiscard]] int x(int units) const;
    [[nodiscard]] int y(int units) const;
    // x, y, width, height in dialog units to a pixel rectangle; the right and bottom edges are
    // converted as edges, so adjacent controls stay adjacent.
    [[nodiscard]] QRect rect(int x, int y, int width, int height) const;

  private:
    int baseWidth_;
    int baseHeight_;
};

// The dialog font of a template ("MS Shell Dlg" at `points`): Liberation Sans where the Windows
// font is absent (slightly narrowed to its width), sized in pixels at 96 logical pixels per inch
// like the templates.
[[nodiscard]] QFont dialogFont(int points);

// Widens and heightens a label placed from a template to what its text needs, keeping its
// top-left corner: a translation may be longer than the English the template was made for, and
// a CJK font taller. A label whose text fits stays as placed.
void growToText(QLabel& label);

}  // namespace torvik
