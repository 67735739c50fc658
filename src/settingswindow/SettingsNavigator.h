#pragma once

// Where one settings window stands: the selected section and sub-pages, the group or shortcuts row
// waiting to be scrolled to, the group or row being flashed, and the back and forward history of
// visited locations. The window's root view owns one and hands it to the header, the pages and the
// rows; every write is announced, also one that leaves the value unchanged.
//
// Main thread only. The end of a history restore and the end of a flash run on the injected main
// queue, so tests move time by hand.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "settings/SettingsPlaces.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class MainQueue;

class SettingsNavigator : public QObject {
    Q_OBJECT
public:
    // How long a group or row stays lit after a jump.
    static constexpr double kFlashSeconds = 1.6;

    explicit SettingsNavigator(std::shared_ptr<MainQueue> mainQueue, QObject* parent = nullptr);
    ~SettingsNavigator() override;

    SettingsSection selection() const { return m_selection; }
    ClipboardSubTab clipboardSubTab() const { return m_clipboardSubTab; }
    TranslationSubTab translationSubTab() const { return m_translationSubTab; }
    const std::optional<SettingsAnchor>& pendingAnchor() const { return m_pendingAnchor; }
    const std::optional<SettingsAnchor>& highlightedAnchor() const { return m_highlightedAnchor; }
    const std::optional<QString>& pendingShortcutID() const { return m_pendingShortcutID; }
    const std::optional<QString>& highlightedShortcutID() const { return m_highlightedShortcutID; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }

    NavLocation currentLocation() const;
    const std::vector<NavLocation>& history() const { return m_history; }
    int historyIndex() const { return m_historyIndex; }

    void setSelection(SettingsSection section);
    void setClipboardSubTab(ClipboardSubTab tab);
    void setTranslationSubTab(TranslationSubTab tab);

    // Selects the target's section and sub-tabs and leaves its anchor and shortcut row pending. The
    // section and sub-tabs change together: each of their announcements sees the whole new place.
    // Neither the highlights nor the history change.
    void open(const SettingsTarget& target);
    // Records the current location after the current entry, dropping the forward part; nothing
    // when it is the current entry or while an entry is being restored.
    void recordHistory();
    void goBack();
    void goForward();
    // Lights a group (or a shortcuts row) for a moment and consumes the pending request; a second
    // flash moves the light at once and starts the time anew.
    void flash(SettingsAnchor anchor);
    void flashShortcut(const QString& id);

Q_SIGNALS:
    void selectionChanged();
    void clipboardSubTabChanged();
    void translationSubTabChanged();
    void pendingAnchorChanged();
    void highlightedAnchorChanged();
    void pendingShortcutIDChanged();
    void highlightedShortcutIDChanged();
    void historyFlagsChanged();

private:
    void restore();
    void updateHistoryFlags();

    std::shared_ptr<MainQueue> m_mainQueue;
    SettingsSection m_selection = SettingsSection::general;
    ClipboardSubTab m_clipboardSubTab = ClipboardSubTab::panel;
    TranslationSubTab m_translationSubTab = TranslationSubTab::settings;
    std::optional<SettingsAnchor> m_pendingAnchor;
    std::optional<SettingsAnchor> m_highlightedAnchor;
    std::optional<QString> m_pendingShortcutID;
    std::optional<QString> m_highlightedShortcutID;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    Cancellable m_flashTask;
    Cancellable m_shortcutFlashTask;
    std::vector<NavLocation> m_history;
    int m_historyIndex = -1;
    bool m_restoringHistory = false;
    Lifetime m_lifetime;
};

} // namespace tulvo
