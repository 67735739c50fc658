#pragma once

// The settings window's translation page: a strip of two sub-tabs (settings, history) bound to the
// navigator, over the settings sub-page or the history page. The settings sub-page holds, in groups:
// the region-translation shortcut (shown here, changed on the Shortcuts page), the ordered engine
// list (drag to reorder, add from the templates, test, edit, remove), the target and secondary
// languages (with language-pack rows where the desktop has on-device translation, which Linux has
// not), automatic translation of copied text (main product only), and the history switch and
// retention. Each sub-page is made anew when its sub-tab is shown.
//
// Main thread. Keys, history reads and pack checks run off the GUI thread (see the models).

#include "core/SerialQueue.h"
#include "settingswindow/SettingsPageContribution.h"
#include "settingswindow/SettingsPageScroll.h"
#include "translationsettings/TranslationProviderListModel.h"
#include "translationsettings/TranslationProviderViews.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tulvo {

class LanguagePackCheck;
class OnDeviceTranslation;
class SettingsGroupView;
class SettingsRootView;
class SettingsRow;
class SettingsSegmentedTabs;
class SettingsSwitch;
class TranslationHistoryRequests;
class TranslationHistoryStore;
class TranslationHistorySubPage;
class TranslationKeychain;
class TranslationPreferences;
class TranslationProviderRow;
class VerticalReorderList;

// What the page needs of the application; everything given by reference must outlive the settings
// window.
struct TranslationSettingsDeps {
    TranslationPreferences& preferences;
    TranslationKeychain& keychain;
    TranslationHistoryStore& history;
    BackgroundExecutor& executor;
    // Runs one engine's connection test (TranslationConnectionTest::run).
    TranslationProviderListModel::ProviderTest test;
    // TranslationService::clearCache.
    std::function<void()> clearTranslationCache;
    // The desktop's on-device translation (UnavailableOnDeviceTranslation on Linux).
    std::shared_ptr<OnDeviceTranslation> onDevice;
    // Opens history entries in cards and copies their texts.
    TranslationHistoryRequests& historyRequests;
    // The engines' keys are written and removed here, one after the other in the order asked: a key
    // removed with its engine and a new key for the same account (a re-added engine takes its old
    // id) land in that order, whichever page asked. Runs what is left when the deps go.
    std::unique_ptr<SerialQueue> keyWrites = std::make_unique<SerialQueue>(executor, "translation.keys");
};

// The translation section's page with its search entries; `deps` must outlive the settings window.
SettingsPageContribution translationSettingsPage(TranslationSettingsDeps& deps);

// One language-pack row: the pair's state, from its own check, and the package that provides it.
class LanguagePackRow final : public QWidget {
    Q_OBJECT
public:
    LanguagePackRow(const QString& source, const QString& target, TranslationSettingsDeps& deps,
                    std::shared_ptr<MainQueue> mainQueue, const LocalizationManager& localization,
                    QWidget* parent = nullptr);
    LanguagePackCheck& check() const { return *m_check; }
    SettingsRow* row() const { return m_row; }

private:
    void refresh();

    LanguagePackCheck* m_check = nullptr;
    const LocalizationManager& m_localization;
    // The system package that provides the pair, where there is one.
    std::optional<QString> m_package;
    SettingsRow* m_row = nullptr;
    QLabel* m_state = nullptr;
    QPushButton* m_retry = nullptr;
};

class TranslationSettingsSubPage final : public SettingsPageScroll {
    Q_OBJECT
public:
    TranslationSettingsSubPage(SettingsRootView& root, TranslationSettingsDeps& deps,
                               QWidget* parent = nullptr);
    ~TranslationSettingsSubPage() override;

    TranslationProviderListModel& model() const { return *m_model; }
    SettingsRow* shortcutRow() const { return m_shortcutRow; }
    SettingsGroupView* enginesGroup() const { return m_enginesGroup; }
    QLabel* enginesFooter() const { return m_enginesFooter; }
    VerticalReorderList* engineList() const { return m_engineList; }
    std::vector<TranslationProviderRow*> engineRows() const { return m_engineRows; }
    // None outside the main product.
    QPushButton* addButton() const { return m_add; }
    // A message under the engine list when storing a key failed.
    QLabel* keyProblemLabel() const { return m_keyProblem; }
    QComboBox* targetPicker() const { return m_target; }
    QComboBox* secondaryPicker() const { return m_secondary; }
    std::vector<LanguagePackRow*> languagePackRows() const;
    // None outside the main product.
    SettingsGroupView* behaviorGroup() const { return m_behaviorGroup; }
    SettingsSwitch* autoTranslateSwitch() const { return m_auto; }
    SettingsSwitch* autoTranslateCloudSwitch() const { return m_autoCloud; }
    SettingsRow* autoTranslateCloudRow() const { return m_autoCloudRow; }
    SettingsSwitch* historySwitch() const { return m_historySwitch; }
    QComboBox* retentionPicker() const { return m_retention; }
    SettingsRow* retentionRow() const { return m_retentionRow; }
    // The editor while it is open.
    TranslationProviderEditor* editor() const { return m_editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildShortcutGroup();
    void buildEnginesGroup();
    void buildLanguagesGroup();
    void buildBehaviorGroup();
    void buildHistoryGroup();
    void refreshEngines();
    void refreshLanguages();
    void refreshBehavior();
    void refreshHistory();
    void refreshEditor();
    SettingsRow* makeShortcutRow() const;

    SettingsRootView& m_root;
    TranslationSettingsDeps& m_deps;
    std::unique_ptr<TranslationProviderListModel> m_model;
    SettingsRow* m_shortcutRow = nullptr;
    SettingsGroupView* m_enginesGroup = nullptr;
    QLabel* m_enginesFooter = nullptr;
    QVBoxLayout* m_enginesLayout = nullptr;
    VerticalReorderList* m_engineList = nullptr;
    QStringList m_engineIDs;
    std::vector<TranslationProviderRow*> m_engineRows;
    QPushButton* m_add = nullptr;
    QLabel* m_keyProblem = nullptr;
    SettingsGroupView* m_languagesGroup = nullptr;
    QComboBox* m_target = nullptr;
    QComboBox* m_secondary = nullptr;
    QWidget* m_packs = nullptr;
    QString m_packPair;
    SettingsGroupView* m_behaviorGroup = nullptr;
    SettingsSwitch* m_auto = nullptr;
    SettingsSwitch* m_autoCloud = nullptr;
    SettingsRow* m_autoCloudRow = nullptr;
    QWidget* m_autoCloudDivider = nullptr;
    SettingsSwitch* m_historySwitch = nullptr;
    QComboBox* m_retention = nullptr;
    SettingsRow* m_retentionRow = nullptr;
    QWidget* m_retentionDivider = nullptr;
    QPointer<TranslationProviderEditor> m_editor;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
};

class TranslationSettingsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabsMaximumWidth = 300;

    TranslationSettingsPage(SettingsRootView& root, TranslationSettingsDeps& deps);
    ~TranslationSettingsPage() override;

    SettingsSegmentedTabs* tabs() const { return m_tabs; }
    // The sub-page shown: one of the two is none.
    TranslationSettingsSubPage* settingsSubPage() const { return m_settings; }
    TranslationHistorySubPage* historySubPage() const { return m_history; }

private:
    void showSubTab();

    SettingsRootView& m_root;
    TranslationSettingsDeps& m_deps;
    SettingsSegmentedTabs* m_tabs = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPointer<TranslationSettingsSubPage> m_settings;
    QPointer<TranslationHistorySubPage> m_history;
    std::optional<TranslationSubTab> m_shown;
};

} // namespace tulvo
