#include "historysettings/HistorySettingsPage.h"

#include "history/HistorySettings.h"
#include "localization/Localizer.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace tulvo {

struct HistorySettingsPage::Subscriptions {
    Subscription history;
};

namespace {

template <std::size_t N>
QComboBox* retentionPicker(const std::array<RetentionOption, N>& options, const Localizer& texts)
{
    auto* picker = new QComboBox;
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const RetentionOption& option : options) {
        const QString label = QString::fromUtf16(option.label);
        picker->addItem(option.literal ? label : texts.string(label),
                        QVariant::fromValue<qint64>(option.value));
    }
    return picker;
}

QPushButton* sheetButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace

HistorySettingsPage::HistorySettingsPage(HistorySettingsPageDeps deps, QWidget* parent)
    : SettingsPageScroll(SettingsSection::clipboard, deps.navigator, deps.mainQueue, parent),
      m_deps(std::move(deps)), m_subscriptions(std::make_unique<Subscriptions>())
{
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char16_t* key) { return texts.string(QString::fromUtf16(key)); };
    SettingsService& settings = m_deps.settings;

    auto* retention = new SettingsGroupView(L(u"history.section.retention"), {},
                                            SettingsAnchor::historyRetention, &navigator(), column());
    m_limit = retentionPicker(kHistoryLimitOptions, texts);
    m_limit->setObjectName(QStringLiteral("historyLimitPicker"));
    m_limit->setAccessibleName(L(u"history.itemsToKeep"));
    connect(m_limit, &QComboBox::activated, this, [this, &settings](int index) {
        const auto value = m_limit->itemData(index).value<qint64>();
        settings.set(&HistorySettings::limit, value);
    });
    retention->addRow(SettingsRow::make(L(u"history.itemsToKeep"), m_limit));
    m_days = retentionPicker(kRetentionDaysOptions, texts);
    m_days->setObjectName(QStringLiteral("retentionDaysPicker"));
    m_days->setAccessibleName(L(u"history.keepFor"));
    connect(m_days, &QComboBox::activated, this, [this, &settings](int index) {
        const auto value = m_days->itemData(index).value<qint64>();
        settings.set(&HistorySettings::retentionDays, value);
    });
    retention->addRow(SettingsRow::make(L(u"history.keepFor"), m_days));
    addGroup(retention);

    auto* excluded = new SettingsGroupView(L(u"privacy.excludedApps"), L(u"privacy.excludedApps.footer"),
                                           SettingsAnchor::historyExcluded, &navigator(), column());
    m_excluded = new ExcludedApplicationsSection(ExcludedApplicationsDeps{
        .settings = settings,
        .texts = texts,
        .requests = m_deps.requests,
    });
    excluded->addRow(SettingsRow::content(m_excluded));
    addGroup(excluded);

    // Import and export side by side at the leading edge; the group goes when neither is offered.
    using Part = HistorySettingsPart;
    if (m_deps.requests.offers(Part::historyImport) || m_deps.requests.offers(Part::historyExport)) {
        auto* backup = new SettingsGroupView(L(u"history.section.backup"), L(u"history.backup.desc"),
                                             SettingsAnchor::historyBackup, &navigator(), column());
        auto* buttons = new QWidget;
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        if (m_deps.requests.offers(Part::historyImport)) {
            auto* button = sheetButton(L(u"history.import"), QStringLiteral("historyImport"), buttons);
            connect(button, &QPushButton::clicked, this, [this] { m_deps.requests.openImport(this); });
            row->addWidget(button);
            m_import = button;
        }
        if (m_deps.requests.offers(Part::historyExport)) {
            auto* button = sheetButton(L(u"history.export"), QStringLiteral("historyExport"), buttons);
            connect(button, &QPushButton::clicked, this, [this] { m_deps.requests.openExport(this); });
            row->addWidget(button);
            m_export = button;
        }
        row->addStretch(1);
        backup->addRow(SettingsRow::content(buttons));
        addGroup(backup);
    }

    if (m_deps.requests.offers(Part::historyCleanup)) {
        auto* cleanup = new SettingsGroupView({}, L(u"history.clear.desc"), SettingsAnchor::historyCleanup,
                                              &navigator(), column());
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto* button = sheetButton(L(u"history.clear"), QStringLiteral("historyClear"), holder);
        // It opens the clean-up sheet; the sheet asks before anything is deleted.
        connect(button, &QPushButton::clicked, this, [this] { m_deps.requests.openCleanup(this); });
        row->addWidget(button);
        row->addStretch(1);
        m_clear = button;
        cleanup->addRow(SettingsRow::content(holder));
        addGroup(cleanup);
    }
    addStretch();

    m_subscriptions->history = settings.subscribe<HistorySettings>(
        [this](const HistorySettings&, const HistorySettings&) { refresh(); });
    refresh();
}

HistorySettingsPage::~HistorySettingsPage() = default;

void HistorySettingsPage::refresh()
{
    const HistorySettings& settings = m_deps.settings.current<HistorySettings>();
    // A stored value that is not offered selects no option.
    m_limit->setCurrentIndex(m_limit->findData(QVariant::fromValue<qint64>(settings.limit)));
    m_days->setCurrentIndex(m_days->findData(QVariant::fromValue<qint64>(settings.retentionDays)));
}

} // namespace tulvo
