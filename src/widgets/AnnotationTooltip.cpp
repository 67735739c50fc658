#include "widgets/AnnotationTooltip.h"

#include "ui/CaptureChromePanel.h"
#include "ui/CaptureChromeWindow.h"
#include "ui/PanelFont.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tulvo::widgets {

namespace {

class QtPointerScreens final : public PointerScreens {
public:
    QPointF pointer() const override { return QCursor::pos(); }
    std::vector<Screen> screens() const override
    {
        std::vector<Screen> result;
        QList<QScreen*> all = QGuiApplication::screens();
        // Qt lists the primary screen first already on X11; make sure of it.
        if (QScreen* primary = QGuiApplication::primaryScreen()) {
            all.removeAll(primary);
            all.prepend(primary);
        }
        for (QScreen* screen : all)
            result.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
        return result;
    }
};

QFont bubbleFont()
{
    return panelFont(AnnotationTooltip::kFontPoints);
}

// The bubble: a dark rounded rectangle with the text in white.
class TooltipPanel final : public CaptureChromePanel {
public:
    explicit TooltipPanel(QString text)
        : CaptureChromePanel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                          Qt::WindowTransparentForInput | Qt::BypassWindowManagerHint),
          m_text(std::move(text))
    {
        setObjectName(QStringLiteral("annotationTooltip"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(rect()), AnnotationTooltip::kCornerRadius,
                              AnnotationTooltip::kCornerRadius);
        painter.fillPath(bubble, QColor::fromRgbF(AnnotationTooltip::kBackgroundWhite,
                                                  AnnotationTooltip::kBackgroundWhite,
                                                  AnnotationTooltip::kBackgroundWhite,
                                                  AnnotationTooltip::kBackgroundAlpha));
        painter.setFont(bubbleFont());
        painter.setPen(Qt::white);
        const QRectF textRect =
            QRectF(rect()).adjusted(AnnotationTooltip::kPaddingX, AnnotationTooltip::kPaddingY,
                                    -AnnotationTooltip::kPaddingX, -AnnotationTooltip::kPaddingY);
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
};

} // namespace

std::unique_ptr<PointerScreens> makeQtPointerScreens()
{
    return std::make_unique<QtPointerScreens>();
}

AnnotationTooltip::AnnotationTooltip(std::unique_ptr<PointerScreens> screens,
                                     std::function<CaptureSharingType()> sharingType)
    : m_screens(screens ? std::move(screens) : makeQtPointerScreens()), m_sharingType(std::move(sharingType))
{
}

AnnotationTooltip::~AnnotationTooltip()
{
    cancel();
}

QSizeF AnnotationTooltip::bubbleSize(const QString& text)
{
    const QFontMetricsF metrics(bubbleFont());
    const double width = std::ceil(metrics.horizontalAdvance(text));
    const double height = std::ceil(metrics.height());
    return {width + 2 * kPaddingX, height + 2 * kPaddingY};
}

QRectF AnnotationTooltip::bubbleFrame(QSizeF size, std::optional<QRectF> anchor, Placement placement,
                                      QPointF pointer, std::optional<QRectF> pointerScreen)
{
    const double w = size.width();
    const double h = size.height();
    double x = 0;
    double y = 0;
    if (!anchor) {
        x = pointer.x() - w / 2;
        y = pointer.y() - kPointerGap - h;
    } else if (placement == Placement::above) {
        x = anchor->center().x() - w / 2;
        y = anchor->top() - kAnchorGap - h;
    } else {
        y = anchor->center().y() - h / 2;
        const QRectF reference = pointerScreen ? *pointerScreen : *anchor;
        if (anchor->center().x() > reference.center().x())
            x = anchor->left() - kAnchorGap - w;
        else
            x = anchor->right() + kAnchorGap;
    }
    if (pointerScreen) {
        // Each axis on its own; the far bound applies last on x, the top bound last on y, so a bubble
        // larger than the screen keeps its right and top edges inside.
        x = std::min(pointerScreen->right() - w - kScreenMargin,
                     std::max(x, pointerScreen->left() + kScreenMargin));
        y = std::max(pointerScreen->top() + kScreenMargin,
                     std::min(y, pointerScreen->bottom() - h - kScreenMargin));
    }
    return {x, y, w, h};
}

void AnnotationTooltip::show(const QString& text, std::optional<QRectF> anchor, Placement placement)
{
    cancel();

    const QPointF pointer = m_screens->pointer();
    std::optional<QRectF> pointerScreen;
    for (const PointerScreens::Screen& screen : m_screens->screens()) {
        // Edges included, as a point lying on a screen's last row or column still belongs to it.
        const QRectF& frame = screen.frame;
        if (pointer.x() >= frame.left() && pointer.x() <= frame.right() && pointer.y() >= frame.top() &&
            pointer.y() <= frame.bottom()) {
            pointerScreen = frame;
            break;
        }
    }
    const QRectF frame = bubbleFrame(bubbleSize(text), anchor, placement, pointer, pointerScreen);

    auto* panel = new TooltipPanel(text);
    panel->setGeometry(frame.toAlignedRect());
    panel->setFixedSize(frame.toAlignedRect().size());
    panel->createWinId();
    if (QWindow* window = panel->windowHandle()) {
        CaptureChromeWindow::mark(*window);
        CaptureChromeWindow::applySharingType(*window,
                                              m_sharingType ? m_sharingType() : CaptureSharingType::none);
    }
    panel->show();
    m_panel = panel;
    m_text = text;
}

void AnnotationTooltip::cancel()
{
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = nullptr;
    m_text.clear();
}

bool AnnotationTooltip::isShowing() const
{
    return !m_panel.isNull();
}

QString AnnotationTooltip::text() const
{
    return m_panel ? m_text : QString();
}

QRectF AnnotationTooltip::frame() const
{
    return m_panel ? QRectF(m_panel->geometry()) : QRectF();
}

QWidget* AnnotationTooltip::window() const
{
    return m_panel;
}

} // namespace tulvo::widgets
