#include "recordingchrome/RecordingAnnotationToolbar.h"

#include "localization/Localizer.h"
#include "recordingchrome/RecordingAnnotationToolbarBar.h"
#include "ui/CaptureChromePanel.h"
#include "ui/CaptureChromeWindow.h"
#include "widgets/BarButton.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

namespace tulvo::recordingchrome {

// The rounded surface in the capture bars' background; see-through outside the surface where the
// desktop composites, cut to its shape elsewhere.
class RecordingAnnotationToolbar::Panel final : public CaptureChromePanel {
public:
    Panel(PanelTheme theme, bool composites) : m_theme(theme), m_composites(composites)
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground, composites);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("recordingDrawingToolbar"));
        setPalette(widgets::barPalette(theme));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        CaptureChromePanel::resizeEvent(event);
        if (!m_composites) setMask(QRegion(surface().toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(surface(), m_theme.barBackground(m_composites));
        painter.setPen(QPen(m_theme.stroke(), 1));
        painter.drawPath(surface());
    }

private:
    QPainterPath surface() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        return path;
    }

    PanelTheme m_theme;
    bool m_composites;
};

RecordingAnnotationToolbar::RecordingAnnotationToolbar(const livedrawingview::LiveDrawingViewContext& context)
    : m_context(context)
{
}

RecordingAnnotationToolbar::~RecordingAnnotationToolbar()
{
    close();
}

std::vector<RecordingToolbarScreen> RecordingAnnotationToolbar::screens()
{
    std::vector<RecordingToolbarScreen> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.push_back({screen->geometry(), screen->availableGeometry()});
    return result;
}

void RecordingAnnotationToolbar::show(LiveAnnotationToolbarModel& model, LiveDrawingToolbarActions actions,
                                      const QRect& near)
{
    if (m_panel) return;
    auto* panel = new Panel(m_context.currentTheme(), m_context.composites());
    if (m_context.texts)
        panel->setWindowTitle(m_context.texts->text(QStringLiteral("record.window.drawingToolbar")));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    m_bar = new RecordingAnnotationToolbarBar(model, std::move(actions), m_context.texts, m_context.tooltip,
                                              panel);
    layout->addWidget(m_bar);
    const QSize size = panel->sizeHint();
    panel->setGeometry(QRect(RecordingAnnotationToolbarPlacement::placement(size, near, screens()), size));
    m_panel = panel;
    panel->winId();
    if (QWindow* window = panel->windowHandle())
        CaptureChromeWindow::applySharingType(*window, m_context.currentSharingType());
    panel->show();
    panel->raise();
}

void RecordingAnnotationToolbar::reposition(const QRect& near)
{
    if (!m_panel) return;
    m_panel->move(RecordingAnnotationToolbarPlacement::placement(m_panel->size(), near, screens()));
}

void RecordingAnnotationToolbar::setVisible(bool visible)
{
    if (!m_panel) return;
    if (visible) {
        m_panel->show();
        m_panel->raise();
    } else {
        m_panel->hide();
    }
}

void RecordingAnnotationToolbar::close()
{
    if (!m_panel) return;
    if (m_context.tooltip) m_context.tooltip->cancel();
    m_panel->hide();
    delete m_panel.data();
    m_bar = nullptr;
}

} // namespace tulvo::recordingchrome
