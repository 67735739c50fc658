#include "pastequeueui/PasteQueueHUD.h"

#include "localization/Localizer.h"
#include "pastequeueui/PasteQueueHUDView.h"
#include "settings/DesktopAppearance.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tulvo {

namespace {

// How close to the window's edge a press resizes it rather than acting on the content.
constexpr int kResizeMargin = 5;
// The top strip of the window drags it.
constexpr int kDragStripHeight = 32;

Qt::Edges edgesAt(const QPoint& point, const QSize& size)
{
    Qt::Edges edges;
    if (point.x() < kResizeMargin) edges |= Qt::LeftEdge;
    if (point.x() >= size.width() - kResizeMargin) edges |= Qt::RightEdge;
    if (point.y() < kResizeMargin) edges |= Qt::TopEdge;
    if (point.y() >= size.height() - kResizeMargin) edges |= Qt::BottomEdge;
    return edges;
}

} // namespace

// The top-level window: frameless, above other windows, never focused or activated. Its edges
// resize it and its top strip moves it, both through the window manager.
class PasteQueueHUD::Window final : public QWidget {
public:
    Window(PasteQueueHUD& hud, const Localizer& texts)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
          m_hud(hud)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("pasteQueueHUD"));
        setWindowTitle(texts.text(QStringLiteral("pasteQueue.hud.title")));
        setMinimumSize(kMinimumWidth, kMinimumHeight);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new PasteQueueHUDView(hud.m_model, texts, hud.m_mainQueue, this);
        m_view->setTheme(
            PanelTheme(hud.m_appearance && hud.m_appearance->systemIsDark(), AccentColor::graphite));
        layout->addWidget(m_view);
        m_view->installEventFilter(this);
    }

    PasteQueueHUDView* view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_hud.windowResized(size());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            const QPoint point = press->position().toPoint();
            if (press->button() == Qt::LeftButton && windowHandle()) {
                if (const Qt::Edges edges = edgesAt(point, size())) {
                    windowHandle()->startSystemResize(edges);
                    return true;
                }
                if (point.y() < kDragStripHeight) {
                    windowHandle()->startSystemMove();
                    return true;
                }
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    PasteQueueHUD& m_hud;
    PasteQueueHUDView* m_view = nullptr;
};

PasteQueueHUD::PasteQueueHUD(const Localizer& texts, std::shared_ptr<MainQueue> mainQueue,
                             const DesktopAppearance* appearance, AllDesktopsShowing* desktops)
    : m_texts(texts), m_mainQueue(std::move(mainQueue)), m_appearance(appearance), m_desktops(desktops)
{
}

PasteQueueHUD::~PasteQueueHUD()
{
    if (m_window) m_lastOrigin = m_window->pos();
    m_window.reset();
    for (const QPointer<QWidget>& closed : m_closing)
        delete closed.data();
}

QWidget* PasteQueueHUD::window() const
{
    return m_window.get();
}

PasteQueueHUDView* PasteQueueHUD::view() const
{
    return m_window ? m_window->view() : nullptr;
}

int PasteQueueHUD::heightForRows(std::size_t rows)
{
    const std::size_t counted = std::clamp<std::size_t>(rows, 1, kMaxGrowRows);
    return std::max(kMinimumHeight, kChromeHeight + kRowHeight * static_cast<int>(counted));
}

QPoint PasteQueueHUD::defaultOrigin(const QSize& size, const QRect& available)
{
    return {available.x() + available.width() - size.width() - kScreenInset,
            available.y() + available.height() - size.height() - kScreenInset};
}

std::optional<QPoint> PasteQueueHUD::placedOnScreens(const QRect& frame, const std::vector<QRect>& screens)
{
    const QRect* best = nullptr;
    long long bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect overlap = screen.intersected(frame);
        const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    if (!best) return std::nullopt;
    // Moved fully inside that screen; a window larger than the screen keeps its top-left corner on it.
    const int x = std::max(best->left(), std::min(frame.x(), best->x() + best->width() - frame.width()));
    const int y = std::max(best->top(), std::min(frame.y(), best->y() + best->height() - frame.height()));
    return QPoint(x, y);
}

QPoint PasteQueueHUD::originFor(const QSize& size) const
{
    std::vector<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    if (m_lastOrigin) {
        if (const std::optional<QPoint> placed = placedOnScreens(QRect(*m_lastOrigin, size), screens))
            return *placed;
    }
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0};
    return defaultOrigin(size, screen->availableGeometry());
}

void PasteQueueHUD::show(std::vector<std::int64_t> ids, std::vector<QString> titles, bool collecting,
                         PasteQueueHUDActions actions)
{
    const std::size_t rows = titles.size();
    m_model.reset(std::move(ids), std::move(titles), collecting, std::move(actions));
    if (m_window) return;
    const QSize size = m_userSize ? *m_userSize : QSize(kWidth, heightForRows(rows));
    m_ownSize = size;
    m_window = std::make_unique<Window>(*this, m_texts);
    m_window->resize(size);
    m_window->move(originFor(size));
    m_window->show();
    if (m_desktops) m_desktops->showOnAllDesktops(static_cast<std::uint64_t>(m_window->winId()));
}

void PasteQueueHUD::append(std::int64_t id, const QString& title)
{
    m_model.append(id, title);
    if (!m_window || m_userSize) return;
    const QSize size(kWidth, heightForRows(m_model.titles().size()));
    if (m_window->size() != size) resizeKeepingBottom(size);
}

void PasteQueueHUD::resizeKeepingBottom(const QSize& size)
{
    const QRect frame = m_window->geometry();
    m_ownSize = size;
    m_window->setGeometry(frame.x(), frame.y() + frame.height() - size.height(), size.width(), size.height());
    m_window->repaint();
}

void PasteQueueHUD::windowResized(const QSize& size)
{
    // A size the HUD did not give the window itself is the user's.
    if (size != m_ownSize) m_userSize = size;
}

void PasteQueueHUD::close()
{
    if (!m_window) return;
    m_lastOrigin = m_window->pos();
    m_window->hide();
    // A button of the window may be the one asking: the window goes once the event is handled.
    Window* closed = m_window.release();
    closed->deleteLater();
    m_closing.erase(std::remove_if(m_closing.begin(), m_closing.end(),
                                   [](const QPointer<QWidget>& w) { return w.isNull(); }),
                    m_closing.end());
    m_closing.emplace_back(closed);
}

} // namespace tulvo
