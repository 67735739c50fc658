#include "pintext/PinnedTextView.h"

#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "pin/PinnedStickerAppearance.h"
#include "pinchrome/PinnedKeyWindow.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pintext/PinnedTextContentView.h"
#include "pintext/PinnedTextHighlighting.h"
#include "settings/DesktopAppearance.h"
#include "ui/PanelTheme.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace tulvo {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// The outline of a revealed transparent pin, over everything; it never takes the pointer.
class PinnedTextView::Outline final : public QWidget {
public:
    explicit Outline(PinnedTextView& view) : QWidget(&view), m_view(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_view.isContentHidden()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double half = PinnedStickerTransparentRevealAppearance::kBorderWidth / 2;
        painter.setPen(QPen(withAlpha(palette().color(QPalette::Highlight),
                                      PinnedStickerTransparentRevealAppearance::kBorderOpacity),
                            PinnedStickerTransparentRevealAppearance::kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half),
                                PinnedStickerTransparentRevealAppearance::kCornerRadius,
                                PinnedStickerTransparentRevealAppearance::kCornerRadius);
    }

private:
    PinnedTextView& m_view;
};

PinnedTextView::PinnedTextView(PinnedImageSessionController& sessionController,
                               PinnedTextViewServices services, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_session(sessionController), m_services(std::move(services))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_content = new PinnedTextContentView(this);
    m_outline = new Outline(*this);
    m_highlighting = std::make_unique<PinnedTextHighlighting>(*m_content, m_services.codeHighlight.get());

    PinnedImageSessionController* session = &m_session;
    m_content->onTextEdited = [session](const QString& text) { session->setTextContent(text); };
    m_content->onEscape = [session] { session->finishTextEditing(); };
    m_content->onFinishEditing = [session] { session->finishTextEditing(); };
    m_content->onDoubleClick = [session] { session->beginTextEditing(); };
    m_content->onResizeEdge = [session](const QRectF& startFrame, PinnedImageResizeEdge edge, QPointF start,
                                        QPointF current) {
        session->resizeFrameFromEdge(startFrame, edge, start, current);
    };
    m_content->onHoverChanged = std::move(callbacks.onHoverChanged);
    m_content->onPointerMoved = std::move(callbacks.onPointerMoved);
    m_content->onRightClick = std::move(callbacks.onRightClick);

    using Session = PinnedImageSessionController;
    for (auto signal : {&Session::isEditingTextChanged, &Session::isCodeTextChanged,
                        &Session::isCommandRevealingTransparentStickerChanged})
        connect(session, signal, this, &PinnedTextView::syncFromSession);
    for (auto signal : {&Session::opacityChanged, &Session::scaleChanged, &Session::textFontSizeChanged})
        connect(session, signal, this, &PinnedTextView::syncFromSession);
    connect(session, &Session::textContentChanged, this, &PinnedTextView::syncFromSession);

    const Localizer& texts = m_services.texts;
    setToolTip(texts.text(QStringLiteral("sticker.hint.text1")) +
               texts.text(QStringLiteral("sticker.hint.text2")) +
               texts.text(QStringLiteral("sticker.hint.textEdit")));

    const bool editing = m_session.isEditingText();
    syncFromSession();
    // A pin that opens in editing puts the insertion point after the text.
    if (editing) takeFocusSoon(true);
}

PinnedTextView::~PinnedTextView()
{
    // The text view goes with its children; nothing of it may answer from here on.
    m_content->onTextEdited = {};
    m_content->onFinishEditing = {};
}

bool PinnedTextView::isContentHidden() const
{
    return PinnedStickerTransparentRevealPolicy::hidesContent(
        m_session.opacity(), m_session.isCommandRevealingTransparentSticker());
}

double PinnedTextView::effectiveOpacity() const
{
    return PinnedStickerTransparentRevealPolicy::hostViewOpacity(
        m_session.opacity(), m_session.isCommandRevealingTransparentSticker());
}

