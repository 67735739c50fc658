#include "syncsettings/SyncSettingsPage.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/SecretStore.h"
#include "localization/LocalizedByteCount.h"
#include "localization/Localizer.h"
#include "panelview/ClipCardRules.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "sync/SyncServerIdentity.h"
#include "sync/SyncSettings.h"
#include "sync/SyncStatusModel.h"
#include "syncsettings/SyncDetailsSheet.h"
#include "syncsettings/SyncKeySetup.h"
#include "syncsettings/SyncServerGroup.h"
#include "syncsettings/SyncSettingsRequests.h"
#include "syncsettings/SyncedDevicesSheet.h"
#include "ui/SyncStatusBadges.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

namespace {

constexpr int kSyncControlSpacing = 10;
constexpr int kSyncDotSide = 7;
constexpr int kSyncErrorLineWidth = 300;
constexpr int kSyncSpinnerWidth = 36;
const QColor kSyncErrorColor(0xD7, 0x3A, 0x49);

// The filled circle of the status row.
class SyncStatusDot final : public QWidget {
public:
    explicit SyncStatusDot(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(kSyncDotSide, kSyncDotSide);
    }
    void setRunning(bool running)
    {
        m_running = running;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_running ? SyncStatusVisual::greenColor() : settingskit::secondary(*this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_running = false;
};

template <std::size_t N>
QComboBox* syncLimitPicker(const std::array<SyncLimitOption, N>& options, const QString& name,
                           const Localizer& texts)
{
    QComboBox* picker = settingskit::popUpPicker(name);
    for (const SyncLimitOption& option : options) {
        const QString label = QString::fromUtf16(option.label);
        picker->addItem(option.literal ? label : texts.string(label),
                        QVariant::fromValue<qint64>(option.value));
    }
    return picker;
}

QWidget* syncStack(std::initializer_list<QWidget*> widgets, QWidget* parent = nullptr)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSyncControlSpacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    return holder;
}

QLabel* syncSecondaryLabel(QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void dimUnlessUsable(QWidget& widget, bool usable)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&widget);
        widget.setGraphicsEffect(effect);
    }
    effect->setOpacity(usable ? 1.0 : ClipboardSyncSubPage::kDimmedOpacity);
    widget.setEnabled(usable);
}

} // namespace

QString friendlySyncError(const QString& raw, const Localizer& texts)
{
    if (raw.contains(QStringLiteral("quota"), Qt::CaseInsensitive))
        return texts.string(QStringLiteral("sync.error.quota"));
    if (raw.contains(QStringLiteral("undecryptable")) ||
        raw.contains(QStringLiteral("authenticationFailure")))
        return texts.string(QStringLiteral("sync.error.assetUndecryptable"));
    return raw;
}

