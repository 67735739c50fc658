#pragma once

// The middle of an audio card (the preview's and a pin's): the sound's bars, the waveform symbol when
// the sound has none, or a small turning ring while it loads. The ring turns only while it is shown.
// What it shows is read from its owner at each paint; the owner calls refresh() when that changes.
// Main thread.

#include "ui/PanelTheme.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class WaveformAreaView final : public QWidget {
public:
    enum class State { progress, bars, placeholder };

    static constexpr int kSpinnerTurnMilliseconds = 900;

    struct Look {
        double barWidth = 2;
        double barSpacing = 1;
        // Left and right of the bars.
        double inset = 0;
        double placeholderSymbolSize = 28;
        double spinnerSize = 16;
    };
    struct Source {
        std::function<State()> state;
        // The bars' samples; read only in the bars state.
        std::function<const std::vector<float>&()> samples;
        std::function<PanelTheme()> theme;
    };

    WaveformAreaView(Look look, Source source, QWidget* parent);

    // What a sound's card shows: its bars once it has some, the symbol once it is loaded without
    // any, the ring until then.
    static State stateOf(const std::optional<std::vector<float>>& waveform, bool loaded);

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    Source m_source;
    QVariantAnimation m_spin;
};

} // namespace tulvo
