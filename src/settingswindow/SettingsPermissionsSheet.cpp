#include "settingswindow/SettingsPermissionsSheet.h"

#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tulvo {

using namespace settingskit;

namespace {
const QColor kGreen(0x34, 0xA8, 0x53);
const QColor kOrange(0xF0, 0x8C, 0x00);

// The symbol of a permission, among those the symbol registry draws.
QString permissionSymbol(TulvoSystemPermission permission)
{
    switch (permission) {
    case TulvoSystemPermission::accessibility: return QStringLiteral("keyboard");
    case TulvoSystemPermission::screenRecording: return QStringLiteral("camera.viewfinder");
    case TulvoSystemPermission::microphone: return QStringLiteral("waveform");
    case TulvoSystemPermission::camera: return QStringLiteral("video");
    case TulvoSystemPermission::fullDiskAccess: return QStringLiteral("folder");
    }
    return {};
}

QString badgeStyle(const QColor& color)
{
    return QStringLiteral(
               "QLabel { color: %1; background: rgba(%2,%3,%4,36); border-radius: 9px; padding: 2px 8px; }")
        .arg(color.name())
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}
} // namespace

PermissionRow::PermissionRow(TulvoSystemPermission permission, const SystemPermissions& permissions,
                             const Localizer& texts, const BuildTarget& target, QWidget* parent)
    : QWidget(parent), m_permission(permission), m_texts(texts)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedWidth(22);
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto* title = new QLabel(SystemPermissions::title(permission, texts), this);
    QFont titleFont = bodyFont();
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    titleLine->addWidget(title);
    if (SystemPermissions::isOptional(permission)) {
        auto* tag = new QLabel(texts.string(QStringLiteral("permission.optional")), this);
        tag->setFont(captionFont());
        tag->setStyleSheet(QStringLiteral(
            "QLabel { background: rgba(128,128,128,36); border-radius: 7px; padding: 1px 6px; }"));
        titleLine->addWidget(tag);
    }
    titleLine->addStretch();
    text->addLayout(titleLine);
    text->addWidget(captionLabel(SystemPermissions::usageDescription(permission, texts), this));
    top->addLayout(text, 1);
    top->addSpacing(12);
    m_badge = new QLabel(this);
    m_badge->setFont(captionFont());
    top->addWidget(m_badge, 0, Qt::AlignTop);
    m_button = new QPushButton(this);
    connect(m_button, &QPushButton::clicked, this,
            [&permissions, permission] { permissions.requestAccessAndOpenSettings(permission); });
    m_button->setVisible(permissions.canOpenSettings(permission));
    top->addWidget(m_button, 0, Qt::AlignTop);
    column->addLayout(top);

    m_disclosure = new QToolButton(this);
    m_disclosure->setText(texts.string(QStringLiteral("permission.enables")));
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setFont(captionFont());
    m_disclosure->setAccessibleName(texts.string(QStringLiteral("permission.enables")) + u' ' +
                                    title->text());
    auto* disclosureLine = new QHBoxLayout;
    disclosureLine->setContentsMargins(32, 0, 0, 0);
    disclosureLine->addWidget(m_disclosure);
    disclosureLine->addStretch();
    column->addLayout(disclosureLine);
    m_details = new QWidget(this);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(32 + 6, 4, 0, 0);
    details->setSpacing(4);
    for (const QString& feature : SystemPermissions::featureList(permission, texts, target))
        details->addWidget(captionLabel(QStringLiteral("\u2713 ") + feature, m_details));
    auto* pane = captionLabel(texts.text(QStringLiteral("permission.settingsLabel"),
                                         SystemPermissions::settingsPaneName(permission, texts)),
                              m_details);
    details->addWidget(pane);
    if (SystemPermissions::requiresRelaunch(permission))
        details->addWidget(captionLabel(texts.string(QStringLiteral("permission.relaunchNote")), m_details));
    m_details->setVisible(false);
    column->addWidget(m_details);
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool on) { setExpanded(on); });
    setGranted(false);
}

