#include "recordingchrome/QtRecordingProgressHUD.h"

#include "recordingchrome/RecordingChromeWindows.h"
#include "recordingsession/RecordingChromeGeometry.h"
#include "settings/DesktopAppearance.h"
#include "ui/CaptureChromePanel.h"
#include "ui/DesktopCompositing.h"
#include "ui/PanelFont.h"
#include "ui/PanelTheme.h"
#include "widgets/AnnotationTooltip.h"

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

class QtRecordingProgressHUD::Window final : public RecordingChromePlate {
public:
    Window(const RecordingWindowsDeps& deps, const QString& caption)
        : RecordingChromePlate(deps,
                               RecordingChromeWindows::flags() | Qt::WindowTransparentForInput |
                                   Qt::X11BypassWindowManagerHint,
                               kCornerRadius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("recordingProgress"));
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("recordingProgressText"));
        const QFont font = panelFont(kFontPoints, QFont::Medium);
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, theme().fgPrimary());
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
    for (const widgets::PointerScreens::Screen& screen : m_deps.screens->screens())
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
