#include "settingswindow/SettingsNavigator.h"

#include "core/MainQueue.h"

namespace tulvo {

SettingsNavigator::SettingsNavigator(std::shared_ptr<MainQueue> mainQueue, QObject* parent)
    : QObject(parent), m_mainQueue(std::move(mainQueue))
{
}

SettingsNavigator::~SettingsNavigator()
{
    m_flashTask.cancel();
    m_shortcutFlashTask.cancel();
    m_lifetime.end();
}

NavLocation SettingsNavigator::currentLocation() const
{
    return {m_selection, m_clipboardSubTab, m_translationSubTab};
}

void SettingsNavigator::setSelection(SettingsSection section)
{
    m_selection = section;
    Q_EMIT selectionChanged();
}

void SettingsNavigator::setClipboardSubTab(ClipboardSubTab tab)
{
    m_clipboardSubTab = tab;
    Q_EMIT clipboardSubTabChanged();
}

void SettingsNavigator::setTranslationSubTab(TranslationSubTab tab)
{
    m_translationSubTab = tab;
    Q_EMIT translationSubTabChanged();
}

void SettingsNavigator::open(const SettingsTarget& target)
{
    // The section and sub-tabs all take their new values before the first is announced: whoever
    // records the location on an announcement sees the whole new place, so one opening is one step
    // of the history (never a stop on the section's previous sub-tab).
    m_selection = target.section;
    if (target.clipboardSubTab) m_clipboardSubTab = *target.clipboardSubTab;
    // Opening the translation section without a sub-tab always lands on its settings.
    if (target.translationSubTab)
        m_translationSubTab = *target.translationSubTab;
    else if (target.section == SettingsSection::translation)
        m_translationSubTab = TranslationSubTab::settings;
    Q_EMIT selectionChanged();
    if (target.clipboardSubTab) Q_EMIT clipboardSubTabChanged();
    Q_EMIT translationSubTabChanged();
    m_pendingAnchor = target.anchor;
    Q_EMIT pendingAnchorChanged();
    m_pendingShortcutID = target.shortcutID;
    Q_EMIT pendingShortcutIDChanged();
}

void SettingsNavigator::recordHistory()
{
    if (m_restoringHistory) return;
    const NavLocation location = currentLocation();
    if (m_historyIndex >= 0 && m_history[std::size_t(m_historyIndex)] == location) return;
    if (m_historyIndex < int(m_history.size()) - 1)
        m_history.erase(m_history.begin() + m_historyIndex + 1, m_history.end());
    m_history.push_back(location);
    m_historyIndex = int(m_history.size()) - 1;
    updateHistoryFlags();
}

void SettingsNavigator::goBack()
{
    if (m_historyIndex <= 0) return;
    --m_historyIndex;
    restore();
}

void SettingsNavigator::goForward()
{
    if (m_historyIndex >= int(m_history.size()) - 1) return;
    ++m_historyIndex;
    restore();
}

void SettingsNavigator::restore()
{
    m_restoringHistory = true;
    const NavLocation location = m_history[std::size_t(m_historyIndex)];
    setSelection(location.section);
    setClipboardSubTab(location.clipboard);
    setTranslationSubTab(location.translation);
    updateHistoryFlags();
    m_mainQueue->async(m_lifetime, [this] { m_restoringHistory = false; });
}

void SettingsNavigator::updateHistoryFlags()
{
    m_canGoBack = m_historyIndex > 0;
    m_canGoForward = m_historyIndex < int(m_history.size()) - 1;
    Q_EMIT historyFlagsChanged();
}

void SettingsNavigator::flash(SettingsAnchor anchor)
{
    m_pendingAnchor.reset();
    Q_EMIT pendingAnchorChanged();
    m_highlightedAnchor = anchor;
    Q_EMIT highlightedAnchorChanged();
    m_flashTask.cancel();
    m_flashTask = m_mainQueue->after(kFlashSeconds, m_lifetime, [this] {
        m_highlightedAnchor.reset();
        Q_EMIT highlightedAnchorChanged();
    });
}

void SettingsNavigator::flashShortcut(const QString& id)
{
    m_pendingShortcutID.reset();
    Q_EMIT pendingShortcutIDChanged();
    m_highlightedShortcutID = id;
    Q_EMIT highlightedShortcutIDChanged();
    m_shortcutFlashTask.cancel();
    m_shortcutFlashTask = m_mainQueue->after(kFlashSeconds, m_lifetime, [this] {
        m_highlightedShortcutID.reset();
        Q_EMIT highlightedShortcutIDChanged();
    });
}

} // namespace tulvo