ClipboardSyncSubPage::ClipboardSyncSubPage(SyncSettingsPageDeps deps, QWidget* parent)
    : SettingsPageScroll(SettingsSection::clipboard, deps.navigator, deps.mainQueue, parent),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("syncSubPage"));
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char* key) { return texts.string(QString::fromLatin1(key)); };

    // The server comes first: it is filled in first, and the sync group below it grows once the
    // server is complete without moving the fields being typed in.
    m_server = new SyncServerGroup(
        SyncServerGroupDeps{
            .settings = m_deps.settings,
            .texts = texts,
            .navigator = navigator(),
            .mainQueue = m_deps.mainQueue,
            .executor = m_deps.executor,
            .secrets = m_deps.secrets,
            .probing = m_deps.probing,
            .passwordStored = [requests = &m_deps.requests] { requests->serverPasswordChanged(); },
        },
        column());
    addGroup(m_server);
    rebuildSyncGroup();

    m_assetsGroup = new SettingsGroupView(L("sync.section.assets"), L("sync.assets.desc"),
                                          SettingsAnchor::historySyncAssets, &navigator(), column());
    SettingsService& settings = m_deps.settings;
    auto bindPicker = [this, &settings](QComboBox* picker, std::int64_t SyncSettings::*limit) {
        connect(picker, &QComboBox::activated, this, [picker, &settings, limit](int index) {
            settings.set(limit, picker->itemData(index).value<qint64>());
        });
    };
    m_uploadLimit = syncLimitPicker(kUploadLimitOptions, L("sync.assets.uploadLimit"), texts);
    m_uploadLimit->setObjectName(QStringLiteral("syncUploadLimit"));
    bindPicker(m_uploadLimit, &SyncSettings::imageAssetLimitMB);
    m_assetsGroup->addRow(SettingsRow::make(L("sync.assets.uploadLimit"), m_uploadLimit));
    m_prefetch = syncLimitPicker(kPrefetchOptions, L("sync.assets.prefetch"), texts);
    m_prefetch->setObjectName(QStringLiteral("syncPrefetch"));
    bindPicker(m_prefetch, &SyncSettings::assetPrefetchMB);
    m_assetsGroup->addRow(SettingsRow::make(L("sync.assets.prefetch"), m_prefetch));
    m_fileContent = syncLimitPicker(kFileContentOptions, L("sync.assets.fileContent"), texts);
    m_fileContent->setObjectName(QStringLiteral("syncFileContent"));
    bindPicker(m_fileContent, &SyncSettings::fileContentMB);
    m_assetsGroup->addRow(SettingsRow::make(L("sync.assets.fileContent"), m_fileContent,
                                            {L("sync.assets.fileContent.desc"), false, {}, {}}));
    addGroup(m_assetsGroup);
    addStretch();

    m_seenLastSyncAt = m_deps.status.status().lastSyncAt;
    connect(&m_deps.status, &SyncStatusModel::statusChanged, this, &ClipboardSyncSubPage::statusChanged);
    connect(&m_deps.status, &SyncStatusModel::availabilityChanged, this, [this] {
        rebuildSyncGroup();
        refresh();
    });
    m_subscription =
        settings.subscribe<SyncSettings>([this](const SyncSettings& before, const SyncSettings& now) {
            // The form depends on whether a complete server is set.
            if (SyncServerSettings::of(before).isComplete() != SyncServerSettings::of(now).isComplete())
                rebuildSyncGroup();
            refresh();
        });
    refresh();
}

ClipboardSyncSubPage::~ClipboardSyncSubPage()
{
    m_refreshTimer.cancel();
    m_syncingNowEnd.cancel();
    m_lifetime.end();
}

QMessageBox* ClipboardSyncSubPage::eraseAlert() const
{
    return m_eraseAlert;
}

SyncDetailsSheet* ClipboardSyncSubPage::detailsSheet() const
{
    return m_details;
}

SyncDevicesSheet* ClipboardSyncSubPage::devicesSheet() const
{
    return m_devices;
}

SyncKeySetup* ClipboardSyncSubPage::keySetup() const
{
    return m_keySetup;
}

bool ClipboardSyncSubPage::showsSyncControls() const
{
    return m_fullForm;
}

QString ClipboardSyncSubPage::unavailableText() const
{
    return m_fullForm ? QString() : m_unavailableText;
}

void ClipboardSyncSubPage::rebuildSyncGroup()
{
    const Localizer& texts = m_deps.texts;
    const bool serverSet = SyncServerSettings::of(m_deps.settings.current<SyncSettings>()).isComplete();
    const auto availability = m_deps.status.availability();
    const bool full = availability == SyncStatusModel::Availability::ok && serverSet;
    // The not-available form is made anew: its reason may have changed.
    if (m_syncGroup && full && m_fullForm) return;
    auto* layout = qobject_cast<QVBoxLayout*>(column()->layout());
    int index = -1;
    if (m_syncGroup) {
        index = layout->indexOf(m_syncGroup);
        m_syncGroup->hide();
        m_syncGroup->deleteLater();
    }
    m_switch = nullptr;
    m_block = nullptr;
    m_eraseNote = nullptr;
    m_eraseNoteRow = nullptr;
    m_unavailableLabel = nullptr;
    m_fullForm = full;
    if (full) {
        m_unavailableText.clear();
        m_syncGroup = new SettingsGroupView(texts.string(QStringLiteral("sync.section.icloud")),
                                            texts.string(QStringLiteral("sync.toggle.desc")),
                                            SettingsAnchor::historySync, &navigator(), column());
        buildFullForm();
    } else {
        QString key;
        if (!serverSet)
            key = QStringLiteral("sync.unavailable.noServer");
        else if (availability == SyncStatusModel::Availability::needsNewerSystem)
            key = QStringLiteral("sync.unavailable.macos");
        else
            key = QStringLiteral("sync.unavailable.build");
        m_unavailableText = texts.string(key);
        m_syncGroup = new SettingsGroupView(texts.string(QStringLiteral("sync.section.icloud")), {},
                                            SettingsAnchor::historySync, &navigator(), column());
        m_unavailableLabel = syncSecondaryLabel();
        m_unavailableLabel->setObjectName(QStringLiteral("syncUnavailable"));
        m_unavailableLabel->setWordWrap(true);
        m_unavailableLabel->setText(m_unavailableText);
        m_syncGroup->addRow(SettingsRow::content(m_unavailableLabel));
    }
    if (index >= 0)
        layout->insertWidget(index, m_syncGroup);
    else
        addGroup(m_syncGroup);
}

