#include "pastequeueui/PasteQueueHUDView.h"

#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "ui/PanelFont.h"
#include "ui/PanelTooltip.h"
#include "ui/SymbolRegistry.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

using State = PasteQueue::EntryState;

QColor orange(const PanelTheme& theme)
{
    return theme.isDark() ? colorFromHex(0xFF9F0A) : colorFromHex(0xFF9500);
}

QString key(const char* name)
{
    return QStringLiteral("pasteQueue.hud.") + QLatin1String(name);
}

// The font of progress and numbers (the application font's digits are of one width already).
QFont digitsFont(double points, QFont::Weight weight)
{
    return panelFont(points, weight);
}

// A text's width in `font`.
double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The lines of `text` wrapped to `width`, at most `maxLines`.
std::vector<QString> wrapped(const QString& text, const QFont& font, double width, int maxLines)
{
    std::vector<QString> lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (static_cast<int>(lines.size()) < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

// One round button of the header or the footer: a glyph in a 22-point circle, the accent fill when
// active, a slightly larger circle under the pointer when enabled; a disabled one is dimmed and does
// nothing, but still shows its tooltip.
class PasteQueueHUDButton final : public QAbstractButton {
public:
    PasteQueueHUDButton(PasteQueueHUDView& view, PanelTooltipPlacement placement)
        : QAbstractButton(&view), m_view(view), m_tooltip(new PanelTooltip(this))
    {
        setFixedSize(int(PasteQueueHUDView::kButtonSide), int(PasteQueueHUDView::kButtonSide));
        setFocusPolicy(Qt::NoFocus);
        m_tooltip->setPlacement(placement);
        m_tooltip->setAnchor(PanelTooltipAnchor::trailing);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_actionEnabled && m_action) m_action();
        });
    }

    void configure(const QString& symbol, const QString& label, bool enabled, bool active,
                   std::function<void()> action)
    {
        const bool relabelled = label != m_label;
        if (relabelled && m_hovered) m_view.hover(m_label, false);
        m_symbol = symbol;
        m_label = label;
        m_actionEnabled = enabled;
        m_active = active;
        m_action = std::move(action);
        setAccessibleName(label);
        setProperty("symbol", symbol);
        setProperty("active", active);
        setProperty("actionEnabled", enabled);
        m_tooltip->setText(label);
        if (relabelled && m_hovered) m_view.hover(m_label, true);
        update();
    }

    void setTheme(const PanelTheme& theme)
    {
        m_theme = theme;
        m_tooltip->setTheme(theme);
        update();
    }
    void showTip(bool on) { m_tooltip->setTrigger(on); }
    PanelTooltip* tooltip() const { return m_tooltip; }
    const QString& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool highlighted = m_actionEnabled && m_hovered;
        painter.setOpacity(m_actionEnabled ? 1.0 : 0.35);
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double scale = highlighted ? 1.08 : 1.0;
        painter.translate(frame.center());
        painter.scale(scale, scale);
        painter.translate(-frame.center());
        const QColor fill = m_active ? faded(m_theme.accent(), highlighted ? 0.8 : 1.0)
                                    : faded(m_theme.fgPrimary(), highlighted ? 0.22 : 0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(frame);
        const double glyph = 11;
        Symbols::paint(painter,
                       QRectF(frame.center().x() - glyph / 2, frame.center().y() - glyph / 2, glyph, glyph),
                       m_symbol, m_active ? QColor(Qt::white) : m_theme.fgPrimary());
    }
    void enterEvent(QEnterEvent* event) override
    {
        m_hovered = true;
        update();
        m_view.hover(m_label, true);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        m_hovered = false;
        update();
        m_view.hover(m_label, false);
        QAbstractButton::leaveEvent(event);
    }

private:
    PasteQueueHUDView& m_view;
    PanelTooltip* m_tooltip;
    PanelTheme m_theme;
    QString m_symbol;
    QString m_label;
    bool m_actionEnabled = true;
    bool m_active = false;
    bool m_hovered = false;
    std::function<void()> m_action;
};

double PasteQueueHUDView::rowOpacity(PasteQueue::EntryState state)
{
    switch (state) {
    case State::loading:
    case State::ready: return 1.0;
    case State::unconfirmed: return 0.85;
    case State::failed:
    case State::posted:
    case State::pasted:
    case State::skipped: return 0.45;
    }
    return 1.0;
}

