#include "translationsettings/TranslationSettingsPage.h"

#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "translation/OnDeviceTranslationProvider.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationSettings.h"
#include "translationsettings/LanguagePackCheck.h"
#include "translationsettings/TranslationHistoryPage.h"
#include "translationsettings/TranslationProviderViews.h"
#include "ui/SymbolRegistry.h"
#include "ui/VerticalReorderList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tulvo {

namespace translation_page_detail {

constexpr int kEnginesHorizontalPadding = 14;
constexpr int kEnginesVerticalPadding = 12;
constexpr int kAddRowSpacing = 8;
constexpr int kDividerSpace = 2;
constexpr int kTabsTopSpace = 16;
constexpr int kTabsBottomSpace = 6;

QString text(const Localizer& texts, const char* key)
{
    return texts.string(QString::fromLatin1(key));
}

} // namespace translation_page_detail

namespace {

// Binds `toggle` to a flag of the translation record: it shows the stored value now, writes what the
// user flips it to, and follows changes made elsewhere while the returned subscription lives.
[[nodiscard]] Subscription bindTranslationSwitch(QAbstractButton& toggle, SettingsService& settings,
                                                 bool TranslationSettings::*member)
{
    toggle.setChecked(settings.current<TranslationSettings>().*member);
    QObject::connect(&toggle, &QAbstractButton::clicked, &toggle,
                     [&settings, member](bool on) { settings.set(member, on); });
    return settings.subscribe<TranslationSettings>(
        [&toggle, member](const TranslationSettings&, const TranslationSettings& current) {
            toggle.setChecked(current.*member);
        });
}

} // namespace

SettingsPageContribution translationSettingsPage(TranslationSettingsDeps& deps)
{
    // The section's search entries come with the capture pages' table, which leads the search, but
    // for the language packs' row: the page shows pack rows only where the desktop translates on the
    // device, and the search leads there only then.
    std::vector<SettingsSearchRow> packRows;
    if (deps.onDevice && deps.onDevice->isSupported())
        packRows.push_back(
            {u"translate.pack",
             {u"translate.pack.installed", u"translate.pack.download"},
             u"translate translation 翻译 语言包 离线 offline pack download apple apertium 本地",
             {SettingsSection::translation, std::nullopt, std::nullopt, SettingsAnchor::translationLanguages,
              std::nullopt},
             SettingsSearchOnly::always,
             requiredFeature(SettingsSection::translation)});
    return {
        .section = SettingsSection::translation,
        .page = [&deps](SettingsRootView& root, SettingsSection) -> QWidget* {
            return new TranslationSettingsPage(root, deps);
        },
        .searchRows = std::move(packRows),
    };
}

// ---- Language pack row ----

LanguagePackRow::LanguagePackRow(const QString& source, const QString& target, TranslationSettingsDeps& deps,
                                 std::shared_ptr<MainQueue> mainQueue,
                                 const LocalizationManager& localization, QWidget* parent)
    : QWidget(parent), m_localization(localization)
{
    m_check = new LanguagePackCheck(deps.onDevice, deps.executor, std::move(mainQueue), this);
    if (deps.onDevice) m_package = deps.onDevice->packageName(source, target);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* control = new QWidget;
    auto* controls = new QHBoxLayout(control);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    m_state = new QLabel(control);
    controls->addWidget(m_state);
    m_retry = new QPushButton(translation_page_detail::text(localization, "translate.pack.retry"), control);
    m_retry->setAccessibleName(m_retry->text());
    controls->addWidget(m_retry);
    const QLocale locale = LanguageDisplayName::uiLocale(localization);
    const QString title =
        localization.text(QStringLiteral("translate.pack"), LanguageDisplayName::of(source, locale),
                          LanguageDisplayName::of(target, locale));
    m_row = SettingsRow::make(title, control, {QString(), false, {}, {}}, this);
    layout->addWidget(m_row);
    connect(m_retry, &QPushButton::clicked, m_check, &LanguagePackCheck::refresh);
    connect(m_check, &LanguagePackCheck::statusChanged, this, [this] { refresh(); });
    m_check->setPair(source, target);
    refresh();
}

