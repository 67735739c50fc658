#pragma once

// Whether a copy made from a toolbar row (all recognised text, the translations) was confirmed in the
// last 2 s. One per toolbar and row kind, so that a row made again (the toolbar rebuilds its rows)
// shows the confirmation still running.

#include "core/Lifetime.h"

#include <QObject>
#include <QString>

namespace tulvo {
class MainQueue;
}

namespace tulvo::editorview {

class CopiedFeedback final : public QObject {
    Q_OBJECT

public:
    static constexpr double kSeconds = 2.0;

    explicit CopiedFeedback(QObject* parent = nullptr) : QObject(parent) {}

    // The one of the toolbar `owner` named `kind`, made with it on first use; none without an owner.
    static CopiedFeedback* of(QObject* owner, const QString& kind);

    bool isShown() const { return m_shown; }
    // A copy worked: shown now, and no longer 2 s later (a later copy's own clearing is not moved).
    void confirm(MainQueue* mainQueue);

Q_SIGNALS:
    void changed();

private:
    void setShown(bool shown);

    bool m_shown = false;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo::editorview
