#include "panelview/InlineRenameField.h"

#include "core/MainQueue.h"
#include "panel/ClipboardPanelViewModel.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tulvo {

namespace {

constexpr double kDarkPanelFillOpacity = 0.06;
constexpr double kOverlayFillOpacity = 0.2;
constexpr double kOverlayBorderOpacity = 0.85;

} // namespace

InlineRenameField::InlineRenameField(ClipboardPanelViewModel& model, const ClipItem& clip,
                                     const QString& placeholder, const QString& initialText, double fontSize,
                                     Ring ring, const PanelTheme& theme, std::optional<QString> defaultText,
                                     QWidget* parent)
    : QLineEdit(parent), m_model(model), m_clip(clip), m_ring(ring), m_theme(theme),
      m_defaultText(std::move(defaultText))
{
    QFont font = this->font();
    font.setPixelSize(static_cast<int>(std::lround(fontSize)));
    setFont(font);
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setPlaceholderText(placeholder);
    setText(initialText);
    const int vertical = static_cast<int>(ring == Ring::panel ? kPanelPaddingV : kOverlayPaddingV);
    setTextMargins(static_cast<int>(kPaddingH), vertical, static_cast<int>(kPaddingH), vertical);
    setTheme(theme);
    m_lastCommitToken = model.state().editing.renameCommitToken;
    connect(this, &QLineEdit::returnPressed, this, &InlineRenameField::commit);
    // A change of the commit token asks every open field to commit; only the renamed clip's does.
    m_commitToken = connect(&model, &ClipboardPanelViewModel::inlineEditorsChanged, this, [this] {
        const int token = m_model.state().editing.renameCommitToken;
        if (token == m_lastCommitToken) return;
        m_lastCommitToken = token;
        commit();
    });
}

InlineRenameField::~InlineRenameField()
{
    disconnect(m_commitToken);
}

void InlineRenameField::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    QPalette palette = this->palette();
    const QColor text = m_ring == Ring::overlay ? QColor(Qt::white) : theme.fgPrimary();
    palette.setColor(QPalette::Text, text);
    QColor placeholder = m_ring == Ring::overlay ? QColor(255, 255, 255, 150) : theme.fgTertiary();
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, theme.vividAccent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(palette);
    update();
}

int InlineRenameField::preferredHeight() const
{
    const double vertical = m_ring == Ring::panel ? kPanelPaddingV : kOverlayPaddingV;
    return static_cast<int>(std::ceil(fontMetrics().height() + 2 * vertical));
}

void InlineRenameField::commit()
{
    if (m_model.state().editing.renamingItemID != m_clip.id) return;
    const QString trimmed = text().trimmed();
    const bool hasTitle = m_clip.customTitle && !m_clip.customTitle->isEmpty();
    if (!hasTitle && text() == m_defaultText.value_or(QString())) {
        m_model.commitRename(m_clip.id, QString());
        return;
    }
    // A title of white space alone would show as a blank row: it is stored as no title.
    m_model.commitRename(m_clip.id, trimmed);
}

void InlineRenameField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame =
            QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
        QPainterPath path;
        path.addRoundedRect(frame, kCornerRadius, kCornerRadius);
        QColor fill;
        QColor border;
        if (m_ring == Ring::overlay) {
            fill = QColor(0, 0, 0);
            fill.setAlphaF(kOverlayFillOpacity);
            border = QColor(255, 255, 255);
            border.setAlphaF(kOverlayBorderOpacity);
        } else {
            fill = m_theme.isDark() ? QColor(255, 255, 255) : m_theme.backgroundSecondary();
            if (m_theme.isDark()) fill.setAlphaF(kDarkPanelFillOpacity);
            border = m_theme.vividAccent();
        }
        painter.fillPath(path, fill);
        painter.setPen(QPen(border, kBorderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(path);
    }
    QLineEdit::paintEvent(event);
}

void InlineRenameField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A pop-up of the field itself (its context menu) does not end the edit.
    if (event->reason() != Qt::PopupFocusReason) commit();
}

void InlineRenameField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    publishFrame();
}

void InlineRenameField::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    publishFrame();
}

void InlineRenameField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    publishFrame();
}

void InlineRenameField::publishFrame()
{
    // Published on the next turn of the event loop, not during layout.
    m_model.services().mainQueue->async(m_lifetime, [this] {
        if (!window()) return;
        const QRectF frame(mapTo(window(), QPointF(0, 0)), QSizeF(size()));
        if (m_model.state().editing.renameEditorFrame != frame)
            m_model.clipEditing().setRenameEditorFrame(frame);
    });
}

} // namespace tulvo
