#include "screenshotoverlay/RecordArmingBar.h"

#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace tulvo {

namespace {

// The container's shadow: black at 16 %, blurred 7 points, 2 points down.
constexpr double kShadowOpacity = 0.16;
constexpr double kShadowBlur = 7;
constexpr double kShadowOffset = 2;

// Runs `changed` each time the watched bar asks for a new layout (it shows or hides controls, as
// for another format), before the bar lays itself out.
class LayoutRequestWatcher final : public QObject {
public:
    LayoutRequestWatcher(std::function<void()> changed, QObject* parent)
        : QObject(parent), m_changed(std::move(changed))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

} // namespace

RecordArmingBar::RecordArmingBar(QWidget& view, const QRectF& region, const MakeBar& makeBar)
    : m_view(view), m_region(region)
{
    auto* container = new QWidget(&m_view);
    container->setObjectName(QStringLiteral("floatingToolbar"));
    auto* shadow = new QGraphicsDropShadowEffect(container);
    shadow->setColor(QColor(0, 0, 0, qRound(kShadowOpacity * 255)));
    shadow->setBlurRadius(kShadowBlur * 2);
    shadow->setOffset(0, kShadowOffset);
    container->setGraphicsEffect(shadow);

    auto* backdrop = new QFrame(container);
    backdrop->setObjectName(QStringLiteral("floatingToolbarBackdrop"));
    backdrop->setStyleSheet(QStringLiteral("#floatingToolbarBackdrop { background: palette(window); "
                                           "border: 1px solid rgba(0, 0, 0, 46); border-radius: 10px; }"));
    auto* outer = new QHBoxLayout(container);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop);
    auto* inner = new QHBoxLayout(backdrop);
    inner->setContentsMargins(kInsetX, kInsetY, kInsetX, kInsetY);
    if (QWidget* bar = makeBar(backdrop)) {
        bar->setParent(backdrop);
        inner->addWidget(bar);
        bar->show();
        m_bar = bar;
        // The container is placed for the bar's size: it follows the bar when that changes.
        bar->installEventFilter(new LayoutRequestWatcher([this] { layout(); }, container));
    }
    m_container = container;
    container->show();
    container->raise();
    layout();
}

RecordArmingBar::~RecordArmingBar()
{
    delete m_container.data();
}

std::optional<QRectF> RecordArmingBar::shownFrame() const
{
    if (!m_container || m_container->isHidden()) return std::nullopt;
    return QRectF(m_container->geometry());
}

void RecordArmingBar::layout()
{
    if (!m_container) return;
    if (m_bar && m_bar->layout()) m_bar->layout()->activate();
    const QSize content = m_bar ? m_bar->sizeHint().expandedTo(m_bar->minimumSize()) : QSize();
    const QSize hint = QSize(std::max(content.width() + 2 * kInsetX, kMinimumWidth),
                             std::max(content.height() + 2 * kInsetY, kMinimumHeight));
    const auto placed =
        FloatingToolbarPlacement::place(QSizeF(hint), QSizeF(m_view.size()), m_region, m_manualAnchor);
    m_container->setGeometry(placed.frame.toRect());
}

void RecordArmingBar::drag(QSizeF translation, bool isFirst)
{
    if (!m_container) return;
    m_manualAnchor = m_drag.moved(translation, isFirst, QRectF(m_container->geometry()));
    layout();
}

void RecordArmingBar::endDrag()
{
    m_drag.end();
}

} // namespace tulvo
