#include "capture/SharedScreenCapture.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "localization/Localization.h"

#include <QGuiApplication>
#include <QScreen>

#include <map>
#include <mutex>

namespace tulvo {

// The scales and the log in use, swapped on the main thread and read from the grabbing threads.
struct SharedScreenCapture::Answers {
    double scaleOf(const QString& name) const
    {
        std::scoped_lock lock(mutex);
        return scales ? scales(name) : 1.0;
    }
    void write(const QString& line) const
    {
        DisplayCapturing::GrabLog current;
        {
            std::scoped_lock lock(mutex);
            current = log;
        }
        if (current) current(line);
    }

    mutable std::mutex mutex;
    ScaleOf scales;
    DisplayCapturing::GrabLog log;
};

SharedScreenCapture::SharedScreenCapture(std::shared_ptr<ScreenCaptureDesktop> desktop,
                                         ScaleReader readScales)
    : m_desktop(std::move(desktop)), m_readScales(std::move(readScales)),
      m_answers(std::make_shared<Answers>())
{
}

SharedScreenCapture::~SharedScreenCapture() = default;

SharedScreenCapture::ScaleOf SharedScreenCapture::qtScreenScales()
{
    std::map<QString, double> scales;
    for (QScreen* screen : QGuiApplication::screens())
        scales[screen->name()] = screen->devicePixelRatio();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double desktopScale = primary ? primary->devicePixelRatio() : 1.0;
    return [scales = std::move(scales), desktopScale](const QString& name) {
        const auto found = scales.find(name);
        return found == scales.end() ? desktopScale : found->second;
    };
}

std::expected<ScreenCapturePlatform, QString>
SharedScreenCapture::openScreenCapture(std::shared_ptr<const Clock> clock, ScaleOf scaleOf,
                                       DisplayCapturing::GrabLog log, std::shared_ptr<MainQueue> mainQueue)
{
    {
        std::scoped_lock lock(m_answers->mutex);
        m_answers->scales = std::move(scaleOf);
        m_answers->log = std::move(log);
    }
    if (m_opened) return *m_opened;
    const std::weak_ptr<const Answers> answers = m_answers;
    auto opened = m_desktop->openScreenCapture(
        std::move(clock),
        [answers](const QString& name) {
            const auto alive = answers.lock();
            return alive ? alive->scaleOf(name) : 1.0;
        },
        [answers](const QString& line) {
            if (const auto alive = answers.lock()) alive->write(line);
        },
        std::move(mainQueue));
    if (!opened) return opened;
    m_opened = std::move(*opened);
    return *m_opened;
}

std::unique_ptr<GlobalHotKeyGrabbing>
SharedScreenCapture::makeHotKeyGrabbing(std::shared_ptr<MainQueue> mainQueue)
{
    return m_desktop->makeHotKeyGrabbing(std::move(mainQueue));
}

std::expected<ScreenCapturePlatform, QString> SharedScreenCapture::open(std::shared_ptr<const Clock> clock,
                                                                        std::shared_ptr<MainQueue> mainQueue)
{
    if (m_opened) return *m_opened;
    DisplayCapturing::GrabLog log;
    {
        std::scoped_lock lock(m_answers->mutex);
        log = m_answers->log;
    }
    return openScreenCapture(std::move(clock), m_readScales(), std::move(log), std::move(mainQueue));
}

double SharedScreenCapture::readScales()
{
    ScaleOf scales = m_readScales();
    const double desktopScale = scales(QString());
    std::scoped_lock lock(m_answers->mutex);
    m_answers->scales = std::move(scales);
    return desktopScale;
}

// The part of the desktop inside `frame` (logical pixels), from the display that holds its centre.
std::optional<QImage> grabDesktopInside(DisplayCapturing& displays, const QRect& frame)
{
    for (const CaptureScreen& screen : displays.screens()) {
        if (!screen.frame.contains(frame.center())) continue;
        const std::vector<DisplayGrab> grabs = displays.grab({screen});
        if (grabs.empty() || !grabs.front().capture) return std::nullopt;
        const CapturedDisplay& captured = *grabs.front().capture;
        const QRect local = frame.intersected(screen.frame).translated(-screen.frame.topLeft());
        const double scale = captured.scale;
        const QRect pixels(qRound(local.x() * scale), qRound(local.y() * scale),
                           qRound(local.width() * scale), qRound(local.height() * scale));
        QImage picture = captured.image.copy(pixels);
        picture.setDevicePixelRatio(scale);
        return picture;
    }
    return std::nullopt;
}

ModuleResolver::Factory<SharedScreenCapture>
SharedScreenCapture::factory(std::shared_ptr<ScreenCaptureDesktop> desktop, ScaleReader readScales)
{
    return [desktop, readScales](const ModuleResolver::Resolved&) {
        return std::make_unique<SharedScreenCapture>(desktop, readScales);
    };
}

} // namespace tulvo