void ClipboardSyncSubPage::buildFullForm()
{
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char* key) { return texts.string(QString::fromLatin1(key)); };

    m_switch = new SettingsSwitch;
    m_switch->setObjectName(QStringLiteral("syncSwitch"));
    m_switch->setAccessibleName(L("sync.toggle.title"));
    connect(m_switch, &QAbstractButton::clicked, this, &ClipboardSyncSubPage::switchFlipped);
    m_syncGroup->addRow(SettingsRow::make(L("sync.toggle.title"), syncStack({m_switch})));

    m_block = new QWidget;
    m_block->setObjectName(QStringLiteral("syncStatusBlock"));
    auto* block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    auto divider = [block] {
        auto* line = new SettingsRowDivider;
        block->addWidget(line);
        return line;
    };

    divider();
    auto* dot = new SyncStatusDot;
    m_dot = dot;
    m_stateText = syncSecondaryLabel();
    m_stateText->setObjectName(QStringLiteral("syncStateText"));
    m_timeText = syncSecondaryLabel();
    m_timeText->setObjectName(QStringLiteral("syncTimeText"));
    m_syncNow = new QPushButton;
    m_syncNow->setObjectName(QStringLiteral("syncNow"));
    connect(m_syncNow, &QPushButton::clicked, this, &ClipboardSyncSubPage::syncNow);
    auto* spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(kSyncSpinnerWidth);
    spinner->setObjectName(QStringLiteral("syncingSpinner"));
    m_spinner = spinner;
    block->addWidget(SettingsRow::make(L("sync.status.state"),
                                       syncStack({m_dot, m_stateText, m_timeText, m_syncNow, m_spinner})));

    m_uploadRow = new QWidget;
    m_uploadRow->setObjectName(QStringLiteral("syncUploadRow"));
    auto* upload = new QVBoxLayout(m_uploadRow);
    upload->setContentsMargins(0, 0, 0, 0);
    upload->setSpacing(5);
    m_uploadBar = new QProgressBar;
    m_uploadBar->setTextVisible(false);
    m_uploadBar->setMaximumHeight(6);
    upload->addWidget(m_uploadBar);
    m_uploadText = settingskit::captionLabel({});
    upload->addWidget(m_uploadText);
    auto* uploadHolder = SettingsRow::content(m_uploadRow);
    block->addWidget(uploadHolder);
    m_uploadRow = uploadHolder;

    m_errorDivider = divider();
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("syncErrorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setMaximumWidth(kSyncErrorLineWidth);
    QPalette errorPalette = m_errorText->palette();
    errorPalette.setColor(QPalette::WindowText, kSyncErrorColor);
    m_errorText->setPalette(errorPalette);
    m_errorText->setForegroundRole(QPalette::WindowText);
    m_errorRow = SettingsRow::make(L("sync.status.error"), m_errorText);
    block->addWidget(m_errorRow);

    divider();
    m_syncedCount = syncSecondaryLabel();
    m_syncedCount->setObjectName(QStringLiteral("syncSyncedCount"));
    m_detailsButton = new QPushButton(L("sync.details.open"));
    m_detailsButton->setObjectName(QStringLiteral("syncDetailsOpen"));
    connect(m_detailsButton, &QPushButton::clicked, this, &ClipboardSyncSubPage::openDetails);
    block->addWidget(SettingsRow::make(L("sync.details.title"), syncStack({m_syncedCount, m_detailsButton})));

    m_usageDivider = divider();
    m_usageText = syncSecondaryLabel();
    m_usageText->setObjectName(QStringLiteral("syncUsageText"));
    m_usageRow = SettingsRow::make(L("sync.usage.title"), m_usageText, {L("sync.usage.desc"), false, {}, {}});
    block->addWidget(m_usageRow);

    divider();
    m_deviceCount = syncSecondaryLabel();
    m_deviceCount->setObjectName(QStringLiteral("syncDeviceCount"));
    m_devicesButton = new QPushButton(L("sync.devices.open"));
    m_devicesButton->setObjectName(QStringLiteral("syncDevicesOpen"));
    m_devicesButton->setFlat(true);
    m_devicesButton->setCursor(Qt::PointingHandCursor);
    connect(m_devicesButton, &QPushButton::clicked, this, &ClipboardSyncSubPage::openDevices);
    block->addWidget(
        SettingsRow::make(L("sync.section.devices"), syncStack({m_deviceCount, m_devicesButton})));

    divider();
    m_eraseButton = new QPushButton(L("sync.action.eraseCloud"));
    m_eraseButton->setObjectName(QStringLiteral("syncEraseCloud"));
    // Red words without a filled face, readable in both looks.
    m_eraseButton->setFlat(true);
    QPalette erasePalette = m_eraseButton->palette();
    erasePalette.setColor(QPalette::ButtonText, kSyncErrorColor);
    m_eraseButton->setPalette(erasePalette);
    connect(m_eraseButton, &QPushButton::clicked, this, &ClipboardSyncSubPage::askToErase);
    auto* eraseLine = new QWidget;
    auto* eraseLayout = new QHBoxLayout(eraseLine);
    eraseLayout->setContentsMargins(0, 0, 0, 0);
    eraseLayout->addWidget(m_eraseButton);
    eraseLayout->addStretch(1);
    block->addWidget(SettingsRow::content(eraseLine));
    // Why an erase could not even be asked for.
    m_eraseNote = settingskit::captionLabel({});
    m_eraseNote->setObjectName(QStringLiteral("syncEraseNote"));
    m_eraseNote->setWordWrap(true);
    QPalette notePalette = m_eraseNote->palette();
    notePalette.setColor(QPalette::WindowText, kSyncErrorColor);
    m_eraseNote->setPalette(notePalette);
    m_eraseNoteRow = SettingsRow::content(m_eraseNote);
    m_eraseNoteRow->setVisible(false);
    block->addWidget(m_eraseNoteRow);

    m_syncGroup->addRow(m_block, false);
}

