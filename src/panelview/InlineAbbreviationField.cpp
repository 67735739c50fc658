#include "panelview/InlineAbbreviationField.h"

#include "core/MainQueue.h"
#include "core/TextExpansion.h"
#include "expansion/TextExpansionSettings.h"
#include "panel/ClipEditing.h"
#include "panel/ClipboardPanelViewModel.h"
#include "ui/SymbolRegistry.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tulvo {

namespace {

constexpr double kAbbrevDarkPanelFill = 0.06;
constexpr double kAbbrevOverlayFill = 0.2;
constexpr double kAbbrevOverlayBorder = 0.85;
constexpr double kAbbrevOverlayPrefix = 0.7;
constexpr double kAbbrevOverlayPlaceholder = 0.6;

QColor abbrevWarningRed(bool dark)
{
    return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor abbrevWithAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QFont abbrevFieldFont(double fontSize)
{
    QFont font = abbreviation_chip::font(fontSize);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

InlineAbbreviationField::InlineAbbreviationField(ClipboardPanelViewModel& model, const ClipItem& clip,
                                                 AbbreviationSurface surface, double fontSize,
                                                 const PanelTheme& theme, QWidget* parent)
    : QWidget(parent), m_model(model), m_clip(clip), m_surface(surface), m_fontSize(fontSize), m_theme(theme)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(abbrevFieldFont(fontSize));
    m_edit = new QLineEdit(this);
    m_edit->setFont(font());
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->setPlaceholderText(model.texts() ? model.texts()->text(QStringLiteral("abbrev.field.placeholder"))
                                             : QStringLiteral("abbrev.field.placeholder"));
    m_edit->setText(activeAbbreviation(clip).value_or(QString()));
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    setTheme(theme);
    m_lastCommitToken = model.state().editing.abbreviationCommitToken;

    connect(m_edit, &QLineEdit::textChanged, this, &InlineAbbreviationField::sanitizeTyped);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { commit(true); });
    // The triggers arrive after the field opened, and a change of the commit token asks the open field
    // to commit.
    m_editors = connect(&model, &ClipboardPanelViewModel::inlineEditorsChanged, this, [this] {
        updateClash();
        const int token = m_model.state().editing.abbreviationCommitToken;
        if (token == m_lastCommitToken) return;
        m_lastCommitToken = token;
        commit(false);
    });
    updateClash();
    resize(static_cast<int>(kWidth), preferredHeight());
}

InlineAbbreviationField::~InlineAbbreviationField()
{
    disconnect(m_editors);
    if (m_edit) m_edit->removeEventFilter(this);
}

QString InlineAbbreviationField::text() const
{
    return m_edit->text();
}

void InlineAbbreviationField::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    QPalette palette = m_edit->palette();
    const bool overlay = m_surface == AbbreviationSurface::overlay;
    palette.setColor(QPalette::Text, overlay ? QColor(Qt::white) : theme.fgPrimary());
    palette.setColor(QPalette::PlaceholderText,
                     overlay ? abbrevWithAlpha(Qt::white, kAbbrevOverlayPlaceholder) : theme.fgTertiary());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, theme.vividAccent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    m_edit->setPalette(palette);
    update();
}

double InlineAbbreviationField::paddingV() const
{
    return m_surface == AbbreviationSurface::panel ? kPanelPaddingV : kOverlayPaddingV;
}

QString InlineAbbreviationField::prefix() const
{
    return m_model.expansionSettings().prefix;
}

int InlineAbbreviationField::preferredHeight() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(font()).height() + 2 * paddingV()));
}

void InlineAbbreviationField::sanitizeTyped()
{
    const QString typed = m_edit->text();
    const QString clean = TextExpansionConflict::sanitized(typed);
    if (clean != typed) {
        // The caret keeps its place among the characters that stay.
        const int cursor = m_edit->cursorPosition();
        const int removedBefore = static_cast<int>(
            typed.left(cursor).size() - TextExpansionConflict::sanitized(typed.left(cursor)).size());
        const QSignalBlocker blocker(m_edit);
        m_edit->setText(clean);
        m_edit->setCursorPosition(cursor - removedBefore);
    }
    updateClash();
}

void InlineAbbreviationField::updateClash()
{
    const bool clashes = TextExpansionConflict::conflicting(m_edit->text(), m_clip.id,
                                                            m_model.state().editing.abbreviationTriggers)
                             .has_value();
    if (clashes == m_clashes) return;
    m_clashes = clashes;
    layoutParts();
    update();
}

void InlineAbbreviationField::retire()
{
    m_retired = true;
    disconnect(m_editors);
}

void InlineAbbreviationField::commit(bool viaReturn)
{
    if (m_retired) return;
    m_model.commitAbbreviationEdit(m_clip.id, m_edit->text(), viaReturn);
}

void InlineAbbreviationField::layoutParts()
{
    const QFontMetricsF metrics(font());
    const double left = kPaddingH + metrics.horizontalAdvance(prefix()) + kSpacing;
    double right = width() - kPaddingH;
    if (m_clashes) right -= (m_fontSize - 1) + kSpacing;
    const double top = paddingV();
    m_edit->setGeometry(QRectF(left, top, std::max(0.0, right - left), height() - 2 * top).toAlignedRect());
}

void InlineAbbreviationField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool overlay = m_surface == AbbreviationSurface::overlay;
    const QRectF frame =
        QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    QColor fill;
    if (overlay)
        fill = abbrevWithAlpha(Qt::black, kAbbrevOverlayFill);
    else
        fill = m_theme.isDark() ? abbrevWithAlpha(Qt::white, kAbbrevDarkPanelFill)
                                : m_theme.backgroundSecondary();
    painter.fillPath(path, fill);
    QColor border = overlay ? abbrevWithAlpha(Qt::white, kAbbrevOverlayBorder) : m_theme.vividAccent();
    if (m_clashes) border = abbrevWarningRed(m_theme.isDark());
    painter.setPen(QPen(border, kBorderWidth));
    painter.drawPath(path);

    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(overlay ? abbrevWithAlpha(Qt::white, kAbbrevOverlayPrefix) : m_theme.fgTertiary());
    const QRectF prefixRect(kPaddingH, 0, metrics.horizontalAdvance(prefix()), height());
    painter.drawText(prefixRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, prefix());
    if (m_clashes) {
        const double side = m_fontSize - 1;
        const QRectF symbol(width() - kPaddingH - side, (height() - side) / 2, side, side);
        Symbols::paint(painter, symbol, QStringLiteral("exclamationmark.circle.fill"),
                       abbrevWarningRed(m_theme.isDark()));
    }
}

void InlineAbbreviationField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
    publishFrame();
}

void InlineAbbreviationField::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    publishFrame();
}

void InlineAbbreviationField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutParts();
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->end(false);
    publishFrame();
}

bool InlineAbbreviationField::eventFilter(QObject* watched, QEvent* event)
{
    // A pop-up of the field itself (its context menu) does not end the edit.
    if (watched == m_edit && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        commit(false);
    }
    return QWidget::eventFilter(watched, event);
}

void InlineAbbreviationField::publishFrame()
{
    // Published on the next turn of the event loop, not during layout, and only when it moved.
    m_model.services().mainQueue->async(m_lifetime, [this] {
        if (!window()) return;
        const QRectF frame(mapTo(window(), QPointF(0, 0)), QSizeF(size()));
        if (m_model.state().editing.abbreviationEditorFrame != frame)
            m_model.clipEditing().setAbbreviationEditorFrame(frame);
    });
}

} // namespace tulvo
