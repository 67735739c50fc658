#pragma once

// A clip list pane over a view model of the in-memory store, at the list column's default size,
// with helpers that move, press and release the pointer over its rows.

#include "fakes/InMemoryClipStore.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/PanelFixture.h"
#include "panelview/ClipListPane.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QScrollBar>

#include <functional>
#include <memory>

namespace tulvo::panelview_testing {

class ClipListPaneFixture : public panel_testing::PanelFixture {
protected:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 440;

    ClipListPaneFixture()
    {
        testing::widgetApplication();
        storeForModel = store;
    }

    // Builds the view model over what the store holds, and the pane over it.
    void makePane()
    {
        makeModel();
        pane = std::make_unique<ClipListPane>(*model);
        pane->resize(kWidth, kHeight);
        pane->show();
        QCoreApplication::processEvents();
    }

    QWidget* viewport() const { return pane->viewport(); }
    int scrollY() const { return pane->verticalScrollBar()->value(); }
    // The centre of row `index` in the viewport, as it stands now.
    QPointF rowCentre(int index) const { return pane->rowRect(index).center(); }

    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton,
              Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, pos, viewport()->mapToGlobal(pos), button, buttons, modifiers);
        QCoreApplication::sendEvent(viewport(), &event);
    }
    void hover(QPointF pos)
    {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(viewport(), &enter);
        send(QEvent::MouseMove, pos);
    }
    void press(QPointF pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, pos, button, button, modifiers);
    }
    void dragTo(QPointF pos) { send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF pos, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    }
    void click(QPointF pos, Qt::KeyboardModifiers modifiers = {})
    {
        press(pos, Qt::LeftButton, modifiers);
        release(pos);
    }

    // Runs the event loop and the main queue's due work until `condition` holds or two seconds have
    // passed. Delays still wait for the test to move the clock.
    bool waitFor(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(2000);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            mainQueue->runPending();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Over the history; gives clips their stored contents.
    std::unique_ptr<ClipListPane> pane;
};

} // namespace tulvo::panelview_testing