bool PinnedTextView::isDark() const
{
    return m_services.appearance && m_services.appearance->systemIsDark();
}

void PinnedTextView::applyAppearance(bool dark)
{
    if (m_appliedDark == dark) return;
    m_appliedDark = dark;
    const PanelTheme theme(dark);
    m_content->setTextColours(theme.fgPrimary(), palette().color(QPalette::Highlight),
                              palette().color(QPalette::HighlightedText));
    // A thin bar that sits on the card in either look.
    const QColor handle = dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 80);
    m_content->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 6px 2px 6px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(handle.name(QColor::HexArgb)));
}

void PinnedTextView::syncFromSession()
{
    const bool hidden = isContentHidden();
    const bool editing = m_session.isEditingText();
    const PinnedTextViewMode mode = editing ? PinnedTextViewMode::editing : PinnedTextViewMode::readOnly;
    const bool dark = isDark();
    applyAppearance(dark);

    m_content->setContentHiddenForTransparentReveal(hidden);
    m_content->setZoomScale(m_session.scale());
    m_content->setMode(mode);
    m_content->setTextFont(m_session.textFontSize(), m_session.isCodeText());

    // While the user types, the text coming back from the session is never pushed into the view.
    const bool typing = editing && m_content->hasFocus();
    if (!typing && m_content->toPlainText() != m_session.textContent()) {
        m_content->replaceText(m_session.textContent());
        m_highlighting->textReplaced();
    }
    if (editing) {
        if (!m_content->hasFocus()) takeFocusSoon(false);
    } else {
        if (m_content->hasFocus()) m_content->clearFocus();
        m_content->collapseSelection(0);
    }
    m_highlighting->update(m_session.isCodeText(), dark, editing);

    const double opacity = effectiveOpacity();
    if (opacity < 1) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    } else if (m_content->graphicsEffect()) {
        m_content->setGraphicsEffect(nullptr);
    }
    update();
    m_outline->update();
}

void PinnedTextView::takeFocusSoon(bool caretToEnd)
{
    if (m_focusPending && !caretToEnd) return;
    m_focusPending = true;
    const QPointer<PinnedTextView> self(this);
    m_services.mainQueue->async([self, caretToEnd] {
        if (!self) return;
        self->m_focusPending = false;
        PinnedTextContentView& content = *self->m_content;
        if (!self->m_session.isEditingText() || !content.isVisible()) return;
        // Editing is the user's wish: the pin may take the keyboard for it.
        QWidget* window = self->window();
        if (auto* keyWindow = dynamic_cast<PinnedKeyWindow*>(window)) {
            keyWindow->keyFocusGate().allowUserInitiatedKey();
            window->activateWindow();
        }
        content.setFocus(Qt::OtherFocusReason);
        if (caretToEnd) content.collapseSelection(int(content.document()->characterCount() - 1));
    });
}

bool PinnedTextView::event(QEvent* event)
{
    // A new application palette is how a change of the desktop's look reaches widgets.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) {
        const bool handled = QWidget::event(event);
        m_appliedDark.reset();
        syncFromSession();
        return handled;
    }
    return QWidget::event(event);
}

void PinnedTextView::paintEvent(QPaintEvent*)
{
    if (isContentHidden()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(effectiveOpacity());
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);

    const PanelTheme theme(isDark());
    const QColor accent = palette().color(QPalette::Highlight);
    const bool editing = m_session.isEditingText();
    painter.fillPath(shape, withAlpha(theme.background(), kSurfaceOpacity));
    if (editing) painter.fillPath(shape, withAlpha(accent, kEditingTintOpacity));
    painter.strokePath(shape, QPen(editing ? withAlpha(accent, kEditingBorderOpacity)
                                           : QColor::fromRgbF(0, 0, 0, float(kBorderOpacity)),
                                   1));
}

void PinnedTextView::resizeEvent(QResizeEvent*)
{
    m_content->setGeometry(rect());
    m_outline->setGeometry(rect());
    m_outline->raise();
}

} // namespace tulvo
