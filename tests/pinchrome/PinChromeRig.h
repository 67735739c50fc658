#pragma once

// What the chrome's panel and overlay tests share: a pin's session state (its zoom display shows
// nothing), and texts that show their keys.

#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"
#include "pinchrome/PinnedImageChromeIconButton.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinsession/PinnedImageZoomHUDPresenting.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tulvo::testing {

class SilentZoomHUD final : public PinnedImageZoomHUDPresenting {
public:
    void show(int, const QPointF&) override {}
    void hide() override {}
};

struct PinChromeRig {
    PinChromeRig() { widgetApplication(); }

    KeyLocalizer texts;
    PinnedImageSessionController session{QSizeF(400, 300), 1.0, std::make_unique<SilentZoomHUD>()};
};

// The symbols, tooltips and highlights of a row of buttons, "symbol|tooltip|active".
inline QStringList describe(const std::vector<PinnedImageChromeIconButton*>& buttons)
{
    QStringList described;
    for (const PinnedImageChromeIconButton* button : buttons)
        described << QStringLiteral("%1|%2|%3")
                         .arg(button->systemSymbolName(), button->toolTip(),
                              button->isActive() ? "on" : "off");
    return described;
}

inline void click(PinnedImageChromeIconButton& button)
{
    const std::function<void()> action = button.onClick();
    if (action) action();
}

} // namespace tulvo::testing