void LanguagePackRow::refresh()
{
    using Status = LanguagePackCheck::Status;
    const Status status = m_check->status();
    if (m_package && status == Status::installed)
        m_row->setDescription(
            m_localization.text(QStringLiteral("translate.pack.installed.package"), *m_package));
    else if (m_package && status == Status::downloadable)
        m_row->setDescription(m_localization.text(QStringLiteral("translate.pack.notInstalled"), *m_package));
    else
        m_row->setDescription(m_localization.string(LanguagePackCheck::descriptionKey(status)));
    m_retry->setVisible(status == Status::failed);
    QString symbol;
    QColor color = settingskit::secondary(*this);
    switch (status) {
    case Status::installed:
        symbol = QStringLiteral("checkmark");
        color = QColor(0x34, 0xC7, 0x59);
        break;
    case Status::unsupported: symbol = QStringLiteral("xmark.circle.fill"); break;
    case Status::checking: symbol = QStringLiteral("clock"); break;
    // Packs are installed with the system's package tools: the row names the package to install.
    case Status::downloadable: symbol = QStringLiteral("square.and.arrow.down"); break;
    case Status::failed: break;
    }
    m_state->setPixmap(symbol.isEmpty()
                           ? QPixmap()
                           : QPixmap::fromImage(Symbols::image(symbol, 14, devicePixelRatioF(), color)));
}

// ---- Settings sub-page ----

struct TranslationSettingsSubPage::Subscriptions {
    std::vector<Subscription> all;
};

TranslationSettingsSubPage::TranslationSettingsSubPage(SettingsRootView& root, TranslationSettingsDeps& deps,
                                                       QWidget* parent)
    : SettingsPageScroll(SettingsSection::translation, root.navigator(), root.deps().mainQueue, parent),
      m_root(root), m_deps(deps), m_subscriptions(std::make_unique<Subscriptions>())
{
    m_model = std::make_unique<TranslationProviderListModel>(TranslationProviderListModel::Deps{
        .preferences = deps.preferences,
        .keychain = deps.keychain,
        .keyWrites = *deps.keyWrites,
        .mainQueue = root.deps().mainQueue,
        .texts = root.deps().localization,
        .test = deps.test,
        .clearTranslationCache = deps.clearTranslationCache,
        .onDeviceSupported = deps.onDevice && deps.onDevice->isSupported(),
    });
    buildShortcutGroup();
    buildEnginesGroup();
    buildLanguagesGroup();
    if (root.deps().target.product == BuildProduct::tulvo) buildBehaviorGroup();
    buildHistoryGroup();
    addStretch();

    connect(m_model.get(), &TranslationProviderListModel::changed, this, [this] {
        refreshEngines();
        refreshLanguages();
        refreshHistory();
    });
    connect(m_model.get(), &TranslationProviderListModel::editingChanged, this, [this] { refreshEditor(); });
    connect(m_model.get(), &TranslationProviderListModel::keyStoreFailed, this,
            [this](const QString& message) {
                m_keyProblem->setText(message);
                m_keyProblem->setVisible(true);
            });
    connect(m_model.get(), &TranslationProviderListModel::keyStored, this, [this] {
        m_keyProblem->clear();
        m_keyProblem->setVisible(false);
    });

    SettingsService& settings = root.deps().settings;
    m_subscriptions->all.push_back(settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings& previous, const HotkeySettings& current) {
            if (previous.translateRegion != current.translateRegion)
                replaceSettingsRow(m_shortcutRow, makeShortcutRow());
        }));
    if (m_auto) {
        m_subscriptions->all.push_back(
            bindTranslationSwitch(*m_auto, settings, &TranslationSettings::autoTranslateClipboard));
        m_subscriptions->all.push_back(
            bindTranslationSwitch(*m_autoCloud, settings, &TranslationSettings::autoTranslateAllowsCloud));
        m_subscriptions->all.push_back(settings.subscribe<TranslationSettings>(
            [this](const TranslationSettings&, const TranslationSettings&) { refreshBehavior(); }));
        refreshBehavior();
    }
}

TranslationSettingsSubPage::~TranslationSettingsSubPage()
{
    if (m_editor) {
        m_editor->onCancel = nullptr;
        m_editor->onSave = nullptr;
        delete m_editor.data();
    }
}