bool PermissionRow::isExpanded() const
{
    return m_disclosure->isChecked();
}

void PermissionRow::setExpanded(bool expanded)
{
    m_disclosure->setChecked(expanded);
    m_disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_details->setVisible(expanded);
}

QString PermissionRow::badgeText() const
{
    return m_badge->text();
}

QString PermissionRow::buttonText() const
{
    return m_button->text();
}

void PermissionRow::setGranted(bool granted)
{
    m_granted = granted;
    const QColor iconColor = granted ? kGreen : palette().color(QPalette::Highlight);
    m_icon->setPixmap(QPixmap::fromImage(
        Symbols::image(permissionSymbol(m_permission), 16, devicePixelRatioF(), iconColor)));
    QColor badge = kGreen;
    QString key = QStringLiteral("permission.granted");
    if (!granted) {
        const bool optional = SystemPermissions::isOptional(m_permission);
        key = optional ? QStringLiteral("permission.notGranted") : QStringLiteral("permission.required");
        badge = optional ? palette().color(QPalette::PlaceholderText) : kOrange;
    }
    m_badge->setText(m_texts.string(key));
    m_badge->setStyleSheet(badgeStyle(badge));
    m_button->setText(
        m_texts.string(granted ? QStringLiteral("permission.manage") : QStringLiteral("permission.grant")));
    m_button->setAccessibleName(m_button->text() + u' ' + SystemPermissions::title(m_permission, m_texts));
}

SettingsPermissionsSheet::SettingsPermissionsSheet(const SystemPermissions& permissions,
                                                   const Localizer& texts, BuildTarget target,
                                                   std::shared_ptr<MainQueue> mainQueue, QWidget* parent)
    : SettingsSheet(texts.string(QStringLiteral("privacy.permissions")), parent), m_permissions(permissions),
      m_texts(texts), m_target(target), m_mainQueue(std::move(mainQueue))
{
    setObjectName(QStringLiteral("permissionsSheet"));
    setFixedSize(560, 520);
    contentLayout()->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(20, 20, 20, 20);
    listLayout->setSpacing(14);
    listLayout->addWidget(captionLabel(texts.string(QStringLiteral("privacy.permissions.intro")), list));
    m_rows = permissions.snapshot(m_target);
    bool first = true;
    for (const auto& row : m_rows) {
        if (!first) {
            auto* divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            divider->setForegroundRole(QPalette::Mid);
            listLayout->addWidget(divider);
        }
        first = false;
        auto* view = new PermissionRow(row.permission, permissions, texts, m_target, list);
        view->setGranted(row.isGranted);
        m_rowViews[row.permission] = view;
        listLayout->addWidget(view);
    }
    listLayout->addStretch();
    scroll->setWidget(list);
    contentLayout()->addWidget(scroll, 1);
    auto* done = addFooterButton(texts.string(QStringLiteral("common.done")), true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible()) refresh();
    });
}

SettingsPermissionsSheet::~SettingsPermissionsSheet()
{
    m_refreshTask.cancel();
    m_lifetime.end();
}

PermissionRow* SettingsPermissionsSheet::row(TulvoSystemPermission permission) const
{
    const auto found = m_rowViews.find(permission);
    return found == m_rowViews.end() ? nullptr : found->second;
}

void SettingsPermissionsSheet::refresh()
{
    m_rows = m_permissions.snapshot(m_target);
    for (const auto& row : m_rows) {
        if (auto* view = this->row(row.permission)) view->setGranted(row.isGranted);
    }
}

void SettingsPermissionsSheet::scheduleRefresh()
{
    m_refreshTask = m_mainQueue->after(kRefreshSeconds, m_lifetime, [this] {
        if (!isVisible()) return;
        refresh();
        scheduleRefresh();
    });
}

void SettingsPermissionsSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh();
    m_refreshTask.cancel();
    scheduleRefresh();
}

void SettingsPermissionsSheet::hideEvent(QHideEvent* event)
{
    m_refreshTask.cancel();
    QDialog::hideEvent(event);
}

} // namespace tulvo
