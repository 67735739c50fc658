#include "panelview/PreviewColumn.h"

#include "panelview/PreviewBottomBar.h"
#include "panelview/ClipTranslationPane.h"
#include "panelview/PreviewTextEditor.h"

#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ChromeText.h"
#include "panelview/PanelChromeLayout.h"
#include "panelview/PreviewBody.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tulvo {

using namespace panel_layout;

// ---- PaneResizeHandle

PaneResizeHandle::PaneResizeHandle(PaneResizeAxis axis, QWidget* parent)
    : QWidget(parent), m_axis(axis), m_accentColor(palette().color(QPalette::Mid))
{
    setCursor(axis == PaneResizeAxis::leftRight ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    setMouseTracking(false);
}

void PaneResizeHandle::setAccentColor(const QColor& color)
{
    m_accentColor = color;
    update();
}

void PaneResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackground(painter);
    if (!m_hovering) return;
    QColor bar = m_accentColor;
    bar.setAlphaF(kDividerHoverOpacity);
    if (m_axis == PaneResizeAxis::leftRight)
        painter.fillRect(QRectF((width() - kDividerHoverBarWidth) / 2, 0, kDividerHoverBarWidth, height()),
                         bar);
    else
        painter.fillRect(QRectF(0, (height() - kDividerHoverBarWidth) / 2, width(), kDividerHoverBarWidth),
                         bar);
}

void PaneResizeHandle::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void PaneResizeHandle::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void PaneResizeHandle::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the press never reaches the window (which would move it).
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    m_pressed = true;
    m_start = event->globalPosition();
}

void PaneResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_pressed || !onChanged) return;
    const QPointF at = event->globalPosition();
    onChanged(m_axis == PaneResizeAxis::leftRight ? at.x() - m_start.x() : m_start.y() - at.y());
}

void PaneResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_pressed || event->button() != Qt::LeftButton) return;
    m_pressed = false;
    if (onEnded) onEnded();
}

// ---- ListPreviewDivider

ListPreviewDivider::ListPreviewDivider(QWidget* parent) : PaneResizeHandle(PaneResizeAxis::leftRight, parent)
{
    setFixedWidth(qRound(kDividerGrabWidth));
}

void ListPreviewDivider::setTheme(const PanelTheme& theme)
{
    m_stroke = theme.stroke();
    setAccentColor(theme.accentLine());
}

void ListPreviewDivider::paintBackground(QPainter& painter)
{
    painter.fillRect(QRectF((width() - kHairline) / 2, 0, kHairline, height()), m_stroke);
}

// ---- PreviewPane

PreviewPane::PreviewPane(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts)
{
    const auto repaint = [this] { followSelection(); };
    connect(&m_model, &ClipboardPanelViewModel::itemsChanged, this, repaint);
    connect(&m_model, &ClipboardPanelViewModel::selectionChanged, this, repaint);
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, repaint);
}

void PreviewPane::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    if (m_body) m_body->setTheme(theme);
    if (m_bottomBar) m_bottomBar->setTheme(theme);
    if (m_translation) m_translation->setTheme(theme);
    if (m_editor) m_editor->setTheme(theme);
    update();
}

void PreviewPane::setBody(PreviewBody* body)
{
    if (m_body == body) return;
    delete m_body;
    m_body = body;
    if (m_body) {
        m_body->setParent(this);
        m_body->setTheme(m_theme);
    }
    layoutChildren();
    followSelection();
}

void PreviewPane::setBottomBar(PreviewBottomBar* bar)
{
    if (m_bottomBar == bar) return;
    delete m_bottomBar;
    m_bottomBar = bar;
    if (m_bottomBar) {
        m_bottomBar->setParent(this);
        m_bottomBar->setTheme(m_theme);
    }
    layoutChildren();
    followSelection();
}

void PreviewPane::setTranslationPane(ClipTranslationPane* pane)
{
    if (m_translation == pane) return;
    delete m_translation;
    m_translation = pane;
    if (m_translation) {
        m_translation->setParent(this);
        m_translation->setTheme(m_theme);
        m_translation->onHeightChanged = [this] { layoutChildren(); };
    }
    layoutChildren();
    followSelection();
}

void PreviewPane::setEditor(PreviewTextEditor* editor)
{
    if (m_editor == editor) return;
    delete m_editor;
    m_editor = editor;
    m_editorShown = false;
    if (m_editor) {
        m_editor->setParent(this);
        m_editor->setTheme(m_theme);
    }
    layoutChildren();
    followSelection();
}

void PreviewPane::showEditor(bool shown)
{
    m_editorShown = shown && m_editor;
    followSelection();
}

void PreviewPane::followSelection()
{
    const bool content = !showsEmptyState();
    if (m_body) m_body->setVisible(content && !m_editorShown);
    if (m_editor) {
        m_editor->setVisible(content && m_editorShown);
        if (m_editor->isVisible()) m_editor->raise();
    }
    if (m_bottomBar) m_bottomBar->setVisible(content);
    update();
}

QRect PreviewPane::contentRect() const
{
    if (!m_bottomBar) return rect();
    const int barHeight = m_bottomBar->sizeHint().height();
    return QRect(0, 0, width(), std::max(0, height() - barHeight - 1));
}

void PreviewPane::layoutChildren()
{
    const QRect content = contentRect();
    QRect above = content;
    if (m_translation) {
        m_translation->setAvailableHeight(content.height());
        const int paneHeight = m_translation->isShown() ? m_translation->preferredHeight() : 0;
        above.setHeight(std::max(0, content.height() - paneHeight));
        m_translation->setGeometry(0, above.bottom() + 1, width(), paneHeight);
    }
    if (m_body) m_body->setGeometry(above);
    if (m_editor) m_editor->setGeometry(above);
    if (m_bottomBar)
        m_bottomBar->setGeometry(0, content.bottom() + 2, width(), height() - content.height() - 1);
}

void PreviewPane::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

bool PreviewPane::showsEmptyState() const
{
    return !m_model.selected().has_value();
}

void PreviewPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!showsEmptyState()) {
        // The hairline between the content and the bottom bar.
        if (m_bottomBar) painter.fillRect(QRectF(0, contentRect().height(), width(), 1), m_theme.stroke());
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QString text = chrome_text::text(m_texts, QStringLiteral("panel.nothingSelected"));
    const QFont font = panelFont(kEmptyStateTextSize);
    const QFontMetricsF metrics(font);
    const double total = kEmptyStateSymbolSize + kEmptyStateSpacing + metrics.height();
    const double top = (height() - total) / 2;
    const QRectF symbol((width() - kEmptyStateSymbolSize) / 2, top, kEmptyStateSymbolSize,
                        kEmptyStateSymbolSize);
    Symbols::paint(painter, symbol, QStringLiteral("tray"), m_theme.fgTertiary());
    painter.setFont(font);
    painter.setPen(m_theme.fgSecondary());
    painter.drawText(QRectF(0, symbol.bottom() + kEmptyStateSpacing, width(), metrics.height()),
                     Qt::AlignCenter, text);
}

} // namespace tulvo
