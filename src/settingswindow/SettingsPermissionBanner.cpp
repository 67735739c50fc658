#include "settingswindow/SettingsPermissionBanner.h"

#include "core/MainQueue.h"
#include "localization/Localization.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "system/SystemPermissions.h"
#include "ui/SymbolRegistry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tulvo {

namespace {

constexpr int kSymbolSize = 16;
constexpr double kFillOpacity = 0.1;
constexpr double kStrokeOpacity = 0.35;

// The warning colour of the strip, its symbol and its edge.
QColor warningOrange()
{
    return QColor(255, 149, 0);
}

class WarningSymbol final : public QWidget {
public:
    explicit WarningSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(kSymbolSize, kSymbolSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), QStringLiteral("exclamationmark.triangle.fill"),
                       warningOrange());
    }
};

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    QLabel* label = settingskit::captionLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

SettingsPermissionBanner::SettingsPermissionBanner(TulvoSystemPermission permission, SettingsRootView& root,
                                                   QWidget* parent)
    : QWidget(parent), m_permission(permission), m_root(root)
{
    const Localizer& texts = root.deps().localization;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(kSpacing);
    row->addWidget(new WarningSymbol(this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(kTextSpacing);
    m_title = new QLabel(texts.text(QStringLiteral("capture.permissionBanner.title"),
                                    SystemPermissions::title(permission, texts)),
                         this);
    QFont titleFont = settingskit::bodyFont();
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_message = wrappingLabel(SystemPermissions::usageDescription(permission, texts), this);
    column->addWidget(m_message);
    // Where asking cannot help, the banner says why and what the user can do instead.
    m_remedy = wrappingLabel(QString(), this);
    m_remedy->hide();
    column->addWidget(m_remedy);
    row->addLayout(column, 1);
    row->addSpacing(kMinimumGap - kSpacing);

    m_grant = new QPushButton(texts.string(QStringLiteral("permission.grant")), this);
    m_grant->setFont(settingskit::captionFont());
    m_grant->setFocusPolicy(Qt::StrongFocus);
    m_grant->setAutoDefault(false);
    m_grant->setAccessibleName(m_title->text() + u' ' + m_grant->text());
    m_grant->hide();
    connect(m_grant, &QPushButton::clicked, this,
            [this] { m_root.deps().permissions.requestAccessAndOpenSettings(m_permission); });
    row->addWidget(m_grant, 0, Qt::AlignVCenter);

    setAccessibleName(m_title->text());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // The user may have granted it elsewhere and come back.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) recheck();
                });
    }

    m_granted = false;
    recheck();
    watchParent();
}

SettingsPermissionBanner::~SettingsPermissionBanner()
{
    m_pendingPoll.cancel();
}

void SettingsPermissionBanner::recheck()
{
    const SystemPermissions& permissions = m_root.deps().permissions;
    const std::optional<PermissionObstacle> obstacle = permissions.obstacle(m_permission);
    m_granted = !obstacle && permissions.isGranted(m_permission);
    if (obstacle) m_remedy->setText(SystemPermissions::obstacleText(*obstacle, m_root.deps().localization));
    m_remedy->setVisible(obstacle.has_value());
    // Only where the desktop can ask for the permission or open its settings page.
    m_grant->setVisible(!obstacle && permissions.canOpenSettings(m_permission));
    // Hidden explicitly, so that it stays hidden when a layout takes it into the page.
    if (isHidden() == m_granted && testAttribute(Qt::WA_WState_ExplicitShowHide)) return;
    setVisible(!m_granted);
}

void SettingsPermissionBanner::watchParent()
{
    if (m_watchedParent == parentWidget()) return;
    if (m_watchedParent) m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (!m_watchedParent) {
        stopPolling();
        return;
    }
    m_watchedParent->installEventFilter(this);
    if (m_watchedParent->isVisible())
        startPolling();
    else
        stopPolling();
}

bool SettingsPermissionBanner::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) watchParent();
    return QWidget::event(event);
}

bool SettingsPermissionBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent) {
        if (event->type() == QEvent::Show)
            startPolling();
        else if (event->type() == QEvent::Hide)
            stopPolling();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPermissionBanner::startPolling()
{
    if (m_polling) return;
    m_polling = true;
    recheck();
    schedulePoll();
}

void SettingsPermissionBanner::stopPolling()
{
    m_polling = false;
    m_pendingPoll.cancel();
    m_pendingPoll = {};
}

void SettingsPermissionBanner::schedulePoll()
{
    m_pendingPoll = m_root.deps().mainQueue->after(kPollSeconds, m_lifetime, [this] {
        if (!m_polling) return;
        recheck();
        schedulePoll();
    });
}

void SettingsPermissionBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = warningOrange();
    fill.setAlphaF(float(kFillOpacity));
    QColor stroke = warningOrange();
    stroke.setAlphaF(float(kStrokeOpacity));
    painter.setBrush(fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
}

} // namespace tulvo