void ClipboardSyncSubPage::refresh()
{
    const SyncSettings& settings = m_deps.settings.current<SyncSettings>();
    const bool usable = settings.enabled;
    const Localizer& texts = m_deps.texts;

    if (m_fullForm) {
        const SyncStatusModel::Status& status = m_deps.status.status();
        const bool running = m_deps.status.isRunning();
        m_switch->setChecked(usable);
        dimUnlessUsable(*m_block, usable);
        static_cast<SyncStatusDot*>(m_dot)->setRunning(running);
        m_stateText->setText(
            texts.string(running ? QStringLiteral("sync.status.on") : QStringLiteral("sync.status.off")));
        const bool showsTime = running && status.lastSyncAt.has_value();
        m_timeText->setVisible(showsTime);
        if (showsTime) m_timeText->setText(QStringLiteral("\u00B7 ") + relativeTime(*status.lastSyncAt));
        m_syncNow->setText(texts.string(m_syncingNow ? QStringLiteral("sync.action.syncing")
                                                     : QStringLiteral("sync.action.syncNow")));
        m_syncNow->setEnabled(running && !m_syncingNow);
        m_spinner->setVisible(m_syncingNow);

        const bool uploading = usable && status.pendingCount >= 1 && status.totalCount >= 1;
        m_uploadRow->setVisible(uploading);
        if (uploading) {
            // The bar counts in whole clips; its total is never below one.
            m_uploadBar->setRange(0, int(std::max<std::int64_t>(status.totalCount, 1)));
            m_uploadBar->setValue(
                int(std::min(status.syncedCount, std::max<std::int64_t>(status.totalCount, 1))));
            m_uploadText->setText(
                texts.text(QStringLiteral("sync.status.uploadingCount"), qint64(status.pendingCount)));
        }
        const bool showsError = usable && status.lastError.has_value();
        m_errorDivider->setVisible(showsError);
        m_errorRow->setVisible(showsError);
        if (showsError) {
            const QString shown = friendlySyncError(*status.lastError, texts);
            // At most two lines, cut in the middle: a text longer than one line takes the whole width
            // the error may have, since a wrapped label is otherwise laid out at its narrowest.
            const QFontMetrics metrics = m_errorText->fontMetrics();
            const QString cut = metrics.elidedText(shown, Qt::ElideMiddle, 2 * kSyncErrorLineWidth - 40);
            m_errorText->setText(cut);
            m_errorText->setMinimumWidth(std::min(kSyncErrorLineWidth, metrics.horizontalAdvance(cut) + 1));
            m_errorText->setToolTip(shown);
        }
        m_syncedCount->setText(texts.text(QStringLiteral("sync.status.syncedCount"),
                                          qint64(status.syncedCount), qint64(status.totalCount)));
        const bool showsUsage = status.cloudByteEstimate >= 1;
        m_usageDivider->setVisible(showsUsage);
        m_usageRow->setVisible(showsUsage);
        if (showsUsage)
            m_usageText->setText(texts.text(QStringLiteral("sync.usage.estimate"),
                                            localizedByteCount(texts, status.cloudByteEstimate)));
        m_deviceCount->setText(texts.text(QStringLiteral("sync.devices.countLabel"),
                                          qint64(SyncDeviceGroup::group(status.devices).size())));
    }

    dimUnlessUsable(*m_assetsGroup, usable);
    settingskit::selectData(*m_uploadLimit, QVariant::fromValue<qint64>(settings.imageAssetLimitMB));
    settingskit::selectData(*m_prefetch, QVariant::fromValue<qint64>(settings.assetPrefetchMB));
    settingskit::selectData(*m_fileContent, QVariant::fromValue<qint64>(settings.fileContentMB));
}

