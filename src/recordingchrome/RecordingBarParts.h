#pragma once

// Two small parts of the recordings' floating bars: the recording dot (red, or orange while paused)
// and the thin vertical line between groups of controls. Neither takes the pointer. Main thread.

#include <QColor>
#include <QFontMetricsF>
#include <QString>
#include <QWidget>

namespace tulvo {

class RecordingBarDot final : public QWidget {
public:
    // Recording red and pause orange, in the light or the dark look (also the tint of the stop
    // buttons and the recording border).
    static QColor recordingColor(bool dark);
    static QColor pausedColor(bool dark);

    RecordingBarDot(int diameter, QWidget* parent);

    void setColor(const QColor& color);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

class RecordingBarDivider final : public QWidget {
public:
    RecordingBarDivider(QColor color, int height, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// `text` with every digit replaced by the widest digit of `metrics`: the width a ticking clock of
// as many digits keeps.
QString widestDigits(const QString& text, const QFontMetricsF& metrics);

} // namespace tulvo
