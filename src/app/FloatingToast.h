#pragma once

// A short message near the bottom of the screen under the pointer that does not take the keyboard
// and goes away by itself: what the application says while its panel may be closed (a paste left
// to the user, a paste queue that cannot start). A newer message replaces the one on screen.
//
// Main thread; its timer runs on the injected main queue, tied to this object's lifetime.

#include "core/Lifetime.h"

#include <QString>

#include <memory>

class QLabel;

namespace tulvo {

class MainQueue;

class FloatingToast {
public:
    explicit FloatingToast(std::shared_ptr<MainQueue> mainQueue);
    ~FloatingToast();

    FloatingToast(const FloatingToast&) = delete;
    FloatingToast& operator=(const FloatingToast&) = delete;

    void show(const QString& text, double seconds);

    // What is on screen now; empty when nothing is.
    QString visibleText() const;

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    std::unique_ptr<QLabel> m_label;
    // Counts the messages, so the timer of a replaced one hides nothing.
    int m_generation = 0;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