void ClipboardSyncSubPage::statusChanged()
{
    const std::optional<double> lastSyncAt = m_deps.status.status().lastSyncAt;
    // A sync that ended ends the "syncing" display at once.
    if (lastSyncAt != m_seenLastSyncAt) {
        m_seenLastSyncAt = lastSyncAt;
        if (m_syncingNow && isVisible()) {
            m_syncingNow = false;
            m_syncingNowEnd.cancel();
        }
    }
    refresh();
}

QString ClipboardSyncSubPage::relativeTime(double at) const
{
    return clipcard::relativeAge(m_deps.clock->now() - at, m_deps.languageCode);
}

void ClipboardSyncSubPage::switchFlipped(bool on)
{
    SettingsService& settings = m_deps.settings;
    if (!on) {
        settings.set(&SyncSettings::enabled, false);
        return;
    }
    // Shown off until sync is really on.
    m_switch->setChecked(false);
    if (m_checkingKey || m_keySetup) return;
    const SyncServerSettings server = SyncServerSettings::of(settings.current<SyncSettings>());
    if (!server.isComplete()) return;
    m_checkingKey = true;
    const QString account = server.keyAccount();
    auto done = m_lifetime.bind([this, account](std::expected<std::optional<QString>, QString> stored) {
        m_checkingKey = false;
        if (!stored) {
            QMessageBox::warning(this, m_deps.texts.string(QStringLiteral("sync.toggle.title")),
                                 m_deps.texts.text(QStringLiteral("sync.key.readFailed"), stored.error()));
            return;
        }
        if (*stored && SyncKeySetup::decodedKey(**stored)) {
            m_deps.settings.set(&SyncSettings::enabled, true);
            return;
        }
        openKeySetup(account);
    });
    m_deps.executor->post(
        [secrets = m_deps.secrets, queue = m_deps.mainQueue, account, done = std::move(done)]() mutable {
            auto stored = secrets->read(account);
            queue->async([done = std::move(done), stored = std::move(stored)]() mutable { done(stored); });
        });
}