SettingsRow* TranslationSettingsSubPage::makeShortcutRow() const
{
    const Localizer& texts = m_root.deps().localization;
    const std::optional<GlobalHotkeyBinding>& binding =
        m_root.deps().settings.current<HotkeySettings>().translateRegion;
    const SettingsTarget target{SettingsSection::shortcuts, std::nullopt, std::nullopt,
                                SettingsAnchor::shortcutsGlobal, QStringLiteral("translateRegion")};
    return shortcutJumpRow(settingskit::localized(texts, "shortcuts.translateRegion.title"),
                           settingskit::localized(texts, "shortcuts.translateRegion.desc"),
                           hotkey_binding::settingsDisplayName(binding, texts), binding.has_value(),
                           std::nullopt, target, navigator(),
                           settingskit::localized(texts, "shortcuts.change"));
}

void TranslationSettingsSubPage::buildShortcutGroup()
{
    const Localizer& texts = m_root.deps().localization;
    auto* group = new SettingsGroupView(settingskit::localized(texts, "translate.section.shortcuts"),
                                        settingskit::localized(texts, "capture.shortcuts.footer"),
                                        SettingsAnchor::translationShortcuts, &navigator(), column());
    m_shortcutRow = makeShortcutRow();
    group->addRow(m_shortcutRow);
    addGroup(group);
}

void TranslationSettingsSubPage::buildEnginesGroup()
{
    using namespace translation_page_detail;
    const Localizer& texts = m_root.deps().localization;
    // The footer's second line follows the list; the group's footer label is kept to update it.
    const QString placeholderFooter = QStringLiteral("\u2060");
    m_enginesGroup =
        new SettingsGroupView(settingskit::localized(texts, "translate.engines"), placeholderFooter,
                              SettingsAnchor::translationEngines, &navigator(), column());
    for (QLabel* label : m_enginesGroup->findChildren<QLabel*>())
        if (label->text() == placeholderFooter) m_enginesFooter = label;

    auto* content = new QWidget;
    m_enginesLayout = new QVBoxLayout(content);
    m_enginesLayout->setContentsMargins(kEnginesHorizontalPadding, kEnginesVerticalPadding,
                                        kEnginesHorizontalPadding, kEnginesVerticalPadding);
    m_enginesLayout->setSpacing(0);
    m_engineList = new VerticalReorderList(content);
    m_engineList->installEventFilter(this);
    m_enginesLayout->addWidget(m_engineList);

    if (m_root.deps().target.product == BuildProduct::tulvo) {
        m_enginesLayout->addSpacing(kAddRowSpacing);
        m_add = new QPushButton(text(texts, "translate.provider.add"), content);
        m_add->setAccessibleName(m_add->text());
        auto* menu = new QMenu(m_add);
        for (TranslationProviderTemplate each : allCases<TranslationProviderTemplate>()) {
            const std::optional<QString> key = titleKey(each);
            menu->addAction(key ? texts.string(*key) : displayName(each), this,
                            [this, each] { m_model->add(each); });
        }
        m_add->setMenu(menu);
        auto* addLine = new QHBoxLayout;
        addLine->setSpacing(8);
        addLine->addWidget(m_add);
        addLine->addStretch();
        m_enginesLayout->addLayout(addLine);
    }
    m_keyProblem = settingskit::captionLabel(QString(), content);
    m_keyProblem->setWordWrap(true);
    // A caption draws in the placeholder colour; a problem is drawn in red.
    m_keyProblem->setForegroundRole(QPalette::WindowText);
    QPalette palette = m_keyProblem->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0x3B, 0x30));
    m_keyProblem->setPalette(palette);
    m_keyProblem->setVisible(false);
    m_enginesLayout->addWidget(m_keyProblem);

    m_enginesGroup->addRow(SettingsRow::content(content));
    addGroup(m_enginesGroup);
    refreshEngines();
}

