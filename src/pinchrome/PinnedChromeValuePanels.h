#pragma once

// The chrome panels that put a continuous value of a pin under a slider:
//
//   opacity panel     half-filled circle, slider 0...1, "n%"      (every pin but text pins)
//   font-size panel   text-size symbol, slider 10...100, "npx"    (text pins, while the font-size
//                                                                  slider is switched on)
//   centre panel      a text pin's middle panel: the font-size panel while its slider is switched
//                     on, the opacity panel otherwise
//   video controls    play/pause, position slider, elapsed time   (pins that show a video)
//
// Every movement of a slider goes to the pin's state (or the playback); the value texts show the
// published value, not the slider's. Sliders are continuous: they move in steps far finer than the
// whole numbers the texts show. Main thread.

#include "pinchrome/PinnedChromeCapsule.h"

#include <QSlider>

#include <functional>

class QLabel;
class QStackedLayout;

namespace tulvo {

class Localizer;
class MediaPlayback;
class PinnedImageChromeIconButton;
class PinnedImageSessionController;

// A slider over a continuous range [minimum, maximum] (Qt sliders count in whole steps).
class PinnedChromeSlider final : public QSlider {
public:
    // Steps across the whole range.
    static constexpr int resolution = 10000;

    PinnedChromeSlider(double minimum, double maximum, QWidget* parent = nullptr);

    double value() const;
    // Moves the knob without reporting a movement.
    void showValue(double value);
    // Called with the new value on every movement the user makes (drag, click on the track, keys).
    std::function<void(double)> onMoved;

private:
    double m_minimum;
    double m_maximum;
    bool m_showing = false;
};

// The layout the two slider panels share: icon, slider, value text.
class PinnedChromeSliderPanel : public PinnedChromeCapsule {
public:
    static constexpr double sliderWidth = 84;
    static constexpr double valueTextWidth = 32;
    static constexpr double smallTextPoints = 10;

    PinnedChromeSlider& slider() const { return *m_slider; }
    QString valueText() const;
    QString iconSymbol() const { return m_symbol; }

protected:
    PinnedChromeSliderPanel(const QString& symbol, double minimum, double maximum, QWidget* parent);
    void setValueText(const QString& text);

private:
    QString m_symbol;
    PinnedChromeSlider* m_slider;
    QLabel* m_value;
};

class PinnedImageOpacityControlView final : public PinnedChromeSliderPanel {
public:
    PinnedImageOpacityControlView(PinnedImageSessionController& sessionController, const Localizer& texts,
                                  QWidget* parent = nullptr);
    // "n%", n the opacity in percent rounded (halves away from zero).
    static QString text(double opacity);

private:
    void refresh();
    PinnedImageSessionController& m_sessionController;
};

class PinnedTextFontSizeControlView final : public PinnedChromeSliderPanel {
public:
    PinnedTextFontSizeControlView(PinnedImageSessionController& sessionController, const Localizer& texts,
                                  QWidget* parent = nullptr);
    // "npx", n the size rounded (halves away from zero).
    static QString text(double fontSize);

private:
    void refresh();
    PinnedImageSessionController& m_sessionController;
};

class PinnedTextCenterControlView final : public QWidget {
public:
    PinnedTextCenterControlView(PinnedImageSessionController& sessionController, const Localizer& texts,
                                QWidget* parent = nullptr);

    // The panel shown now.
    PinnedChromeSliderPanel& current() const;
    PinnedImageOpacityControlView& opacityPanel() const { return *m_opacity; }
    PinnedTextFontSizeControlView& fontSizePanel() const { return *m_fontSize; }

private:
    void refresh();
    PinnedImageSessionController& m_sessionController;
    PinnedImageOpacityControlView* m_opacity;
    PinnedTextFontSizeControlView* m_fontSize;
};

class PinnedVideoControlsView final : public PinnedChromeCapsule {
public:
    PinnedVideoControlsView(MediaPlayback& playback, const Localizer& texts, QWidget* parent = nullptr);

    PinnedImageChromeIconButton& playButton() const { return *m_play; }
    PinnedChromeSlider& slider() const { return *m_slider; }
    QString timeText() const;

private:
    void refresh();
    MediaPlayback& m_playback;
    const Localizer& m_texts;
    PinnedImageChromeIconButton* m_play;
    PinnedChromeSlider* m_slider;
    QLabel* m_time;
};

} // namespace tulvo
