#include "syncsettings/SyncedDevicesSheet.h"

#include "localization/Localizer.h"
#include "panelview/ClipCardRules.h"
#include "settingswindow/SettingsKit.h"
#include "syncsettings/SyncSettingsRequests.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace tulvo {

namespace {

constexpr int kDeviceRowInsetX = 20;
constexpr int kDeviceRowInsetY = 9;
constexpr int kDeviceRowSpacing = 10;
constexpr int kDeviceIconBoxWidth = 24;
constexpr int kDeviceIconPoints = 14;
constexpr int kDeviceDividerInset = 44;
constexpr int kDeviceListInsetY = 4;
constexpr double kDeviceBadgeFillOpacity = 0.12;

// The accent-coloured capsule that marks this computer's row.
class CurrentDeviceBadge final : public QLabel {
public:
    explicit CurrentDeviceBadge(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent)
    {
        QFont font = settingskit::captionFont();
        font.setPixelSize(settingskit::kCaptionPixelSize - 1);
        setFont(font);
        setContentsMargins(6, 1, 6, 1);
        setObjectName(QStringLiteral("currentDeviceBadge"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = settingskit::accent(*this);
        const QColor ink = fill;
        fill.setAlphaF(kDeviceBadgeFillOpacity);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }
};

QFrame* deviceHairline(QWidget* parent, int leading = 0)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    line->setContentsMargins(leading, 0, 0, 0);
    return line;
}

} // namespace

std::vector<SyncDeviceGroup> SyncDeviceGroup::group(const std::vector<SyncStatusModel::DeviceRow>& devices)
{
    // Partitions in the order their names first appear, so equal keys keep a stable order.
    std::vector<std::vector<const SyncStatusModel::DeviceRow*>> partitions;
    std::map<QString, std::size_t> byName;
    for (const auto& device : devices) {
        const auto [found, inserted] = byName.try_emplace(device.name, partitions.size());
        if (inserted) partitions.emplace_back();
        partitions[found->second].push_back(&device);
    }
    std::vector<SyncDeviceGroup> groups;
    groups.reserve(partitions.size());
    for (const auto& members : partitions) {
        const auto current = std::ranges::find_if(members, [](const auto* row) { return row->isCurrent; });
        const SyncStatusModel::DeviceRow* representative = nullptr;
        if (current != members.end()) {
            representative = *current;
        } else {
            // The latest seen; the earliest of several seen at the same time.
            for (const auto* row : members)
                if (!representative || row->lastSeenAt > representative->lastSeenAt) representative = row;
        }
        SyncDeviceGroup group{*representative, {}};
        for (const auto* row : members)
            if (!row->isCurrent) group.forgettableIDs.push_back(row->id);
        groups.push_back(std::move(group));
    }
    std::ranges::stable_sort(groups, [](const SyncDeviceGroup& a, const SyncDeviceGroup& b) {
        if (a.representative.isCurrent != b.representative.isCurrent) return a.representative.isCurrent;
        return a.representative.lastSeenAt > b.representative.lastSeenAt;
    });
    return groups;
}

SyncDevicesSheet::SyncDevicesSheet(SyncDevicesSheetDeps deps, QWidget* parent)
    : SettingsSheet(deps.texts.string(QStringLiteral("sync.section.devices")), parent),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("syncDevicesSheet"));
    setFixedSize(kWidth, kHeight);
    const Localizer& texts = m_deps.texts;
    // The list reaches the sheet's edges; its rows and the note keep their own insets.
    contentLayout()->setContentsMargins(0, 0, 0, 0);
    contentLayout()->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, kDeviceListInsetY, 0, kDeviceListInsetY);
    m_listLayout->setSpacing(0);
    m_scroll->setWidget(m_list);
    contentLayout()->addWidget(m_scroll, 1);

    m_empty = new QLabel(texts.string(QStringLiteral("sync.devices.empty")), this);
    m_empty->setObjectName(QStringLiteral("syncDevicesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_empty->setContentsMargins(20, 20, 20, 20);
    contentLayout()->addWidget(m_empty, 1);

    // Above the footer's own divider.
    auto* note = settingskit::captionLabel(texts.string(QStringLiteral("sync.devices.desc")), this);
    note->setWordWrap(true);
    note->setContentsMargins(20, 8, 20, 8);
    contentLayout()->addWidget(note);

    QPushButton* done = addFooterButton(texts.string(QStringLiteral("common.done")), true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    connect(&m_deps.status, &SyncStatusModel::statusChanged, this, &SyncDevicesSheet::rebuild);
    rebuild();
}

SyncDevicesSheet::~SyncDevicesSheet() = default;

QMessageBox* SyncDevicesSheet::forgetAlert() const
{
    return m_alert;
}

QAbstractButton* SyncDevicesSheet::forgetButton(int row) const
{
    if (row < 0 || row >= int(m_forgetButtons.size())) return nullptr;
    return m_forgetButtons[std::size_t(row)];
}

void SyncDevicesSheet::rebuild()
{
    std::vector<SyncDeviceGroup> groups = SyncDeviceGroup::group(m_deps.status.status().devices);
    if (groups == m_groups && !m_rows.empty()) return;
    m_groups = std::move(groups);
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    m_rows.clear();
    m_forgetButtons.clear();
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (i > 0) {
            auto* divider = new QWidget(m_list);
            auto* dividerLayout = new QHBoxLayout(divider);
            dividerLayout->setContentsMargins(kDeviceDividerInset, 0, 0, 0);
            dividerLayout->addWidget(deviceHairline(divider));
            m_listLayout->addWidget(divider);
        }
        QWidget* row = makeRow(m_groups[i], int(i));
        m_rows.push_back(row);
        m_listLayout->addWidget(row);
    }
    m_listLayout->addStretch(1);
    const bool empty = m_groups.empty();
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
}

QWidget* SyncDevicesSheet::makeRow(const SyncDeviceGroup& group, int index)
{
    const Localizer& texts = m_deps.texts;
    auto* row = new QWidget(m_list);
    row->setObjectName(QStringLiteral("syncDeviceRow%1").arg(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kDeviceRowInsetX, kDeviceRowInsetY, kDeviceRowInsetX, kDeviceRowInsetY);
    layout->setSpacing(kDeviceRowSpacing);

    auto* icon = new SettingsSymbol(QStringLiteral("macbook"), kDeviceIconPoints, row);
    icon->setFixedWidth(kDeviceIconBoxWidth);
    layout->addWidget(icon);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto* name = new QLabel(group.representative.name, row);
    name->setObjectName(QStringLiteral("deviceName"));
    name->setFont(settingskit::bodyFont());
    nameLine->addWidget(name);
    if (group.representative.isCurrent)
        nameLine->addWidget(
            new CurrentDeviceBadge(texts.string(QStringLiteral("sync.devices.thisMac")), row));
    nameLine->addStretch(1);
    column->addLayout(nameLine);
    const double now = m_deps.clock.now();
    auto* seen = settingskit::captionLabel(
        clipcard::relativeAge(now - group.representative.lastSeenAt, m_deps.languageCode), row);
    seen->setObjectName(QStringLiteral("deviceLastSeen"));
    column->addWidget(seen);
    layout->addLayout(column);
    layout->addStretch(1);
    layout->addSpacing(8);

    QAbstractButton* trash = nullptr;
    if (!group.forgettableIDs.empty()) {
        auto* button = new SettingsHoverButton(row);
        button->setSymbol(QStringLiteral("trash"));
        button->setObjectName(QStringLiteral("forgetDevice"));
        button->setToolTip(texts.string(QStringLiteral("sync.devices.forget")));
        button->setAccessibleName(texts.string(QStringLiteral("sync.devices.forget")));
        connect(button, &QAbstractButton::clicked, this, [this, group] { askToForget(group); });
        layout->addWidget(button);
        trash = button;
    }
    m_forgetButtons.push_back(trash);
    return row;
}

void SyncDevicesSheet::askToForget(const SyncDeviceGroup& group)
{
    if (m_alert) return;
    const Localizer& texts = m_deps.texts;
    // A copy: a republished list while the alert is open does not change what it forgets.
    m_pendingForget = group;
    auto* alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("forgetDeviceAlert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(texts.string(QStringLiteral("sync.devices.forget.title")));
    alert->setInformativeText(
        texts.text(QStringLiteral("sync.devices.forget.message"), group.representative.name));
    m_confirmButton =
        alert->addButton(texts.string(QStringLiteral("sync.devices.forget")), QMessageBox::DestructiveRole);
    m_cancelButton =
        alert->addButton(texts.string(QStringLiteral("sync.erase.confirm.cancel")), QMessageBox::RejectRole);
    alert->setDefaultButton(qobject_cast<QPushButton*>(m_cancelButton));
    alert->setEscapeButton(m_cancelButton);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button == m_confirmButton && m_pendingForget) {
            const std::vector<QString> ids = m_pendingForget->forgettableIDs;
            for (const QString& id : ids)
                m_deps.requests.forgetDevice(id);
        }
    });
    // However it closes, nothing waits any more.
    connect(alert, &QDialog::finished, this, [this] {
        m_pendingForget.reset();
        m_confirmButton = nullptr;
        m_cancelButton = nullptr;
    });
    m_alert = alert;
    alert->open();
}

} // namespace tulvo
