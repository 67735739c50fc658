#pragma once

// A pin window for the chrome's tests: its key-focus gate starts refusing passive key focus, as a
// pin shown without the keyboard has it.

#include "pinchrome/PinnedKeyWindow.h"

#include <QWidget>

namespace tulvo::testing {

class FakePinWindow final : public QWidget, public PinnedKeyWindow {
public:
    FakePinWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        gate.suppressPassiveKeyRestoration();
    }
    PinnedContentKeyFocusGate& keyFocusGate() override { return gate; }
    PinnedContentKeyFocusGate gate;
};

} // namespace tulvo::testing
