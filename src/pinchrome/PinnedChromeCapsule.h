#pragma once

// The one background every pin chrome panel wears: a black capsule at 0.75 behind a horizontal row
// of controls, centred vertically, inset 6 points all round with 5 points between its elements. A
// panel holding one button is 32 by 32 points. Main thread.

#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace tulvo {

class PinnedImageChromeIconButton;

class PinnedChromeCapsule : public QWidget {
public:
    explicit PinnedChromeCapsule(QWidget* parent = nullptr);

    // The buttons of the row (nested ones included), left to right, shown or not.
    std::vector<PinnedImageChromeIconButton*> buttons() const;
    // Those shown, left to right.
    std::vector<PinnedImageChromeIconButton*> visibleButtons() const;

protected:
    QHBoxLayout& row() const { return *m_row; }
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

} // namespace tulvo