QString PasteQueueHUDView::progress(std::size_t count, std::optional<std::size_t> next)
{
    if (count == 0) return {};
    const std::size_t position = next ? *next + 1 : count;
    return QStringLiteral("%1 / %2").arg(position).arg(count);
}

QString PasteQueueHUDView::hintKey(bool paused, bool collecting)
{
    if (paused) return key("pausedHint");
    if (collecting) return key("collectHint");
    return key("hint");
}

PasteQueueHUDView::PasteQueueHUDView(PasteQueueHUDModel& model, const Localizer& texts,
                                     std::shared_ptr<MainQueue> mainQueue, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts), m_mainQueue(std::move(mainQueue))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_buttons.push_back(new PasteQueueHUDButton(*this, PanelTooltipPlacement::below));
    for (int i = 0; i < 5; ++i)
        m_buttons.push_back(new PasteQueueHUDButton(*this, PanelTooltipPlacement::above));
    connect(&m_model, &PasteQueueHUDModel::changed, this, [this] { modelChanged(); });
    setTheme(m_theme);
    modelChanged();
}

PasteQueueHUDView::~PasteQueueHUDView()
{
    m_lifetime.end();
}

void PasteQueueHUDView::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    for (PasteQueueHUDButton* button : m_buttons)
        button->setTheme(theme);
    update();
}

QAbstractButton* PasteQueueHUDView::button(Control control) const
{
    return m_buttons.at(static_cast<std::size_t>(control));
}

void PasteQueueHUDView::modelChanged()
{
    // The buttons call the model's actions as they are when pressed.
    auto call = [this](std::function<void()> PasteQueueHUDActions::*member) {
        return [this, member] {
            if (m_model.actions() && (*m_model.actions()).*member) ((*m_model.actions()).*member)();
        };
    };
    const bool paused = m_model.paused();
    m_buttons[0]->configure(QStringLiteral("xmark"), m_texts.text(key("end")), true, false,
                           call(&PasteQueueHUDActions::end));
    m_buttons[1]->configure(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"),
                           m_texts.text(paused ? key("resume") : key("pause")), true, false,
                           call(&PasteQueueHUDActions::togglePause));
    m_buttons[2]->configure(QStringLiteral("arrow.uturn.backward"), m_texts.text(key("back")),
                           m_model.canStepBack(), false, call(&PasteQueueHUDActions::stepBack));
    m_buttons[3]->configure(QStringLiteral("forward.end"), m_texts.text(key("skip")), m_model.canSkip(), false,
                           call(&PasteQueueHUDActions::skip));
    m_buttons[4]->configure(QStringLiteral("arrow.up.arrow.down"), m_texts.text(key("reverse")),
                           m_model.canReverse(), false, call(&PasteQueueHUDActions::reverse));
    m_buttons[5]->configure(m_model.keepsListWhenDone() ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                           m_texts.text(key("keepList")), true, m_model.keepsListWhenDone(),
                           call(&PasteQueueHUDActions::toggleKeepsList));
    if (m_hoveredRow && *m_hoveredRow >= m_model.ids().size()) m_hoveredRow.reset();
    // The due row is brought into view, unless a row is being dragged.
    const std::optional<std::size_t> next = m_model.next();
    if (next != m_lastNext) {
        m_lastNext = next;
        if (next && !m_reorder.isDragging()) scrollToRow(*next);
    }
    clampScroll();
    layoutControls();
    update();
}

double PasteQueueHUDView::footerTextWidth() const
{
    const double buttons = 5 * kButtonSide + 4 * kButtonSpacing;
    return std::max(1.0, width() - 2 * kPaddingX - buttons - 2 * kSpacing - 4);
}

QString PasteQueueHUDView::footerLine() const
{
    if (m_statusTip) return *m_statusTip;
    return m_texts.text(hintKey(m_model.paused(), m_model.collecting()));
}

double PasteQueueHUDView::footerHeight() const
{
    const QFont font = panelFont(11);
    const auto lines = wrapped(footerLine(), font, footerTextWidth(), kFooterMaxLines);
    const double text = std::max<std::size_t>(1, lines.size()) * QFontMetricsF(font).lineSpacing();
    return std::max(kButtonSide, std::ceil(text));
}

QRectF PasteQueueHUDView::listRect() const
{
    const double top = kPaddingY + kHeaderHeight + kSpacing;
    const double bottom = height() - kPaddingY - footerHeight() - kSpacing;
    return {kPaddingX, top, std::max(0.0, width() - 2 * kPaddingX), std::max(0.0, bottom - top)};
}