void ClipboardSyncSubPage::openKeySetup(const QString& keyAccount)
{
    auto* sheet = new SyncKeySetup(
        SyncKeySetupDeps{
            .texts = m_deps.texts,
            .mainQueue = m_deps.mainQueue,
            .executor = m_deps.executor,
            .secrets = m_deps.secrets,
            .requests = m_deps.requests,
            .keyAccount = keyAccount,
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &SyncKeySetup::keyStored, this,
            [this] { m_deps.settings.set(&SyncSettings::enabled, true); });
    m_keySetup = sheet;
    sheet->open();
}

void ClipboardSyncSubPage::syncNow()
{
    if (!m_deps.status.isRunning() || m_syncingNow) return;
    m_syncingNow = true;
    m_deps.requests.syncNow();
    m_syncingNowEnd.cancel();
    m_syncingNowEnd = m_deps.mainQueue->after(kSyncingNowSeconds, m_lifetime, [this] {
        m_syncingNow = false;
        refresh();
    });
    refresh();
}

QString ClipboardSyncSubPage::eraseNoteKey(OwnerCheck check)
{
    switch (check) {
    case OwnerCheck::confirmed:
    case OwnerCheck::refused: return {};
    case OwnerCheck::noChecker: return QStringLiteral("sync.erase.auth.noChecker");
    case OwnerCheck::noAuthority: return QStringLiteral("sync.erase.auth.noAuthority");
    case OwnerCheck::unknownAction: return QStringLiteral("sync.erase.auth.unknownAction");
    case OwnerCheck::noAgent: return QStringLiteral("sync.erase.auth.noAgent");
    }
    return {};
}

void ClipboardSyncSubPage::showEraseNote(const QString& key)
{
    if (!m_eraseNote) return;
    m_eraseNote->setText(key.isEmpty() ? QString() : m_deps.texts.string(key));
    m_eraseNoteRow->setVisible(!key.isEmpty());
}

void ClipboardSyncSubPage::askToErase()
{
    if (m_eraseAlert) return;
    const Localizer& texts = m_deps.texts;
    auto* alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("eraseCloudAlert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(texts.string(QStringLiteral("sync.erase.confirm.title")));
    alert->setInformativeText(texts.string(QStringLiteral("sync.erase.confirm.message")));
    m_eraseConfirm = alert->addButton(texts.string(QStringLiteral("sync.erase.confirm.button")),
                                      QMessageBox::DestructiveRole);
    m_eraseCancel =
        alert->addButton(texts.string(QStringLiteral("sync.erase.confirm.cancel")), QMessageBox::RejectRole);
    alert->setDefaultButton(qobject_cast<QPushButton*>(m_eraseCancel));
    alert->setEscapeButton(m_eraseCancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button != m_eraseConfirm) return;
        showEraseNote({});
        m_deps.requests.eraseCloudData(m_lifetime.bind([this](OwnerCheck check) {
            showEraseNote(eraseNoteKey(check));
        }));
    });
    connect(alert, &QDialog::finished, this, [this] {
        m_eraseConfirm = nullptr;
        m_eraseCancel = nullptr;
    });
    m_eraseAlert = alert;
    alert->open();
}

void ClipboardSyncSubPage::openDetails()
{
    if (m_details) return;
    auto* sheet = new SyncDetailsSheet(SyncDetailsSheetDeps{m_deps.texts, m_deps.requests}, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_details = sheet;
    sheet->open();
}

void ClipboardSyncSubPage::openDevices()
{
    if (m_devices) return;
    auto* sheet = new SyncDevicesSheet(
        SyncDevicesSheetDeps{
            .texts = m_deps.texts,
            .status = m_deps.status,
            .requests = m_deps.requests,
            .languageCode = m_deps.languageCode,
            .clock = *m_deps.clock,
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_devices = sheet;
    sheet->open();
}

void ClipboardSyncSubPage::showEvent(QShowEvent* event)
{
    SettingsPageScroll::showEvent(event);
    m_deps.requests.refreshStatus();
    scheduleRefresh();
}

void ClipboardSyncSubPage::hideEvent(QHideEvent* event)
{
    m_refreshTimer.cancel();
    m_refreshTimer = {};
    SettingsPageScroll::hideEvent(event);
}

void ClipboardSyncSubPage::scheduleRefresh()
{
    m_refreshTimer.cancel();
    m_refreshTimer = m_deps.mainQueue->after(kRefreshIntervalSeconds, m_lifetime, [this] {
        m_deps.requests.refreshStatus();
        // An unchanged status is not published again: the time since the last sync moves on anyway.
        refresh();
        scheduleRefresh();
    });
}

} // namespace tulvo
