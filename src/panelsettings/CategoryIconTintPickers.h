#pragma once

// The look of a category in its editor: a grid of 36 symbols to pick the category's icon from, a
// row of colour swatches for its optional tint, and a round preview of the symbol in the tint.
//
// A tint is text: none (the category follows the accent colour) or "#" and six hexadecimal digits.
// The pickers write only their own upper-case palette texts; a swatch is marked only when the
// stored text is exactly its own, so a colour from elsewhere (or in lower case) marks none.
//
// Both pickers are painted cells (PaintedCellPicker) that take the keyboard: the arrow keys move the
// choice, and every change of choice (click or key) is reported through `picked`.

#include "settingswindow/PaintedCellPicker.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace tulvo {

// The symbols offered, in grid order (read row by row).
inline constexpr std::array<QStringView, 36> kCategoryIconSymbols{
    u"line.3.horizontal.decrease.circle",
    u"star",
    u"photo",
    u"folder",
    u"doc.on.clipboard",
    u"text.alignleft",
    u"link",
    u"curlybraces",
    u"envelope",
    u"tablecells",
    u"paintpalette",
    u"calendar",
    u"clock",
    u"tag",
    u"bookmark",
    u"tray.full",
    u"sparkles",
    u"globe",
    u"terminal",
    u"chevron.left.forwardslash.chevron.right",
    u"doc.text",
    u"camera",
    u"paperclip",
    u"number",
    u"key",
    u"creditcard",
    u"person.crop.circle",
    u"mappin.and.ellipse",
    u"cart",
    u"briefcase",
    u"graduationcap",
    u"lightbulb",
    u"quote.bubble",
    u"qrcode",
    u"video",
    u"lock",
};

// The tints offered after the no-tint swatch.
inline constexpr std::array<QStringView, 9> kCategoryTintPalette{
    u"#7C8190", u"#2A99FE", u"#7A5AE0", u"#00D6B4", u"#FF8A3D",
    u"#FF5A5A", u"#F4C430", u"#34C759", u"#FF66B3",
};

// The grid cell of the symbol; none when the symbol is not offered.
std::optional<int> markedIconCell(const QString& symbol);
// The swatch the tint marks: 0 the no-tint swatch, 1 ... 9 the palette in order; none when the tint
// is text that is not exactly a palette entry.
std::optional<int> markedTintSwatch(const std::optional<QString>& tint);
// The tint of swatch 0 ... 9 (0: none).
std::optional<QString> tintOfSwatch(int swatch);
// The colour the tint stands for, or `accent` when there is none or it does not parse.
QColor categoryTintColor(const std::optional<QString>& tint, const QColor& accent);

class CategoryIconPicker : public PaintedCellPicker {
    Q_OBJECT
public:
    static constexpr int kColumns = 12;
    static constexpr int kColumnWidth = 32;
    static constexpr int kColumnSpacing = 6;
    static constexpr int kRowSpacing = 6;
    static constexpr int kCellSize = 28;
    static constexpr double kCellRadius = 7;

    explicit CategoryIconPicker(QWidget* parent = nullptr);

    void setSelection(const QString& symbol);
    const QString& selection() const { return m_selection; }
    QRect cellRect(int cell) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(const QString& symbol);

protected:
    std::optional<int> markedCell() const override { return markedIconCell(m_selection); }
    void paintCell(QPainter& painter, int cell, bool marked) const override;
    void choose(int cell) override;

private:
    QString m_selection;
};

class CategoryTintPicker : public PaintedCellPicker {
    Q_OBJECT
public:
    static constexpr int kSwatchCount = 1 + int(kCategoryTintPalette.size());
    static constexpr int kSwatchDiameter = 20;
    static constexpr int kSwatchPadding = 3;
    static constexpr int kSpacing = 10;
    static constexpr double kRingOutset = 2;
    static constexpr double kRingWidth = 2;

    explicit CategoryTintPicker(QWidget* parent = nullptr);

    void setSelection(const std::optional<QString>& tint);
    const std::optional<QString>& selection() const { return m_selection; }
    // The swatch with its padding.
    QRect cellRect(int swatch) const override;
    QRect swatchRect(int swatch) const { return cellRect(swatch); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(const std::optional<QString>& tint);

protected:
    std::optional<int> markedCell() const override { return markedTintSwatch(m_selection); }
    void paintCell(QPainter& painter, int swatch, bool marked) const override;
    void choose(int swatch) override;

private:
    std::optional<QString> m_selection;
};

// The symbol in the tint (the accent when there is none) on a faint circle of the same colour.
class PreviewPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 34;
    static constexpr int kSymbolSize = 15;
    static constexpr double kFillOpacity = 0.16;

    explicit PreviewPill(QWidget* parent = nullptr);
    void setLook(const QString& symbol, const std::optional<QString>& tint);
    // The colour the pill is drawn in now.
    QColor pillColor() const;
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<QString> m_tint;
};

} // namespace tulvo
