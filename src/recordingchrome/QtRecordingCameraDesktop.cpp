#include "recordingchrome/QtRecordingCameraDesktop.h"

#include "recordingchrome/RecordingCameraBubbleView.h"
#include "recordingchrome/RecordingCameraMenuPresenter.h"
#include "recordingsession/RecordingCameraMenu.h"
#include "recordingsession/RecordingCameraOptions.h"
#include "ui/DesktopCompositing.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>

#include <limits>

namespace tulvo {

namespace camera_desktop_detail {

// A corner move glides this long.
constexpr int kCornerAnimationMilliseconds = 150;
constexpr double kShadowOpacity = 0.38;

RecordingCameraBubbleLook lookOf(const RecordingCameraOptions& options, const QColor& accent)
{
    RecordingCameraBubbleLook look;
    look.shape = options.shape;
    look.borderWidth = borderWidth(options.border);
    look.borderColor = borderColor(options.border, accent).value_or(QColor());
    look.shadowOpacity = options.shadow ? kShadowOpacity : 0;
    look.cutOut = !options.drawsChrome();
    return look;
}

// The bubble view as the controller's window, in y-up global points.
class BubbleWindow final : public RecordingCameraBubbleWindow {
public:
    BubbleWindow(const RecordingCameraOptions& options, PinnedStickerMagnifyEventRouter* router,
                 bool composites)
        : m_view(std::make_unique<RecordingCameraBubbleView>(lookOf(options, accent()), router, composites))
    {
    }

    ~BubbleWindow() override
    {
        if (m_animation) m_animation->stop();
    }

    RecordingCameraBubbleView& view() { return *m_view; }

    void setGestures(Gestures gestures) override { m_view->setGestures(std::move(gestures)); }
    void apply(const RecordingCameraOptions& options) override
    {
        m_view->applyLook(lookOf(options, accent()));
    }

    void setFrame(QRectF frame, bool animated) override
    {
        m_frame = frame;
        const QRect target = yDownRect(frame).toRect();
        if (m_animation) m_animation->stop();
        if (!animated || !m_view->isVisible()) {
            m_view->setGeometry(target);
            return;
        }
        if (!m_animation) m_animation = new QPropertyAnimation(m_view.get(), "geometry", m_view.get());
        m_animation->setDuration(kCornerAnimationMilliseconds);
        m_animation->setStartValue(m_view->geometry());
        m_animation->setEndValue(target);
        m_animation->start();
    }

    QRectF frame() const override { return m_frame; }
    void setLevel(int level) override { m_level = level; }
    int level() const override { return m_level; }

    void orderFront() override
    {
        m_view->show();
        m_view->raise();
    }

    void orderOut() override { m_view->hide(); }
    bool isVisible() const override { return m_view->isVisible(); }
    void showFrame(const QImage& frame) override { m_view->showFrame(frame); }
    void setPaused(bool paused) override { m_view->setPaused(paused); }
    QSizeF pictureSize() const override { return m_view->pictureRect().size(); }
    double backingScale() const override { return m_view->devicePixelRatioF(); }

    std::optional<std::uint32_t> windowID() const override
    {
        const WId id = m_view->winId();
        if (id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return static_cast<std::uint32_t>(id);
    }

    bool isFrontmostAt(QPointF point) const override
    {
        const QWidget* top =
            QApplication::topLevelAt(yDownRect(QRectF(point, QSizeF(0, 0))).topLeft().toPoint());
        return !top || top == m_view.get();
    }

private:
    static QColor accent() { return QApplication::palette().color(QPalette::Highlight); }

    std::unique_ptr<RecordingCameraBubbleView> m_view;
    QPointer<QPropertyAnimation> m_animation;
    QRectF m_frame;
    int m_level = kRecordingCameraRecordingLevel;
};

} // namespace camera_desktop_detail

using namespace camera_desktop_detail;

QtRecordingCameraDesktop::QtRecordingCameraDesktop(PinnedStickerMagnifyEventRouter* router,
                                                   DesktopCompositing* compositing)
    : m_router(router), m_compositing(compositing)
{
}

std::unique_ptr<RecordingCameraBubbleWindow>
QtRecordingCameraDesktop::makeBubbleWindow(const RecordingCameraOptions& options)
{
    const bool composites = m_compositing && m_compositing->desktopComposites();
    return std::make_unique<BubbleWindow>(options, m_router, composites);
}

double QtRecordingCameraDesktop::menuHeight(const std::vector<RecordingCameraMenuNode>& nodes)
{
    recordingchrome::RecordingCameraMenuPresenter presenter({});
    return presenter.menu(nodes)->sizeHint().height();
}

std::optional<RecordingCameraAction>
QtRecordingCameraDesktop::popUpMenu(const std::vector<RecordingCameraMenuNode>& nodes, QPointF topLeft)
{
    std::optional<RecordingCameraAction> chosen;
    recordingchrome::RecordingCameraMenuPresenter presenter(
        [&chosen](const RecordingCameraAction& action) { chosen = action; });
    const auto menu = presenter.menu(nodes);
    // y up: the menu's top edge is at topLeft.y().
    menu->exec(yDownRect(QRectF(topLeft, QSizeF(0, 0))).topLeft().toPoint());
    return chosen;
}

QPointF QtRecordingCameraDesktop::pointerLocation() const
{
    return yUpPoint(QCursor::pos());
}

std::vector<std::pair<QRectF, QRectF>> QtRecordingCameraDesktop::screens() const
{
    std::vector<std::pair<QRectF, QRectF>> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.emplace_back(yUpRect(screen->geometry()), yUpRect(screen->availableGeometry()));
    return result;
}

void QtRecordingCameraDesktop::beep()
{
    QApplication::beep();
}

} // namespace tulvo