void TranslationSettingsSubPage::refreshEngines()
{
    const Localizer& texts = m_root.deps().localization;
    const auto& providers = m_model->providers();
    if (m_enginesFooter)
        m_enginesFooter->setText(settingskit::localized(texts, "translate.engines.desc") + u'\n' +
                                 settingskit::localized(texts, m_model->hasCloudProvider()
                                                                   ? "translate.section.footer.cloud"
                                                                   : "translate.section.footer.local"));
    QStringList ids;
    for (const auto& provider : providers)
        ids << provider.id;
    bool same = ids == m_engineIDs;
    // An edited engine (same id, new name or endpoint) is shown anew too.
    for (std::size_t index = 0; same && index < m_engineRows.size(); ++index)
        same = m_engineRows[index]->provider() == providers[index];
    if (same) {
        for (TranslationProviderRow* row : m_engineRows)
            row->refresh();
        return;
    }
    m_engineIDs = ids;
    m_engineRows.clear();
    // The list may be inside the drag that moved the engines: it goes later.
    VerticalReorderList* old = m_engineList;
    m_engineList = new VerticalReorderList(old->parentWidget());
    m_engineList->installEventFilter(this);
    delete m_enginesLayout->replaceWidget(old, m_engineList);
    old->hide();
    old->onCommit = nullptr;
    old->deleteLater();
    for (std::size_t index = 0; index < providers.size(); ++index) {
        auto* entry = new QWidget;
        auto* layout = new QVBoxLayout(entry);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* row = new TranslationProviderRow(providers[index], int(index), int(providers.size()), *m_model,
                                               texts, entry);
        layout->addWidget(row);
        if (index + 1 < providers.size()) {
            layout->addSpacing(translation_page_detail::kDividerSpace);
            layout->addWidget(new SettingsRowDivider(entry));
            layout->addSpacing(translation_page_detail::kDividerSpace);
        }
        m_engineList->addRow(entry, row->grip());
        m_engineRows.push_back(row);
    }
    m_engineList->onCommit = [this](int from, int to) { m_model->move(from, to); };
    m_engineList->show();
}

bool TranslationSettingsSubPage::eventFilter(QObject* watched, QEvent* event)
{
    // The list's height depends on its width (verdict lines wrap): once it has its width, the group
    // asks for its height again.
    if (watched == m_engineList && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) m_engineList->updateGeometry();
    }
    return SettingsPageScroll::eventFilter(watched, event);
}

void TranslationSettingsSubPage::buildLanguagesGroup()
{
    const LocalizationManager& texts = m_root.deps().localization;
    const QLocale locale = LanguageDisplayName::uiLocale(texts);
    m_languagesGroup =
        new SettingsGroupView(settingskit::localized(texts, "translate.languages.section"), QString(),
                              SettingsAnchor::translationLanguages, &navigator(), column());
    m_target = settingskit::popUpPicker(settingskit::localized(texts, "translate.target"));
    m_secondary = settingskit::popUpPicker(settingskit::localized(texts, "translate.secondary"));
    m_secondary->addItem(settingskit::localized(texts, "translate.secondary.ask"),
                         QString::fromLatin1(TranslationPreferences::askEveryTimeTag));
    m_secondary->insertSeparator(1);
    for (const QString& code : m_deps.preferences.targetLanguages()) {
        m_target->addItem(LanguageDisplayName::of(code, locale), code);
        m_secondary->addItem(LanguageDisplayName::of(code, locale), code);
    }
    connect(m_target, &QComboBox::activated, this,
            [this](int index) { m_model->setTargetLanguage(m_target->itemData(index).toString()); });
    connect(m_secondary, &QComboBox::activated, this,
            [this](int index) { m_model->setSecondaryLanguage(m_secondary->itemData(index).toString()); });
    m_languagesGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "translate.target"), m_target,
                          {settingskit::localized(texts, "translate.target.desc"), false, {}, {}}));
    m_languagesGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "translate.secondary"), m_secondary,
                          {settingskit::localized(texts, "translate.secondary.desc"), false, {}, {}}));
    m_packs = new QWidget;
    auto* packs = new QVBoxLayout(m_packs);
    packs->setContentsMargins(0, 0, 0, 0);
    packs->setSpacing(0);
    m_languagesGroup->addRow(m_packs, false);
    addGroup(m_languagesGroup);
    refreshLanguages();
}

