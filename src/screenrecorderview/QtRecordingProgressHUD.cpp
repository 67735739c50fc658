#include "screenrecorderview/QtRecordingProgressHUD.h"

#include "editorview/AnnotationTooltip.h"
#include "screenrecorder/RecordingChromeGeometry.h"
#include "screenrecorderview/RecordingChromeWindows.h"
#include "settings/DesktopAppearance.h"
#include "ui/CaptureChromePanel.h"
#include "ui/DesktopCompositing.h"
#include "ui/PanelFont.h"
#include "ui/PanelTheme.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>

#include <cmath>
#include <vector>

namespace tulvo {

namespace {

QString lineText(const QString& caption, int percent)
{
    return caption + u' ' + QString::number(percent) + u'%';
}

} // namespace

class QtRecordingProgressHUD::Window final : public CaptureChromePanel {
public:
    Window(const RecordingWindowsDeps& deps, const QString& caption)
        : CaptureChromePanel(nullptr, RecordingChromeWindows::flags() | Qt::WindowTransparentForInput |
                                          Qt::X11BypassWindowManagerHint),
          m_sharing(RecordingChromeWindows::sharingType(*deps.settings)),
          m_composites(deps.compositing && deps.compositing->desktopComposites()),
          m_theme(deps.appearance && deps.appearance->systemIsDark())
    {
        RecordingChromeWindows::prepare(*this, m_composites);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("recordingProgress"));
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("recordingProgressText"));
        const QFont font = panelFont(kFontPoints, QFont::Medium);
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, m_theme.fgPrimary());
        label->setPalette(colors);
        // Sized for the widest percentage.
        const QFontMetricsF metrics(font);
        const QSizeF text(std::ceil(metrics.horizontalAdvance(lineText(caption, 100))),
                          std::ceil(metrics.height()));
        const QSizeF size = RecordingChromeGeometry::progressSize(text);
        label->setGeometry(static_cast<int>(RecordingChromeGeometry::kProgressHorizontalMargin),
                           static_cast<int>(RecordingChromeGeometry::kProgressVerticalMargin),
                           static_cast<int>(text.width()), static_cast<int>(text.height()));
        setFixedSize(size.toSize());
    }

    QLabel* label = nullptr;
    bool composites() const { return m_composites; }

protected:
    void showEvent(QShowEvent* event) override
    {
        CaptureChromePanel::showEvent(event);
        RecordingChromeWindows::applySharingType(*this, m_sharing);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        CaptureChromePanel::resizeEvent(event);
        if (!m_composites) setMask(QRegion(plate().toFillPolygon().toPolygon()));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(plate(), m_theme.barBackground(m_composites));
        painter.setPen(QPen(m_theme.stroke(), 1));
        painter.drawPath(plate());
    }

private:
    QPainterPath plate() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        return path;
    }

    CaptureSharingType m_sharing;
    bool m_composites;
    PanelTheme m_theme;
};

QtRecordingProgressHUD::QtRecordingProgressHUD(RecordingWindowsDeps deps, QString caption)
    : m_deps(std::move(deps)), m_caption(std::move(caption))
{
}

QtRecordingProgressHUD::~QtRecordingProgressHUD()
{
    delete m_window.data();
}

void QtRecordingProgressHUD::show()
{
    if (m_window || m_closing) return;
    auto* window = new Window(m_deps, m_caption);
    window->label->setText(lineText(m_caption, 0));
    std::vector<RecordingChromeGeometry::ScreenArea> areas;
    for (const editorview::PointerScreens::Screen& screen : m_deps.screens->screens())
        areas.push_back({screen.frame, screen.available});
    const QRectF frame =
        RecordingChromeGeometry::progressFrame(QSizeF(window->size()), m_deps.screens->pointer(), areas, 0);
    window->move(QPoint(static_cast<int>(std::lround(frame.x())), static_cast<int>(std::lround(frame.y()))));
    m_window = window;
    window->show();
}

void QtRecordingProgressHUD::update(double fraction)
{
    if (!m_window || m_closing) return;
    m_window->label->setText(lineText(m_caption, RecordingChromeGeometry::progressPercent(fraction)));
}

void QtRecordingProgressHUD::close()
{
    if (!m_window || m_closing) return;
    m_closing = true;
    ++m_fades;
    Window* window = m_window.data();
    if (!window->composites()) {
        // An opacity cannot show without a compositing manager: the display goes at once.
        window->hide();
        window->deleteLater();
        return;
    }
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(kFadeMs);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, window, [window] {
        window->hide();
        window->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* QtRecordingProgressHUD::window() const
{
    return m_window.data();
}

QString QtRecordingProgressHUD::text() const
{
    return m_window ? m_window->label->text() : QString();
}

} // namespace tulvo