double PasteQueueHUDView::contentHeight() const
{
    return static_cast<double>(m_model.ids().size()) * kRowHeight;
}

void PasteQueueHUDView::clampScroll()
{
    const double most = std::max(0.0, contentHeight() - listRect().height());
    m_scrollOffset = std::clamp(m_scrollOffset, 0.0, most);
}

void PasteQueueHUDView::scrollToRow(std::size_t row)
{
    const QRectF list = listRect();
    m_scrollOffset = (static_cast<double>(row) + 0.5) * kRowHeight - list.height() / 2;
    clampScroll();
}

QRectF PasteQueueHUDView::rowRect(std::size_t row) const
{
    const QRectF list = listRect();
    const double y = list.top() + static_cast<double>(row) * kRowHeight - m_scrollOffset +
                     m_reorder.offset(static_cast<int>(row));
    return {list.left(), y, list.width(), kRowHeight};
}

QRectF PasteQueueHUDView::gripRect(std::size_t row) const
{
    const QRectF frame = rowRect(row);
    return {frame.right() - kGripWidth, frame.top(), kGripWidth, kRowHeight};
}

QRectF PasteQueueHUDView::warningRect(std::size_t row) const
{
    const QRectF grip = gripRect(row);
    return {grip.left() - 14, grip.top() + (kRowHeight - 14) / 2, 14, 14};
}

std::optional<std::size_t> PasteQueueHUDView::rowAt(const QPointF& point) const
{
    if (!listRect().contains(point)) return std::nullopt;
    for (std::size_t row = 0; row < m_model.ids().size(); ++row)
        if (rowRect(row).contains(point)) return row;
    return std::nullopt;
}

void PasteQueueHUDView::layoutControls()
{
    m_buttons[0]->move(int(width() - kPaddingX - kButtonSide), int(kPaddingY));
    const double footer = footerHeight();
    const double y = height() - kPaddingY - footer + (footer - kButtonSide) / 2;
    double x = width() - kPaddingX - 5 * kButtonSide - 4 * kButtonSpacing;
    for (std::size_t i = 1; i < m_buttons.size(); ++i) {
        m_buttons[i]->move(int(std::round(x)), int(std::round(y)));
        x += kButtonSide + kButtonSpacing;
    }
}

void PasteQueueHUDView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    clampScroll();
    layoutControls();
}

void PasteQueueHUDView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The window's surface.
    const QRectF surface = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_theme.stroke(), 1));
    painter.setBrush(faded(m_theme.background(), 0.97));
    painter.drawRoundedRect(surface, kCornerRadius, kCornerRadius);
    paintRows(painter);
    paintHeader(painter);
    paintFooter(painter);
}

void PasteQueueHUDView::paintHeader(QPainter& painter)
{
    const QRectF strip(kPaddingX, kPaddingY, width() - 2 * kPaddingX - kButtonSide - 8, kHeaderHeight);
    double x = strip.left();
    const QFont titleFont = panelFont(13, QFont::DemiBold);
    const QString title = m_texts.text(key("title"));
    painter.setFont(titleFont);
    painter.setPen(m_theme.fgPrimary());
    const double titleWidth = std::min(textWidth(titleFont, title), strip.width());
    painter.drawText(QRectF(x, strip.top(), titleWidth, strip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, titleWidth + 1));
    x += titleWidth + 6;
    const QString counts = progress(m_model.ids().size(), m_model.next());
    if (!counts.isEmpty()) {
        const QFont font = digitsFont(12, QFont::Medium);
        painter.setFont(font);
        painter.setPen(m_theme.fgSecondary());
        const double w = textWidth(font, counts);
        painter.drawText(QRectF(x, strip.top(), w + 1, strip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         counts);
        x += w + 6;
    }
    if (m_model.paused()) {
        const QFont font = panelFont(10, QFont::DemiBold);
        const QString text = m_texts.text(key("paused"));
        const QFontMetricsF metrics(font);
        const QRectF badge(x, strip.center().y() - (metrics.height() + 4) / 2, textWidth(font, text) + 12,
                           metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(orange(m_theme), 0.2));
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.setFont(font);
        painter.setPen(orange(m_theme));
        painter.drawText(badge, Qt::AlignCenter, text);
    }
}

void PasteQueueHUDView::paintRows(QPainter& painter)
{
    const QRectF list = listRect();
    if (m_model.ids().empty()) {
        const QFont font = panelFont(12);
        painter.setFont(font);
        painter.setPen(m_theme.fgSecondary());
        painter.drawText(list.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         m_texts.text(key("empty")));
        return;
    }
    painter.save();
    painter.setClipRect(list);
    const std::optional<VerticalReorder::Session>& session = m_reorder.session();
    for (std::size_t row = 0; row < m_model.ids().size(); ++row) {
        if (session && static_cast<int>(row) == session->startIndex) continue;
        if (!rowRect(row).intersects(list)) continue;
        paintRow(painter, row);
    }
    if (session) {
        // The dragged row floats above the others with a soft shadow.
        const std::size_t row = static_cast<std::size_t>(session->startIndex);
        const QRectF frame = rowRect(row);
        for (int step = 6; step > 0; step -= 2) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, int(255 * 0.18 / 3)));
            painter.drawRoundedRect(
                frame.translated(0, 2).adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0),
                kRowCornerRadius + step / 2.0, kRowCornerRadius + step / 2.0);
        }
        painter.setBrush(m_theme.background());
        painter.drawRoundedRect(frame, kRowCornerRadius, kRowCornerRadius);
        paintRow(painter, row);
    }
    painter.restore();
}

