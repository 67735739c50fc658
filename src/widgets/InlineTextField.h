#pragma once

// The borderless field a text, a step badge's label or the watermark is typed in, laid over the
// canvas where the text will be drawn and styled like it: the canvas's font size, the element's
// colour and opacity, and the outline halo and drop shadow drawn live behind the glyphs.
//
// Return commits, Shift+Return starts a new line, Escape cancels; leaving the field (focus moving
// elsewhere in the window) commits. Clicks beside the text itself, in the room the field keeps for
// growing, are left to the canvas below. The field never changes a document: the canvas that owns
// it decides what its text means. Main thread only.

#include <QColor>
#include <QPointF>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace tulvo::widgets {

class InlineTextField final : public QTextEdit {
    Q_OBJECT

public:
    explicit InlineTextField(QWidget* parent = nullptr);

    struct Shadow {
        QPointF offset;
        double blur = 0;
        bool operator==(const Shadow&) const = default;
    };

    // Width of the text itself; the frame is wider, and the part beside the text (centred fields:
    // on both sides) lets clicks through. Nothing: the whole frame takes clicks.
    std::optional<double> hugWidth;
    bool centred = false;
    // Room above every line, in view points.
    double verticalInkHeadroom = 0;

    // Lays every line out `lineHeight` + `headroom` tall with its ascender `headroom` below its top,
    // however tall the glyphs on it are, in the document's alignment; keeps `headroom` as
    // verticalInkHeadroom. Changes no text and tells no one; left alone while text is being composed.
    void setFixedLines(double lineHeight, double headroom);

    // How far below the top of the field's text (unscrolled) the first line's baseline lies.
    double firstBaseline() const;

    // The halo around the glyphs (0: none) and the shadow under halo and glyphs together.
    void setEffects(double strokeWidth, const QColor& strokeColor, std::optional<Shadow> shadow);
    double strokeWidth() const { return m_strokeWidth; }
    std::optional<Shadow> shadow() const { return m_shadow; }
    void setTextColor(const QColor& color);
    QColor textColor() const;

    // Whether a click at `point` (field coordinates) is the field's own.
    bool takesClickAt(QPointF point) const;

    std::function<void()> onCommit;
    std::function<void()> onCancel;
    // The text or the text being composed changed.
    std::function<void()> onEdited;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintHalo(QPainter& painter) const;

    double m_strokeWidth = 0;
    QColor m_strokeColor = QColor::fromRgbF(1, 1, 1, 0.9f);
    std::optional<Shadow> m_shadow;
};

} // namespace tulvo::widgets
