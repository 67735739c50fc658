#pragma once

// The level meter of the recording chrome: a row of five capsules of rising height, 3 points wide and
// 2 apart, each green once the level reaches its threshold and faint below it. Hovering it tells
// what it is. Takes a level from 0 to 1 (a linear peak amplitude). Main thread.

#include "ui/PanelTheme.h"

#include <QWidget>

#include <array>

namespace tulvo {

namespace widgets {
class AnnotationTooltip;
}

class AudioLevelMeter final : public QWidget {
public:
    static constexpr std::array<double, 5> thresholds{0.02, 0.08, 0.18, 0.35, 0.6};
    static constexpr std::array<double, 5> heights{6, 9, 12, 15, 18};
    static constexpr double segmentWidth = 3;
    static constexpr double segmentSpacing = 2;
    static constexpr double unlitOpacity = 0.18;

    // `caption` is the text shown while the pointer is over the meter: in `tooltip`'s bubble, or in
    // the desktop's own tooltip when `tooltip` is null.
    AudioLevelMeter(const PanelTheme& theme, widgets::AnnotationTooltip* tooltip, const QString& caption,
                    QWidget* parent = nullptr);

    void setLevel(double level);
    double level() const { return m_level; }

    // How many segments a level lights, from the quietest one up.
    static int litSegments(double level);
    // The fill of segment `index` at `level`.
    static QColor segmentColor(const PanelTheme& theme, int index, double level);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelTheme m_theme;
    double m_level = 0;
};

} // namespace tulvo
