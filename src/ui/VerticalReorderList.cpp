#include "ui/VerticalReorderList.h"

#include <QChildEvent>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo {

namespace {

// A spring is followed until it is within this share of its way from the end.
constexpr double kSettledWithin = 0.001;

// The spring curve in the form an easing curve takes: a plain function of the progress.
qreal springEasing(qreal progress)
{
    return VerticalReorderList::springProgress(progress);
}

} // namespace

double VerticalReorderList::springProgress(double progress)
{
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    // A damped spring whose response is its undamped period, run for the time it takes to settle:
    // over that time its envelope decays by `decay` and it turns `turn` radians.
    const double decay = -std::log(kSettledWithin);
    const double turn = decay * std::sqrt(1 - kSpringDamping * kSpringDamping) / kSpringDamping;
    return 1 - std::exp(-decay * progress) *
                   (std::cos(turn * progress) + decay / turn * std::sin(turn * progress));
}

int VerticalReorderList::springDuration(double response)
{
    const double angularFrequency = 2 * std::numbers::pi / response;
    const double seconds = -std::log(kSettledWithin) / (kSpringDamping * angularFrequency);
    return static_cast<int>(std::lround(seconds * 1000));
}

VerticalReorderList::VerticalReorderList(QWidget* parent) : QWidget(parent)
{
    m_shadowAnimation = new QVariantAnimation(this);
    QEasingCurve curve;
    curve.setCustomType(springEasing);
    m_shadowAnimation->setEasingCurve(curve);
    connect(m_shadowAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!m_shadow) return;
        QColor color(Qt::black);
        color.setAlphaF(std::clamp(value.toDouble(), 0.0, 1.0));
        m_shadow->setColor(color);
    });
    connect(m_shadowAnimation, &QVariantAnimation::finished, this, [this] {
        // A dropped row loses its shadow altogether, so it draws as cheaply as the others.
        if (m_reorder.isDragging() || !m_liftedRow) return;
        m_liftedRow->setGraphicsEffect(nullptr);
        m_liftedRow = nullptr;
    });
}

VerticalReorderList::~VerticalReorderList() = default;

void VerticalReorderList::addRow(QWidget* row, QWidget* grip)
{
    if (!row) return;
    row->setParent(this);
    Row entry;
    entry.widget = row;
    entry.grip = grip ? grip : row;
    entry.grip->installEventFilter(this);
    m_rows.push_back(entry);
    measure();
    placeRows(0);
    row->show();
    updateGeometry();
}

QWidget* VerticalReorderList::takeRow(int index)
{
    if (index < 0 || index >= count()) return nullptr;
    if (m_reorder.isDragging()) endDrag(false);
    m_pressedRow = -1;
    Row taken = m_rows[static_cast<std::size_t>(index)];
    m_rows.erase(m_rows.begin() + index);
    delete taken.slide;
    if (taken.grip) taken.grip->removeEventFilter(this);
    if (taken.widget) {
        if (taken.widget == m_liftedRow) {
            taken.widget->setGraphicsEffect(nullptr);
            m_liftedRow = nullptr;
        }
        taken.widget->hide();
        taken.widget->setParent(nullptr);
    }
    measure();
    placeRows(0);
    updateGeometry();
    return taken.widget;
}

QWidget* VerticalReorderList::row(int index) const
{
    if (index < 0 || index >= count()) return nullptr;
    return m_rows[static_cast<std::size_t>(index)].widget;
}

QSize VerticalReorderList::sizeHint() const
{
    int width = 0;
    double height = 0;
    for (const Row& row : m_rows) {
        if (!row.widget) continue;
        width = std::max(width, row.widget->sizeHint().width());
        height += measuredHeight(row.widget);
    }
    return {width, static_cast<int>(std::ceil(height))};
}

QSize VerticalReorderList::minimumSizeHint() const
{
    // As narrow as the widest row allows: rows are laid out at the list's width, so a row's own
    // minimum only holds when the list passes it on to its layout.
    int width = 0;
    for (const Row& row : m_rows) {
        if (!row.widget || row.widget->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) continue;
        width = std::max({width, row.widget->minimumWidth(), row.widget->minimumSizeHint().width()});
    }
    return {width, sizeHint().height()};
}

int VerticalReorderList::rowOfGrip(const QObject* grip) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].grip == grip) return static_cast<int>(i);
    return -1;
}

double VerticalReorderList::measuredHeight(const QWidget* row) const
{
    const int hinted = row->hasHeightForWidth() ? row->heightForWidth(width()) : row->sizeHint().height();
    return std::clamp(hinted, row->minimumHeight(), row->maximumHeight());
}

void VerticalReorderList::measure()
{
    VerticalReorder::Heights heights;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].widget) heights[static_cast<int>(i)] = measuredHeight(m_rows[i].widget);
    m_reorder.heights = std::move(heights);
}

