#include "capturesettings/CaptureSaveFolderRow.h"

#include "capture/CaptureSaveFolder.h"
#include "capturesettings/CaptureSettingsRequests.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "ui/SymbolRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace tulvo {

namespace save_folder_picker_detail {

constexpr int kHeight = 24;
constexpr int kHorizontalPadding = 6;
constexpr int kSymbolSize = 14;
constexpr int kSymbolGap = 6;
constexpr int kChevronGap = 5;
constexpr int kChevronWidth = 7;
constexpr double kCornerRadius = 6;
constexpr double kHoverOpacity = 0.07;
constexpr double kPressedOpacity = 0.14;

QString pathOf(const QUrl& folder)
{
    return QDir::toNativeSeparators(folder.isLocalFile() ? folder.toLocalFile() : folder.toString());
}

// The folder's own name; the whole path for the root.
QString nameOf(const QUrl& folder)
{
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? pathOf(folder) : name;
}

// A small chevron pointing down: the button opens a menu.
void paintChevron(QPainter& painter, const QRectF& box, const QColor& color)
{
    const QPointF centre = box.center();
    const double half = box.width() / 2 - 0.8;
    QPainterPath path;
    path.moveTo(centre.x() - half, centre.y() - 1.5);
    path.lineTo(centre.x(), centre.y() + 1.8);
    path.lineTo(centre.x() + half, centre.y() - 1.5);
    QPen pen(color, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace save_folder_picker_detail

namespace folder_detail = save_folder_picker_detail;

CaptureSaveFolderPicker::CaptureSaveFolderPicker(SettingsRootView& root, CaptureSettingsRequests& requests,
                                                 QWidget* parent)
    : QToolButton(parent), m_root(root), m_requests(requests)
{
    const Localizer& texts = root.deps().localization;
    setFocusPolicy(Qt::StrongFocus);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFont(settingskit::bodyFont());
    setAccessibleName(settingskit::localized(texts, "capture.saveFolder"));

    auto* menu = new QMenu(this);
    m_choose = menu->addAction(settingskit::localized(texts, "capture.saveFolder.choose"), this,
                               [this] { choose(); });
    m_reveal = menu->addAction(settingskit::localized(texts, "capture.saveFolder.reveal"), this,
                               [this] { reveal(); });
    menu->addSeparator();
    m_reset =
        menu->addAction(settingskit::localized(texts, "capture.saveFolder.reset"), this, [this] { reset(); });
    // Whether there is a choice to forget is read each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this,
            [this] { m_reset->setEnabled(m_requests.saveFolder().hasCustomFolder(m_root.deps().settings)); });
    setMenu(menu);

    refresh();
}

void CaptureSaveFolderPicker::refresh()
{
    SettingsService& settings = m_root.deps().settings;
    const CaptureSaveFolder& target = m_requests.saveFolder();
    m_folder = target.configuredURL(settings);
    m_reset->setEnabled(target.hasCustomFolder(settings));
    setText(folder_detail::nameOf(m_folder));
    setToolTip(folder_detail::pathOf(m_folder));
    updateGeometry();
    update();
}

void CaptureSaveFolderPicker::choose()
{
    const std::uint64_t generation = ++m_generation;
    QPointer<CaptureSaveFolderPicker> self(this);
    m_requests.chooseFolder(this, m_folder, [self, generation](std::optional<QUrl> chosen) {
        if (!self || generation != self->m_generation || !chosen) return;
        self->m_requests.checkFolder(
            *chosen, [self, generation, folder = *chosen](std::optional<QString> problem) {
                if (!self || generation != self->m_generation) return;
                if (problem) {
                    self->refuse(*problem);
                    return;
                }
                self->m_problem.clear();
                // A folder of which no bookmark can be made is logged and the previous choice stays.
                self->m_requests.saveFolder().setFolder(folder, self->m_root.deps().settings);
                self->refresh();
            });
    });
}

void CaptureSaveFolderPicker::refuse(const QString& message)
{
    m_problem = message;
    auto* box =
        new QMessageBox(QMessageBox::Warning,
                        settingskit::localized(m_root.deps().localization, "capture.saveFolder.refused"),
                        message, QMessageBox::Ok, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    Q_EMIT folderRefused(message);
}

void CaptureSaveFolderPicker::reveal()
{
    SettingsService& settings = m_root.deps().settings;
    // Creates the folder when it is missing, and falls back to the default folder when the chosen one
    // cannot be used.
    const auto opened =
        m_requests.saveFolder().withFolder(settings, [](const QUrl& folder) { return folder; });
    m_requests.revealFolder(opened ? *opened : m_folder);
}

void CaptureSaveFolderPicker::reset()
{
    // A choice still being checked is no longer wanted.
    ++m_generation;
    m_problem.clear();
    m_requests.saveFolder().reset(m_root.deps().settings);
    refresh();
}

QString CaptureSaveFolderPicker::elidedName() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, kMaximumLabelWidth);
}

QSize CaptureSaveFolderPicker::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(elidedName());
    return {folder_detail::kHorizontalPadding + folder_detail::kSymbolSize + folder_detail::kSymbolGap +
                textWidth + folder_detail::kChevronGap + folder_detail::kChevronWidth +
                folder_detail::kHorizontalPadding,
            folder_detail::kHeight};
}

void CaptureSaveFolderPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double opacity = isDown()       ? folder_detail::kPressedOpacity
                           : underMouse() ? folder_detail::kHoverOpacity
                                          : 0;
    if (opacity > 0) {
        QColor tint = settingskit::primary(*this);
        tint.setAlphaF(float(opacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(bounds, folder_detail::kCornerRadius, folder_detail::kCornerRadius);
    }
    if (hasFocus())
        settingskit::paintFocusRing(painter, bounds, folder_detail::kCornerRadius,
                                    settingskit::accent(*this));

    const QColor ink = isEnabled() ? settingskit::primary(*this) : settingskit::secondary(*this);
    double x = folder_detail::kHorizontalPadding;
    Symbols::paint(painter,
                   QRectF(x, (height() - folder_detail::kSymbolSize) / 2.0, folder_detail::kSymbolSize,
                          folder_detail::kSymbolSize),
                   QStringLiteral("folder"), settingskit::accent(*this));
    x += folder_detail::kSymbolSize + folder_detail::kSymbolGap;
    const QString shown = elidedName();
    const int textWidth = fontMetrics().horizontalAdvance(shown);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += textWidth + folder_detail::kChevronGap;
    folder_detail::paintChevron(painter, QRectF(x, (height() - 8) / 2.0, folder_detail::kChevronWidth, 8),
                                settingskit::secondary(*this));
}

SettingsRow* captureSaveFolderRow(SettingsRootView& root, CaptureSettingsRequests& requests, QWidget* parent)
{
    const Localizer& texts = root.deps().localization;
    return SettingsRow::make(
        settingskit::localized(texts, "capture.saveFolder"), new CaptureSaveFolderPicker(root, requests),
        {settingskit::localized(texts, "capture.saveFolder.desc"), false, {}, {}}, parent);
}

} // namespace tulvo
