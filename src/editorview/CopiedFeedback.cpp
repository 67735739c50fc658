#include "editorview/CopiedFeedback.h"

#include "core/MainQueue.h"

namespace tulvo::editorview {

CopiedFeedback* CopiedFeedback::of(QObject* owner, const QString& kind)
{
    if (!owner) return nullptr;
    if (auto* existing = owner->findChild<CopiedFeedback*>(kind, Qt::FindDirectChildrenOnly)) return existing;
    auto* made = new CopiedFeedback(owner);
    made->setObjectName(kind);
    return made;
}

void CopiedFeedback::confirm(MainQueue* mainQueue)
{
    setShown(true);
    if (mainQueue) mainQueue->after(kSeconds, m_lifetime, [this] { setShown(false); });
}

void CopiedFeedback::setShown(bool shown)
{
    m_shown = shown;
    Q_EMIT changed();
}

} // namespace tulvo::editorview
