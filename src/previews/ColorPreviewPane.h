#pragma once

// Colour clips: the circular swatch (also drawn by the bar-mode clip cards) and the preview pane's
// view of a colour: the swatch on a checkerboard above a grid of the colour's notations (HEX, RGB,
// HSL, CSS variable), each of which hands its text to the caller to copy when clicked. GUI thread.

#include "core/ClipColor.h"
#include "previews/PreviewServices.h"
#include "ui/PanelTheme.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace tulvo {

// A circular swatch of a colour: the fill, a white inner ring, a black hairline and a soft shadow.
class ClipColorSwatch final : public QWidget {
    Q_OBJECT

public:
    explicit ClipColorSwatch(const ClipColor& color, double diameter, QWidget* parent = nullptr);

    void setColor(const ClipColor& color);
    void setDiameter(double diameter);

    QSize sizeHint() const override;

    // The sRGB fill: the channels over 255, at the colour's opacity.
    static QColor fillColor(const ClipColor& color);
    // The inner ring's width: the larger of 1 and 0.028 of the diameter.
    static double ringWidth(double diameter);
    // Draws the swatch of `diameter` centred on `center`, with its shadow.
    static void paint(QPainter& painter, const QPointF& center, const ClipColor& color, double diameter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipColor m_color;
    double m_diameter;
};

struct ColorPreviewInput {
    ClipColor color{0, 0, 0, 1.0};
    // Called with the text to copy and the message to show; the pane writes and shows nothing itself.
    std::function<void(const QString& value, const QString& message)> onCopyFormat;
};

class ColorPreviewPane final : public QWidget {
    Q_OBJECT

public:
    ColorPreviewPane(const PreviewServices& services, QWidget* parent = nullptr);

    void update(const ColorPreviewInput& input);
    using QWidget::update;
    void setTheme(const PanelTheme& theme);

    // The swatch's diameter in a swatch area: 0.82 of the smaller side, within 96...360.
    static double swatchDiameter(const QSizeF& area);
    // "HEX copied": the message shown after a notation was copied.
    static QString copiedMessage(const QString& label, const Localizer* texts);

    // Geometry as laid out for the current size, for the pointer and for tests.
    QRectF swatchArea() const;
    QRectF notationSection() const;
    QRectF formatRowRect(int index) const;
    int hoveredRow() const { return m_hovered; }
    const std::vector<ClipColor::Format>& formats() const { return m_formats; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double rowHeight() const;
    double sectionHeight() const;
    int rowAt(const QPointF& point) const;
    void paintRow(QPainter& painter, int index) const;

    PreviewServices m_services;
    PanelTheme m_theme;
    ColorPreviewInput m_input;
    std::vector<ClipColor::Format> m_formats;
    int m_hovered = -1;
    int m_pressed = -1;
};

} // namespace tulvo
