#pragma once

// What the toolbar control tests share: a pointer and screens the test places, a tooltip bubble
// over them, and pointer, wheel and key events handed straight to a widget (no window system in
// between, so they behave alike on every platform plugin).

#include "fakes/WidgetTestApplication.h"
#include "widgets/AnnotationTooltip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::toolbar_testing {

using widgets::AnnotationTooltip;
using widgets::PointerScreens;

class FakePointerScreens final : public PointerScreens {
public:
    QPointF pointer() const override { return pointerAt; }
    std::vector<Screen> screens() const override { return all; }

    QPointF pointerAt{100, 100};
    std::vector<Screen> all{{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040)}};
};

// A tooltip bubble over fake screens, with the sharing type the test sets.
struct TooltipRig {
    TooltipRig()
    {
        (void)testing::widgetApplication();
        auto fake = std::make_unique<FakePointerScreens>();
        screens = fake.get();
        tooltip = std::make_unique<AnnotationTooltip>(std::move(fake), [this] {
            ++sharingAsked;
            return sharing;
        });
    }

    FakePointerScreens* screens = nullptr;
    CaptureSharingType sharing = CaptureSharingType::none;
    int sharingAsked = 0;
    std::unique_ptr<AnnotationTooltip> tooltip;
};

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF local,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Qt::MouseButtons buttons = Qt::NoButton;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons = button;
    if (type == QEvent::MouseMove) buttons = button;
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPointF local)
{
    sendMouse(widget, QEvent::MouseButtonPress, local);
    sendMouse(widget, QEvent::MouseButtonRelease, local);
}

inline void doubleClick(QWidget* widget, QPointF local)
{
    click(widget, local);
    sendMouse(widget, QEvent::MouseButtonDblClick, local);
    sendMouse(widget, QEvent::MouseButtonRelease, local);
}

inline void enter(QWidget* widget)
{
    const QPointF local = QRectF(widget->rect()).center();
    QEnterEvent event(local, local, widget->mapToGlobal(local));
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

inline bool sendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// `pixels` set: a touchpad scroll of that many pixels; else `notches` of a mouse wheel.
inline void scroll(QWidget* widget, QPoint pixels, QPoint notches,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local = QRectF(widget->rect()).center();
    QWheelEvent event(local, widget->mapToGlobal(local), pixels, notches * 120, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace tulvo::toolbar_testing
