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
        : QAbstractButton(&view), view_(view), tooltip_(new PanelTooltip(this))
    {
        setFixedSize(int(PasteQueueHUDView::kButtonSide), int(PasteQueueHUDView::kButtonSide));
        setFocusPolicy(Qt::NoFocus);
        tooltip_->setPlacement(placement);
        tooltip_->setAnchor(PanelTooltipAnchor::trailing);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (actionEnabled_ && action_) action_();
        });
    }

    void configure(const QString& symbol, const QString& label, bool enabled, bool active,
                   std::function<void()> action)
    {
        const bool relabelled = label != label_;
        if (relabelled && hovered_) view_.hover(label_, false);
        symbol_ = symbol;
        label_ = label;
        actionEnabled_ = enabled;
        active_ = active;
        action_ = std::move(action);
        setAccessibleName(label);
        setProperty("symbol", symbol);
        setProperty("active", active);
        setProperty("actionEnabled", enabled);
        tooltip_->setText(label);
        if (relabelled && hovered_) view_.hover(label_, true);
        update();
    }

    void setTheme(const PanelTheme& theme)
    {
        theme_ = theme;
        tooltip_->setTheme(theme);
        update();
    }
    void showTip(bool on) { tooltip_->setTrigger(on); }
    PanelTooltip* tooltip() const { return tooltip_; }
    const QString& label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool highlighted = actionEnabled_ && hovered_;
        painter.setOpacity(actionEnabled_ ? 1.0 : 0.35);
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double scale = highlighted ? 1.08 : 1.0;
        painter.translate(frame.center());
        painter.scale(scale, scale);
        painter.translate(-frame.center());
        const QColor fill = active_ ? faded(theme_.accent(), highlighted ? 0.8 : 1.0)
                                    : faded(theme_.fgPrimary(), highlighted ? 0.22 : 0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(frame);
        const double glyph = 11;
        Symbols::paint(painter,
                       QRectF(frame.center().x() - glyph / 2, frame.center().y() - glyph / 2, glyph, glyph),
                       symbol_, active_ ? QColor(Qt::white) : theme_.fgPrimary());
    }
    void enterEvent(QEnterEvent* event) override
    {
        hovered_ = true;
        update();
        view_.hover(label_, true);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        hovered_ = false;
        update();
        view_.hover(label_, false);
        QAbstractButton::leaveEvent(event);
    }

private:
    PasteQueueHUDView& view_;
    PanelTooltip* tooltip_;
    PanelTheme theme_;
    QString symbol_;
    QString label_;
    bool actionEnabled_ = true;
    bool active_ = false;
    bool hovered_ = false;
    std::function<void()> action_;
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
    : QWidget(parent), model_(model), texts_(texts), mainQueue_(std::move(mainQueue))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    buttons_.push_back(new PasteQueueHUDButton(*this, PanelTooltipPlacement::below));
    for (int i = 0; i < 5; ++i)
        buttons_.push_back(new PasteQueueHUDButton(*this, PanelTooltipPlacement::above));
    connect(&model_, &PasteQueueHUDModel::changed, this, [this] { modelChanged(); });
    setTheme(theme_);
    modelChanged();
}

PasteQueueHUDView::~PasteQueueHUDView()
{
    lifetime_.end();
}

void PasteQueueHUDView::setTheme(const PanelTheme& theme)
{
    theme_ = theme;
    for (PasteQueueHUDButton* button : buttons_)
        button->setTheme(theme);
    update();
}

QAbstractButton* PasteQueueHUDView::button(Control control) const
{
    return buttons_.at(static_cast<std::size_t>(control));
}

