#pragma once

// The settings header's own close button, in the manner of the desktop's window buttons: a red disc
// 13 across that shows a cross while the pointer is over it. It takes clicks up to 6 beyond the disc
// (the widget is the grown circle's square, and only the circle counts), and its tooltip says what it
// does. Clicked, it emits clicked(); the header closes the window.

#include <QAbstractButton>

namespace tulvo {

class SettingsCloseButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDiscDiameter = 13;
    // How far beyond the disc a click still counts.
    static constexpr int kHitGrowth = 6;
    static constexpr int kSide = kDiscDiameter + 2 * kHitGrowth;

    explicit SettingsCloseButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kSide, kSide}; }
    // Whether the cross shows: the pointer is over the button.
    bool showsCross() const { return m_hovered; }

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace tulvo