std::vector<LanguagePackRow*> TranslationSettingsSubPage::languagePackRows() const
{
    std::vector<LanguagePackRow*> rows;
    for (LanguagePackRow* row : m_packs->findChildren<LanguagePackRow*>(Qt::FindDirectChildrenOnly))
        if (!row->isHidden()) rows.push_back(row);
    return rows;
}

void TranslationSettingsSubPage::refreshLanguages()
{
    settingskit::selectData(*m_target, m_model->targetLanguage());
    settingskit::selectData(*m_secondary, m_model->secondaryLanguage());

    const bool shows = m_model->showsLanguagePacks() &&
                       m_model->secondaryLanguage() != QLatin1String(TranslationPreferences::askEveryTimeTag);
    const QString pair =
        shows ? m_model->secondaryLanguage() + u'\u2192' + m_model->targetLanguage() : QString();
    if (pair == m_packPair) return;
    m_packPair = pair;
    auto* layout = static_cast<QVBoxLayout*>(m_packs->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (!shows) return;
    // Both directions of the pair, the secondary language's first.
    const QString secondary = m_model->secondaryLanguage();
    const QString target = m_model->targetLanguage();
    for (const auto& [from, to] : {std::pair{secondary, target}, std::pair{target, secondary}}) {
        layout->addWidget(new SettingsRowDivider(m_packs));
        layout->addWidget(new LanguagePackRow(from, to, m_deps, m_root.deps().mainQueue,
                                              m_root.deps().localization, m_packs));
    }
}

void TranslationSettingsSubPage::buildBehaviorGroup()
{
    const Localizer& texts = m_root.deps().localization;
    m_behaviorGroup =
        new SettingsGroupView(settingskit::localized(texts, "translate.behavior.section"), QString(),
                              SettingsAnchor::translationBehavior, &navigator(), column());
    m_auto = new SettingsSwitch;
    m_auto->setAccessibleName(settingskit::localized(texts, "translate.auto"));
    m_behaviorGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "translate.auto"), m_auto,
                          {settingskit::localized(texts, "translate.auto.desc"), false, {}, {}}));
    m_autoCloud = new SettingsSwitch;
    m_autoCloud->setAccessibleName(settingskit::localized(texts, "translate.auto.cloud"));
    m_autoCloudRow =
        SettingsRow::make(settingskit::localized(texts, "translate.auto.cloud"), m_autoCloud,
                          {settingskit::localized(texts, "translate.auto.cloud.desc"), true, {}, {}});
    m_autoCloudDivider = new SettingsRowDivider;
    m_behaviorGroup->addRow(m_autoCloudDivider, false);
    m_behaviorGroup->addRow(m_autoCloudRow, false);
    addGroup(m_behaviorGroup);
}

void TranslationSettingsSubPage::refreshBehavior()
{
    // Turning automatic translation off only hides the cloud switch; its value comes back with it.
    const bool on = m_root.deps().settings.current<TranslationSettings>().autoTranslateClipboard;
    m_autoCloudDivider->setVisible(on);
    m_autoCloudRow->setVisible(on);
}

void TranslationSettingsSubPage::buildHistoryGroup()
{
    const Localizer& texts = m_root.deps().localization;
    auto* group = new SettingsGroupView(settingskit::localized(texts, "translate.history.section"),
                                        settingskit::localized(texts, "translate.history.footer"),
                                        SettingsAnchor::translationHistory, &navigator(), column());
    m_historySwitch = new SettingsSwitch;
    m_historySwitch->setAccessibleName(settingskit::localized(texts, "translate.history.record"));
    connect(m_historySwitch, &QAbstractButton::clicked, this,
            [this](bool on) { m_model->setHistoryEnabled(on); });
    group->addRow(
        SettingsRow::make(settingskit::localized(texts, "translate.history.record"), m_historySwitch,
                          {settingskit::localized(texts, "translate.history.record.desc"), false, {}, {}}));
    m_retention = settingskit::popUpPicker(settingskit::localized(texts, "translate.history.retention"));
    for (int days : TranslationPreferences::historyDayOptions)
        m_retention->addItem(days == 0 ? settingskit::localized(texts, "history.forever")
                                       : texts.text(QStringLiteral("translate.history.window"), days),
                             days);
    connect(m_retention, &QComboBox::activated, this,
            [this](int index) { m_model->setHistoryDays(m_retention->itemData(index).toInt()); });
    m_retentionRow = SettingsRow::make(settingskit::localized(texts, "translate.history.retention"),
                                       m_retention, {QString(), true, {}, {}});
    m_retentionDivider = new SettingsRowDivider;
    group->addRow(m_retentionDivider, false);
    group->addRow(m_retentionRow, false);
    addGroup(group);
    refreshHistory();
}

