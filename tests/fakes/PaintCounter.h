#pragma once

// Counts the paints of the widgets it is installed on, so that a test or a benchmark waits for a
// paint rather than for a while.

#include <QEvent>
#include <QObject>

namespace tulvo::testing {

class PaintCounter final : public QObject {
public:
    int paints = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace tulvo::testing
