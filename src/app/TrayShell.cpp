#include "TrayShell.h"

#include "core/CommandRegistry.h"
#include "hotkeys/HotkeyBinding.h"
#include "localization/Localizer.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <utility>

namespace tulvo {

namespace {

// The language key of the reason of each cause.
QString refusalKey(StoreFailureCause cause)
{
    return QStringLiteral("history.refusal.") + rawName(cause);
}

} // namespace

TrayShell::TrayShell(const Localizer& texts, const CommandRegistry& commands,
                     std::optional<bool> trayAvailable, Reporter report, QObject* parent)
    : QObject(parent), m_texts(texts), m_commands(commands), m_report(std::move(report)),
      m_toolTip(toolTipText(texts, m_state)), m_menu(std::make_unique<QMenu>())
{
    m_quitAction = m_menu->addAction(texts.text(QStringLiteral("menu.quit")));
    connect(m_quitAction, &QAction::triggered, this, &TrayShell::quitRequested);
    if (trayAvailable) setTrayAvailable(*trayAvailable);
}

void TrayShell::setTrayAvailable(bool available)
{
    if (m_availabilityKnown) return;
    m_availabilityKnown = true;
    if (!available) {
        if (m_report) m_report(m_texts.text(QStringLiteral("app.noSystemTray")));
        return;
    }
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayShell::menuAboutToShow);
    m_trayIcon = new QSystemTrayIcon(appIcon(), this);
    m_trayIcon->setContextMenu(m_menu.get());
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) activate();
    });
    // What was shown while the tray was unknown (a pause, a problem, a recording).
    refreshIcon();
    m_trayIcon->show();
}

TrayShell::~TrayShell()
{
    if (m_trayIcon) m_trayIcon->setContextMenu(nullptr);
}

QString TrayShell::shortcutLabel(const GlobalHotkeyBinding& binding)
{
    return hotkey_binding::keySequenceLabel(hotkey_binding::menuKeySequence(binding));
}

void TrayShell::activate()
{
    m_commands.trigger(showsRecording() ? tray_command::toggleRecording : tray_command::togglePanel);
}

void TrayShell::showRecording(bool live, bool paused, std::optional<double> elapsed)
{
    RecordingStatusItemStyle::apply(m_recording, live, paused, QImage());
    if (live && elapsed) m_recording.title = RecordingStatusItemStyle::title(*elapsed);
    refreshIcon();
}

QIcon TrayShell::appIcon()
{
    // Read by Qt's own PNG reader. Naming the format is not enough: while a reader may guess, it
    // loads every image format plugin to ask whether one reads PNG in Qt's place, a good part of the
    // launch.
    QImageReader reader(QStringLiteral(":/icons/tulvo.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

namespace {

// Badges are drawn over the application's icon, so the tray keeps showing which application it is.
constexpr int kSide = 64;
constexpr int kBadge = 30;

QPixmap iconPixmap()
{
    QPixmap pixmap = TrayShell::appIcon().pixmap(kSide, kSide);
    if (pixmap.isNull()) {
        pixmap = QPixmap(kSide, kSide);
        pixmap.fill(Qt::transparent);
    }
    return pixmap;
}

} // namespace

QIcon TrayShell::pausedIcon()
{
    QPixmap pixmap = iconPixmap();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(kSide - kBadge, kSide - kBadge, kBadge, kBadge);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0x8E, 0x8E, 0x93));
    painter.drawEllipse(badge.adjusted(1, 1, -1, -1));
    // Two bars, the sign of a pause.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QPointF centre = badge.center();
    painter.drawRoundedRect(QRectF(centre.x() - 6, centre.y() - 7, 4.5, 14), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(centre.x() + 1.5, centre.y() - 7, 4.5, 14), 1.5, 1.5);
    painter.end();
    return QIcon(pixmap);
}

QIcon TrayShell::problemIcon()
{
    QPixmap pixmap = iconPixmap();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(kSide - kBadge, kSide - kBadge, kBadge, kBadge);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0xD9, 0x30, 0x25));
    painter.drawEllipse(badge.adjusted(1, 1, -1, -1));
    // An exclamation mark: a bar and a dot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal middle = badge.center().x();
    painter.drawRoundedRect(QRectF(middle - 2.5, badge.top() + 6, 5, 12), 2, 2);
    painter.drawEllipse(QPointF(middle, badge.bottom() - 7), 2.8, 2.8);
    painter.end();
    return QIcon(pixmap);
}

void TrayShell::showIngestState(const IngestState& state)
{
    if (state == m_state) return;
    m_state = state;
    refreshIcon();
}

void TrayShell::showPauseState(const std::optional<QString>& summary)
{
    if (summary == m_pauseSummary) return;
    m_pauseSummary = summary;
    refreshIcon();
}

void TrayShell::refreshIcon()
{
    // A history that can't be saved matters more than a pause the user chose.
    if (showsRecording()) {
        m_toolTip = RecordingStatusItemStyle::toolTip(m_recording);
        if (!m_trayIcon) return;
        const QSize slot = m_trayIcon->geometry().size() * qApp->devicePixelRatio();
        m_trayIcon->setIcon(QIcon(QPixmap::fromImage(RecordingStatusItemStyle::iconImage(
            m_recording, slot, qApp->palette().color(QPalette::WindowText)))));
        m_trayIcon->setToolTip(m_toolTip);
        return;
    }
    m_toolTip = !showsProblem() && m_pauseSummary ? *m_pauseSummary : toolTipText(m_texts, m_state);
    if (!m_trayIcon) return;
    m_trayIcon->setIcon(showsProblem() ? problemIcon() : m_pauseSummary ? pausedIcon() : appIcon());
    m_trayIcon->setToolTip(m_toolTip);
}

void TrayShell::showMenu(const std::vector<StatusMenuEntry>& entries)
{
    // Rebuilt in place: the tray keeps the same menu object while it is open.
    m_menu->clear();
    m_quitAction = nullptr;
    fillMenu(*m_menu, entries);
    // The tooltip is worded with the same texts as the menu, whose language may just have changed.
    refreshIcon();
}

void TrayShell::fillMenu(QMenu& menu, const std::vector<StatusMenuEntry>& entries)
{
    for (const StatusMenuEntry& entry : entries) {
        if (entry.isSeparator) {
            menu.addSeparator();
            continue;
        }
        QString title = entry.title;
        if (entry.shortcut) {
            const QString label = shortcutLabel(*entry.shortcut);
            // The menu shows what follows a tab as the entry's key combination.
            if (!label.isEmpty()) title += u'\t' + label;
        }
        if (!entry.submenu.empty()) {
            QMenu* submenu = menu.addMenu(title);
            fillMenu(*submenu, entry.submenu);
            continue;
        }
        QAction* action = menu.addAction(title);
        action->setEnabled(entry.enabled);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (entry.command.isEmpty()) continue;
        if (entry.command == tray_command::quit) m_quitAction = action;
        connect(action, &QAction::triggered, this,
                [this, command = entry.command] { m_commands.trigger(command); });
    }
}

QString TrayShell::toolTipText(const Localizer& texts, const IngestState& state)
{
    if (!state.refusal) return texts.text(QStringLiteral("tray.tooltip.recording"));
    return texts.text(QStringLiteral("tray.tooltip.notSaved"), texts.text(refusalKey(*state.refusal)));
}

} // namespace tulvo