void PasteQueueHUDView::paintRow(QPainter& painter, std::size_t row)
{
    const QRectF frame = rowRect(row);
    const bool isNext = m_model.next() == row;
    const State state = row < m_model.states().size() ? m_model.states()[row] : State::loading;
    painter.save();
    painter.setOpacity(rowOpacity(state));
    painter.setPen(Qt::NoPen);
    if (isNext) {
        painter.setBrush(faded(m_theme.accent(), 0.14));
        painter.drawRoundedRect(frame, kRowCornerRadius, kRowCornerRadius);
    } else if (m_hoveredRow == row) {
        painter.setBrush(faded(m_theme.fgPrimary(), 0.06));
        painter.drawRoundedRect(frame, kRowCornerRadius, kRowCornerRadius);
    }
    // The number badge.
    const QString number = QString::number(row + 1);
    const QFont badgeFont = digitsFont(10, QFont::DemiBold);
    const double badgeWidth =
        std::max(kBadgeSide, textWidth(badgeFont, number) + (row + 1 >= 10 ? 2 * kBadgeWideInset : 0));
    const QRectF badge(frame.left() + kRowInset, frame.center().y() - kBadgeSide / 2, badgeWidth, kBadgeSide);
    painter.setBrush(isNext ? m_theme.accent() : faded(m_theme.fgPrimary(), 0.08));
    painter.drawRoundedRect(badge, kBadgeSide / 2, kBadgeSide / 2);
    painter.setFont(badgeFont);
    painter.setPen(isNext ? QColor(Qt::white) : m_theme.fgSecondary());
    painter.drawText(badge, Qt::AlignCenter, number);
    // The state icon, left of the grip.
    const QRectF grip = gripRect(row);
    double titleRight = grip.left() - 4;
    if (state == State::posted || state == State::pasted) {
        const QRectF icon(grip.left() - 12, frame.center().y() - 5, 10, 10);
        Symbols::paint(painter, icon, QStringLiteral("checkmark"), m_theme.fgSecondary());
        titleRight = icon.left() - 8;
    } else if (state == State::unconfirmed) {
        const QRectF icon = warningRect(row);
        Symbols::paint(painter, icon.adjusted(1, 1, -1, -1), QStringLiteral("exclamationmark.triangle.fill"),
                       orange(m_theme));
        titleRight = icon.left() - 8;
    }
    // The title.
    QFont titleFont = panelFont(12, isNext ? QFont::Medium : QFont::Normal);
    titleFont.setStrikeOut(state == State::failed || state == State::skipped);
    const double titleLeft = badge.right() + 8;
    const QRectF titleRect(titleLeft, frame.top(), std::max(0.0, titleRight - titleLeft), frame.height());
    const QString title = row < m_model.titles().size() ? m_model.titles()[row] : QString();
    painter.setFont(titleFont);
    painter.setPen(m_theme.fgPrimary());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));
    // The grip, while the pointer is on the row or the row is dragged.
    if (m_hoveredRow == row || m_reorder.isDragging(static_cast<int>(row))) {
        const QRectF glyph(grip.center().x() - 6, grip.center().y() - 6, 12, 12);
        Symbols::paint(painter, glyph, QStringLiteral("line.3.horizontal"), m_theme.fgSecondary());
    }
    painter.restore();
}