void TranslationSettingsSubPage::refreshHistory()
{
    if (!m_historySwitch) return;
    const bool on = m_model->historyEnabled();
    m_historySwitch->setChecked(on);
    m_retentionDivider->setVisible(on);
    m_retentionRow->setVisible(on);
    settingskit::selectData(*m_retention, m_model->historyDays());
}

void TranslationSettingsSubPage::refreshEditor()
{
    const std::optional<TranslationProviderDraft>& draft = m_model->editing();
    if (!draft) {
        if (m_editor) {
            // Closed by the model (a commit): the sheet goes without telling anyone.
            m_editor->onCancel = nullptr;
            m_editor->onSave = nullptr;
            m_editor->close();
            m_editor->deleteLater();
            m_editor = nullptr;
        }
        return;
    }
    if (m_editor && m_editor->draft().configuration.id == draft->configuration.id) return;
    if (m_editor) {
        m_editor->onCancel = nullptr;
        m_editor->deleteLater();
    }
    auto* editor = new TranslationProviderEditor(*draft, m_root.deps().localization, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->onSave = [this](const TranslationProviderDraft& edited) { m_model->commit(edited); };
    editor->onCancel = [this] { m_model->setEditing(std::nullopt); };
    m_editor = editor;
    editor->open();
}

// ---- Page ----

TranslationSettingsPage::TranslationSettingsPage(SettingsRootView& root, TranslationSettingsDeps& deps)
    : m_root(root), m_deps(deps)
{
    using namespace translation_page_detail;
    const Localizer& texts = root.deps().localization;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, kTabsTopSpace, 0, 0);
    m_layout->setSpacing(0);
    m_tabs = new SettingsSegmentedTabs({settingskit::localized(texts, "translate.sub.settings"),
                                        settingskit::localized(texts, "translate.sub.history")},
                                       this);
    m_tabs->setMaximumWidth(kTabsMaximumWidth);
    m_layout->addWidget(m_tabs, 0, Qt::AlignHCenter);
    m_layout->addSpacing(kTabsBottomSpace);
    connect(m_tabs, &SettingsSegmentedTabs::picked, this, [this](int index) {
        m_root.navigator().setTranslationSubTab(index == 1 ? TranslationSubTab::history
                                                           : TranslationSubTab::settings);
    });
    connect(&root.navigator(), &SettingsNavigator::translationSubTabChanged, this, [this] { showSubTab(); });
    showSubTab();
}

TranslationSettingsPage::~TranslationSettingsPage() = default;

void TranslationSettingsPage::showSubTab()
{
    const TranslationSubTab tab = m_root.navigator().translationSubTab();
    m_tabs->setSelection(tab == TranslationSubTab::history ? 1 : 0);
    if (m_shown == tab) return;
    m_shown = tab;
    // Each sub-page is made anew when it is shown: the engine list and the history start from what
    // is stored now.
    for (QWidget* old : {static_cast<QWidget*>(m_settings.data()), static_cast<QWidget*>(m_history.data())}) {
        if (!old) continue;
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_settings = nullptr;
    m_history = nullptr;
    if (tab == TranslationSubTab::history) {
        m_history = new TranslationHistorySubPage(
            TranslationHistoryModel::Deps{m_deps.history, m_deps.preferences, m_deps.executor,
                                          m_root.deps().mainQueue, m_root.deps().localization},
            m_deps.historyRequests, m_root.deps().localization, this);
        m_layout->addWidget(m_history, 1);
        m_history->show();
    } else {
        m_settings = new TranslationSettingsSubPage(m_root, m_deps, this);
        m_layout->addWidget(m_settings, 1);
        m_settings->show();
    }
}

} // namespace tulvo
