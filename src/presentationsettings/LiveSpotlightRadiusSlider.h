#pragma once

// The spotlight radius row shared by the recording and the presentation settings pages: a slider over
// 60 ... 400 and the radius as a whole number beside it. It shows the stored radius when it is made,
// stores every change at once and then calls `settingsDidChange` (a running presentation reads its
// preferences again); it does not follow changes made elsewhere while it is shown. Main thread.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace tulvo {

class SettingsRootView;
class SettingsRow;

// The control of the row: the slider and the number.
class LiveSpotlightRadiusControl final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSliderWidth = 140;
    static constexpr int kTextWidth = 34;
    static constexpr int kSpacing = 10;

    LiveSpotlightRadiusControl(SettingsRootView& root, std::function<void()> settingsDidChange,
                               QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    QLabel* valueText() const { return m_text; }

    // The radius as the number shows it: the whole points, the fraction dropped.
    static QString label(double radius);

private:
    SettingsRootView& m_root;
    std::function<void()> m_settingsDidChange;
    QSlider* m_slider = nullptr;
    QLabel* m_text = nullptr;
};

// The "present.settings.spotlightRadius" row with a LiveSpotlightRadiusControl as its control.
SettingsRow* liveSpotlightRadiusSlider(SettingsRootView& root, std::function<void()> settingsDidChange,
                                       QWidget* parent = nullptr);

} // namespace tulvo