void PasteQueueHUDView::paintFooter(QPainter& painter)
{
    const QFont font = panelFont(11);
    const double footer = footerHeight();
    const double top = height() - kPaddingY - footer;
    const auto lines = wrapped(footerLine(), font, footerTextWidth(), kFooterMaxLines);
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    double y = top + (footer - static_cast<double>(lines.size()) * lineHeight) / 2;
    painter.setFont(font);
    painter.setPen(m_theme.fgSecondary());
    for (const QString& line : lines) {
        painter.drawText(QRectF(kPaddingX, y, footerTextWidth(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void PasteQueueHUDView::setStatusTip(const std::optional<QString>& tip)
{
    if (tip == m_statusTip) return;
    m_statusTip = tip;
    layoutControls();
    update();
}

void PasteQueueHUDView::updateHover(const QPointF& point)
{
    const std::optional<std::size_t> row = m_reorder.isDragging() ? m_hoveredRow : rowAt(point);
    if (row != m_hoveredRow) {
        m_hoveredRow = row;
        update();
    }
    std::optional<QString> tip;
    if (row && !m_reorder.isDragging()) {
        const State state = *row < m_model.states().size() ? m_model.states()[*row] : State::loading;
        if (gripRect(*row).contains(point))
            tip = m_texts.text(key("dragToReorder"));
        else if (state == State::unconfirmed && warningRect(*row).contains(point))
            tip = m_texts.text(key("unconfirmed"));
    } else if (m_reorder.isDragging()) {
        tip = m_statusTip;
    }
    setStatusTip(tip);
}

void PasteQueueHUDView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF point = event->position();
    if (const std::optional<std::size_t> row = rowAt(point))
        m_press = Press{*row, gripRect(*row).contains(point), point};
    else
        m_press.reset();
}

void PasteQueueHUDView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (m_press && m_press->onGrip && (event->buttons() & Qt::LeftButton)) {
        const double dy = point.y() - m_press->at.y();
        if (!m_reorder.isDragging() && std::hypot(point.x() - m_press->at.x(), dy) >= kDragDistance) {
            m_reorder.heights.clear();
            for (std::size_t row = 0; row < m_model.ids().size(); ++row)
                m_reorder.heights[static_cast<int>(row)] = kRowHeight;
            m_reorder.begin(static_cast<int>(m_press->row));
        }
        if (m_reorder.isDragging()) {
            m_reorder.update(dy, static_cast<int>(m_model.ids().size()));
            update();
        }
        return;
    }
    updateHover(point);
}

void PasteQueueHUDView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_press) return;
    const Press press = *m_press;
    m_press.reset();
    if (m_reorder.isDragging()) {
        m_reorder.end([this](int from, int to) {
            if (m_model.actions() && m_model.actions()->move)
                m_model.actions()->move(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
        });
        update();
        updateHover(event->position());
        return;
    }
    if (press.onGrip) return;
    const std::optional<std::size_t> row = rowAt(event->position());
    if (row != press.row || gripRect(*row).contains(event->position())) return;
    const State state = *row < m_model.states().size() ? m_model.states()[*row] : State::loading;
    if (state == State::failed) return;
    if (m_model.actions() && m_model.actions()->pasteRow) m_model.actions()->pasteRow(*row);
}

void PasteQueueHUDView::leaveEvent(QEvent* event)
{
    if (!m_reorder.isDragging()) {
        m_hoveredRow.reset();
        setStatusTip(std::nullopt);
        update();
    }
    QWidget::leaveEvent(event);
}

void PasteQueueHUDView::wheelEvent(QWheelEvent* event)
{
    m_scrollOffset -= event->angleDelta().y() / 120.0 * kRowHeight;
    clampScroll();
    updateHover(event->position());
    update();
}

void PasteQueueHUDView::hover(const QString& label, bool inside)
{
    auto syncTips = [this] {
        for (PasteQueueHUDButton* button : m_buttons)
            button->showTip(m_tipControl == button->label());
    };
    if (inside) {
        m_hoveredControl = label;
        m_mainQueue->after(kTooltipDelay, m_lifetime, [this, label, syncTips] {
            if (m_hoveredControl != label) return;
            m_tipControl = label;
            syncTips();
        });
        return;
    }
    if (m_hoveredControl != label) return;
    m_hoveredControl.reset();
    m_tipControl.reset();
    syncTips();
}

} // namespace tulvo