void VerticalReorderList::placeRows(double response)
{
    double home = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const int index = static_cast<int>(i);
        const auto height = m_reorder.heights.find(index);
        const double rowHeight = height == m_reorder.heights.end() ? 0 : height->second;
        const double target = home + m_reorder.offset(index);
        home += rowHeight;
        if (!row.widget) continue;
        row.widget->resize(width(), static_cast<int>(std::lround(rowHeight)));

        const bool animating = row.slide && row.slide->state() == QAbstractAnimation::Running;
        // The dragged row tracks the pointer directly.
        if (m_reorder.isDragging(index) || response <= 0 || !isVisible()) {
            if (row.slide) row.slide->stop();
            row.targetY = target;
            setShownY(row, target);
            continue;
        }
        if (target == row.targetY && (animating || row.shownY == target)) continue;
        row.targetY = target;
        if (!row.slide) {
            row.slide = new QVariantAnimation(this);
            QEasingCurve curve;
            curve.setCustomType(springEasing);
            row.slide->setEasingCurve(curve);
            QWidget* widget = row.widget;
            connect(row.slide, &QVariantAnimation::valueChanged, this, [this, widget](const QVariant& value) {
                for (Row& each : m_rows)
                    if (each.widget == widget) setShownY(each, value.toDouble());
            });
        }
        row.slide->stop();
        row.slide->setStartValue(row.shownY);
        row.slide->setEndValue(target);
        row.slide->setDuration(springDuration(response));
        row.slide->start();
    }
}

void VerticalReorderList::setShownY(Row& row, double y)
{
    row.shownY = y;
    if (row.widget) row.widget->move(0, static_cast<int>(std::lround(y)));
}

void VerticalReorderList::lift(int index)
{
    QWidget* widget = row(index);
    if (!widget) return;
    if (m_liftedRow && m_liftedRow != widget) m_liftedRow->setGraphicsEffect(nullptr);
    m_liftedRow = widget;
    widget->raise();
    if (!m_shadow || widget->graphicsEffect() != m_shadow) {
        auto* shadow = new QGraphicsDropShadowEffect;
        // Qt's blur radius spans the whole fall-off, about twice the radius the look is given in.
        shadow->setBlurRadius(2 * kShadowRadius);
        shadow->setOffset(0, kShadowOffsetY);
        shadow->setColor(Qt::transparent);
        widget->setGraphicsEffect(shadow);
        m_shadow = shadow;
    }
    m_shadowAnimation->stop();
    m_shadowAnimation->setStartValue(static_cast<double>(m_shadow->color().alphaF()));
    m_shadowAnimation->setEndValue(kShadowOpacity);
    m_shadowAnimation->setDuration(springDuration(kLiftResponse));
    m_shadowAnimation->start();
}

void VerticalReorderList::drop()
{
    if (!m_shadow) return;
    m_shadowAnimation->stop();
    m_shadowAnimation->setStartValue(static_cast<double>(m_shadow->color().alphaF()));
    m_shadowAnimation->setEndValue(0.0);
    m_shadowAnimation->setDuration(springDuration(kLiftResponse));
    m_shadowAnimation->start();
}

void VerticalReorderList::endDrag(bool commit)
{
    int from = -1;
    int to = -1;
    m_reorder.end([&](int start, int target) {
        from = start;
        to = target;
    });
    const bool moved = commit && from >= 0 && from < count() && to >= 0 && to < count();
    if (moved) {
        Row row = m_rows[static_cast<std::size_t>(from)];
        m_rows.erase(m_rows.begin() + from);
        m_rows.insert(m_rows.begin() + to, row);
    }
    measure();
    drop();
    // The moved row slides from where the pointer left it into its new place, the others back to
    // theirs, on one spring.
    placeRows(kSettleResponse);
    if (moved && onCommit) onCommit(from, to);
}

bool VerticalReorderList::eventFilter(QObject* watched, QEvent* event)
{
    const int index = rowOfGrip(watched);
    if (index < 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        m_pressedRow = index;
        m_pressPosition = mouse->globalPosition();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressedRow < 0 || !(mouse->buttons() & Qt::LeftButton)) return false;
        const QPointF moved = mouse->globalPosition() - m_pressPosition;
        if (!m_reorder.isDragging()) {
            if (std::hypot(moved.x(), moved.y()) < kMinimumDragDistance) return true;
            m_reorder.begin(m_pressedRow);
            lift(m_pressedRow);
        }
        m_reorder.update(moved.y(), count());
        placeRows(kStepAsideResponse);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || m_pressedRow < 0) return false;
        m_pressedRow = -1;
        if (m_reorder.isDragging()) endDrag(true);
        return true;
    }
    default: return QWidget::eventFilter(watched, event);
    }
}

bool VerticalReorderList::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A row's size changed.
        measure();
        placeRows(m_reorder.isDragging() ? kStepAsideResponse : 0);
        updateGeometry();
        break;
    case QEvent::ChildRemoved: {
        // A row deleted by its owner leaves the list.
        const auto gone =
            std::remove_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return !row.widget; });
        if (gone != m_rows.end()) {
            for (auto it = gone; it != m_rows.end(); ++it)
                delete it->slide;
            m_rows.erase(gone, m_rows.end());
            if (m_reorder.isDragging()) endDrag(false);
            m_pressedRow = -1;
            measure();
            placeRows(0);
            updateGeometry();
        }
        break;
    }
    default: break;
    }
    return QWidget::event(event);
}

void VerticalReorderList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    measure();
    placeRows(0);
}

} // namespace tulvo
