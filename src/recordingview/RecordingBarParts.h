#pragma once

// Two small parts of the recordings' floating bars: the recording dot (red, or orange while paused)
// and the thin vertical line between groups of controls. Neither takes the pointer. Main thread.

#include <QColor>
#include <QWidget>

namespace tulvo {

class RecordingBarDot final : public QWidget {
public:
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

} // namespace tulvo