void PasteQueueHUDView::modelChanged()
{
    // The buttons call the model's actions as they are when pressed.
    auto call = [this](std::function<void()> PasteQueueHUDActions::*member) {
        return [this, member] {
            if (model_.actions() && (*model_.actions()).*member) ((*model_.actions()).*member)();
        };
    };
    const bool paused = model_.paused();
    buttons_[0]->configure(QStringLiteral("xmark"), texts_.text(key("end")), true, false,
                           call(&PasteQueueHUDActions::end));
    buttons_[1]->configure(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"),
                           texts_.text(paused ? key("resume") : key("pause")), true, false,
                           call(&PasteQueueHUDActions::togglePause));
    buttons_[2]->configure(QStringLiteral("arrow.uturn.backward"), texts_.text(key("back")),
                           model_.canStepBack(), false, call(&PasteQueueHUDActions::stepBack));
    buttons_[3]->configure(QStringLiteral("forward.end"), texts_.text(key("skip")), model_.canSkip(), false,
                           call(&PasteQueueHUDActions::skip));
    buttons_[4]->configure(QStringLiteral("arrow.up.arrow.down"), texts_.text(key("reverse")),
                           model_.canReverse(), false, call(&PasteQueueHUDActions::reverse));
    buttons_[5]->configure(model_.keepsListWhenDone() ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                           texts_.text(key("keepList")), true, model_.keepsListWhenDone(),
                           call(&PasteQueueHUDActions::toggleKeepsList));
    if (hoveredRow_ && *hoveredRow_ >= model_.ids().size()) hoveredRow_.reset();
    // The due row is brought into view, unless a row is being dragged.
    const std::optional<std::size_t> next = model_.next();
    if (next != lastNext_) {
        lastNext_ = next;
        if (next && !reorder_.isDragging()) scrollToRow(*next);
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
    if (statusTip_) return *statusTip_;
    return texts_.text(hintKey(model_.paused(), model_.collecting()));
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
    return static_cast<double>(model_.ids().size()) * kRowHeight;
}

void PasteQueueHUDView::clampScroll()
{
    const double most = std::max(0.0, contentHeight() - listRect().height());
    scrollOffset_ = std::clamp(scrollOffset_, 0.0, most);
}

void PasteQueueHUDView::scrollToRow(std::size_t row)
{
    const QRectF list = listRect();
    scrollOffset_ = (static_cast<double>(row) + 0.5) * kRowHeight - list.height() / 2;
    clampScroll();
}

QRectF PasteQueueHUDView::rowRect(std::size_t row) const
{
    const QRectF list = listRect();
    const double y = list.top() + static_cast<double>(row) * kRowHeight - scrollOffset_ +
                     reorder_.offset(static_cast<int>(row));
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
    for (std::size_t row = 0; row < model_.ids().size(); ++row)
        if (rowRect(row).contains(point)) return row;
    return std::nullopt;
}

void PasteQueueHUDView::layoutControls()
{
    buttons_[0]->move(int(width() - kPaddingX - kButtonSide), int(kPaddingY));
    const double footer = footerHeight();
    const double y = height() - kPaddingY - footer + (footer - kButtonSide) / 2;
    double x = width() - kPaddingX - 5 * kButtonSide - 4 * kButtonSpacing;
    for (std::size_t i = 1; i < buttons_.size(); ++i) {
        buttons_[i]->move(int(std::round(x)), int(std::round(y)));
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
    painter.setPen(QPen(theme_.stroke(), 1));
    painter.setBrush(faded(theme_.background(), 0.97));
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
    const QString title = texts_.text(key("title"));
    painter.setFont(titleFont);
    painter.setPen(theme_.fgPrimary());
    const double titleWidth = std::min(textWidth(titleFont, title), strip.width());
    painter.drawText(QRectF(x, strip.top(), titleWidth, strip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, titleWidth + 1));
    x += titleWidth + 6;
    const QString counts = progress(model_.ids().size(), model_.next());
    if (!counts.isEmpty()) {
        const QFont font = digitsFont(12, QFont::Medium);
        painter.setFont(font);
        painter.setPen(theme_.fgSecondary());
        const double w = textWidth(font, counts);
        painter.drawText(QRectF(x, strip.top(), w + 1, strip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         counts);
        x += w + 6;
    }
    if (model_.paused()) {
        const QFont font = panelFont(10, QFont::DemiBold);
        const QString text = texts_.text(key("paused"));
        const QFontMetricsF metrics(font);
        const QRectF badge(x, strip.center().y() - (metrics.height() + 4) / 2, textWidth(font, text) + 12,
                           metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(orange(theme_), 0.2));
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.setFont(font);
        painter.setPen(orange(theme_));
        painter.drawText(badge, Qt::AlignCenter, text);
    }
}

void PasteQueueHUDView::paintRows(QPainter& painter)
{
    const QRectF list = listRect();
    if (model_.ids().empty()) {
        const QFont font = panelFont(12);
        painter.setFont(font);
        painter.setPen(theme_.fgSecondary());
        painter.drawText(list.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         texts_.text(key("empty")));
        return;
    }
    painter.save();
    painter.setClipRect(list);
    const std::optional<VerticalReorder::Session>& session = reorder_.session();
    for (std::size_t row = 0; row < model_.ids().size(); ++row) {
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
        painter.setBrush(theme_.background());
        painter.drawRoundedRect(frame, kRowCornerRadius, kRowCornerRadius);
        paintRow(painter, row);
    }
    painter.restore();
}

void PasteQueueHUDView::paintRow(QPainter& painter, std::size_t row)
{
    const QRectF frame = rowRect(row);
    const bool isNext = model_.next() == row;
    const State state = row < model_.states().size() ? model_.states()[row] : State::loading;
    painter.save();
    painter.setOpacity(rowOpacity(state));
    painter.setPen(Qt::NoPen);
    if (isNext) {
        painter.setBrush(faded(theme_.accent(), 0.14));
        painter.drawRoundedRect(frame, kRowCornerRadius, kRowCornerRadius);
    } else if (hoveredRow_ == row) {
        painter.setBrush(faded(theme_.fgPrimary(), 0.06));
        painter.drawRoundedRect(frame, kRowCornerRadius, kRowCornerRadius);
    }
    // The number badge.
    const QString number = QString::number(row + 1);
    const QFont badgeFont = digitsFont(10, QFont::DemiBold);
    const double badgeWidth =
        std::max(kBadgeSide, textWidth(badgeFont, number) + (row + 1 >= 10 ? 2 * kBadgeWideInset : 0));
    const QRectF badge(frame.left() + kRowInset, frame.center().y() - kBadgeSide / 2, badgeWidth, kBadgeSide);
    painter.setBrush(isNext ? theme_.accent() : faded(theme_.fgPrimary(), 0.08));
    painter.drawRoundedRect(badge, kBadgeSide / 2, kBadgeSide / 2);
    painter.setFont(badgeFont);
    painter.setPen(isNext ? QColor(Qt::white) : theme_.fgSecondary());
    painter.drawText(badge, Qt::AlignCenter, number);
    // The state icon, left of the grip.
    const QRectF grip = gripRect(row);
    double titleRight = grip.left() - 4;
    if (state == State::posted || state == State::pasted) {
        const QRectF icon(grip.left() - 12, frame.center().y() - 5, 10, 10);
        Symbols::paint(painter, icon, QStringLiteral("checkmark"), theme_.fgSecondary());
        titleRight = icon.left() - 8;
    } else if (state == State::unconfirmed) {
        const QRectF icon = warningRect(row);
        Symbols::paint(painter, icon.adjusted(1, 1, -1, -1), QStringLiteral("exclamationmark.triangle.fill"),
                       orange(theme_));
        titleRight = icon.left() - 8;
    }
    // The title.
    QFont titleFont = panelFont(12, isNext ? QFont::Medium : QFont::Normal);
    titleFont.setStrikeOut(state == State::failed || state == State::skipped);
    const double titleLeft = badge.right() + 8;
    const QRectF titleRect(titleLeft, frame.top(), std::max(0.0, titleRight - titleLeft), frame.height());
    const QString title = row < model_.titles().size() ? model_.titles()[row] : QString();
    painter.setFont(titleFont);
    painter.setPen(theme_.fgPrimary());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));
    // The grip, while the pointer is on the row or the row is dragged.
    if (hoveredRow_ == row || reorder_.isDragging(static_cast<int>(row))) {
        const QRectF glyph(grip.center().x() - 6, grip.center().y() - 6, 12, 12);
        Symbols::paint(painter, glyph, QStringLiteral("line.3.horizontal"), theme_.fgSecondary());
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
    painter.setPen(theme_.fgSecondary());
    for (const QString& line : lines) {
        painter.drawText(QRectF(kPaddingX, y, footerTextWidth(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void PasteQueueHUDView::setStatusTip(const std::optional<QString>& tip)
{
    if (tip == statusTip_) return;
    statusTip_ = tip;
    layoutControls();
    update();
}

void PasteQueueHUDView::updateHover(const QPointF& point)
{
    const std::optional<std::size_t> row = reorder_.isDragging() ? hoveredRow_ : rowAt(point);
    if (row != hoveredRow_) {
        hoveredRow_ = row;
        update();
    }
    std::optional<QString> tip;
    if (row && !reorder_.isDragging()) {
        const State state = *row < model_.states().size() ? model_.states()[*row] : State::loading;
        if (gripRect(*row).contains(point))
            tip = texts_.text(key("dragToReorder"));
        else if (state == State::unconfirmed && warningRect(*row).contains(point))
            tip = texts_.text(key("unconfirmed"));
    } else if (reorder_.isDragging()) {
        tip = statusTip_;
    }
    setStatusTip(tip);
}

void PasteQueueHUDView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF point = event->position();
    if (const std::optional<std::size_t> row = rowAt(point))
        press_ = Press{*row, gripRect(*row).contains(point), point};
    else
        press_.reset();
}

void PasteQueueHUDView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (press_ && press_->onGrip && (event->buttons() & Qt::LeftButton)) {
        const double dy = point.y() - press_->at.y();
        if (!reorder_.isDragging() && std::hypot(point.x() - press_->at.x(), dy) >= kDragDistance) {
            reorder_.heights.clear();
            for (std::size_t row = 0; row < model_.ids().size(); ++row)
                reorder_.heights[static_cast<int>(row)] = kRowHeight;
            reorder_.begin(static_cast<int>(press_->row));
        }
        if (reorder_.isDragging()) {
            reorder_.update(dy, static_cast<int>(model_.ids().size()));
            update();
        }
        return;
    }
    updateHover(point);
}

void PasteQueueHUDView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !press_) return;
    const Press press = *press_;
    press_.reset();
    if (reorder_.isDragging()) {
        reorder_.end([this](int from, int to) {
            if (model_.actions() && model_.actions()->move)
                model_.actions()->move(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
        });
        update();
        updateHover(event->position());
        return;
    }
    if (press.onGrip) return;
    const std::optional<std::size_t> row = rowAt(event->position());
    if (row != press.row || gripRect(*row).contains(event->position())) return;
    const State state = *row < model_.states().size() ? model_.states()[*row] : State::loading;
    if (state == State::failed) return;
    if (model_.actions() && model_.actions()->pasteRow) model_.actions()->pasteRow(*row);
}

void PasteQueueHUDView::leaveEvent(QEvent* event)
{
    if (!reorder_.isDragging()) {
        hoveredRow_.reset();
        setStatusTip(std::nullopt);
        update();
    }
    QWidget::leaveEvent(event);
}

void PasteQueueHUDView::wheelEvent(QWheelEvent* event)
{
    scrollOffset_ -= event->angleDelta().y() / 120.0 * kRowHeight;
    clampScroll();
    updateHover(event->position());
    update();
}

void PasteQueueHUDView::hover(const QString& label, bool inside)
{
    auto syncTips = [this] {
        for (PasteQueueHUDButton* button : buttons_)
            button->showTip(tipControl_ == button->label());
    };
    if (inside) {
        hoveredControl_ = label;
        mainQueue_->after(kTooltipDelay, lifetime_, [this, label, syncTips] {
            if (hoveredControl_ != label) return;
            tipControl_ = label;
            syncTips();
        });
        return;
    }
    if (hoveredControl_ != label) return;
    hoveredControl_.reset();
    tipControl_.reset();
    syncTips();
}

} // namespace tulvo
