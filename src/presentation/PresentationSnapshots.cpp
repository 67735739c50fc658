#include "presentation/PresentationController.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/ToastShowing.h"
#include "editor/AnnotationImageImport.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "localization/Localizer.h"
#include "platform/DisplayCapturing.h"
#include "platform/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

namespace {

// The capture side's display that is the presented one: the same place on the desktop, else the
// same id.
std::optional<CaptureScreen> captureScreenFor(DisplayCapturing& displays, const PresentationScreen& screen)
{
    const std::vector<CaptureScreen> screens = displays.screens();
    auto found = std::ranges::find_if(
        screens, [&screen](const CaptureScreen& candidate) { return candidate.frame == screen.frame; });
    if (found == screens.end())
        found = std::ranges::find_if(screens, [&screen](const CaptureScreen& candidate) {
            return candidate.displayID == screen.displayID;
        });
    if (found == screens.end()) return std::nullopt;
    return *found;
}

} // namespace

void PresentationController::saveSnapshot(bool withBackground)
{
    if (!m_isActive) return;
    PresentationSurface* surface = surfaceWithPointer();
    if (!surface) return;
    const std::vector<PresentationScreen> screens = m_deps.desktop.screens();
    const auto screen = std::ranges::find_if(screens, [surface](const PresentationScreen& candidate) {
        return candidate.displayID == surface->displayID();
    });
    if (screen == screens.end()) return;

    if (!withBackground) {
        const std::optional<QImage> ink = surface->canvas().renderInk(screen->scale);
        deliverSnapshot(ink ? editor::AnnotationImageImport::pngData(*ink) : std::nullopt);
        return;
    }

    // X11 cannot leave our own windows out of a grab: the toolbar and the frames hide for it, while
    // the surfaces and the lens stay in the picture. The hop back puts them back, grab or no grab.
    if (m_toolbar) m_toolbar->setHiddenForCapture(true);
    for (auto& [displayID, frame] : m_frames)
        frame->setHiddenForCapture(true);
    const PresentationScreen target = *screen;
    m_deps.mainQueue->after(kCaptureSettleDelay, m_lifetime, [this, target] {
        m_deps.executor.post([&displays = m_deps.displays, mainQueue = m_deps.mainQueue, target,
                              back = m_lifetime.bind([this](const std::optional<QByteArray>& png) {
                                  if (m_toolbar) m_toolbar->setHiddenForCapture(false);
                                  for (auto& [displayID, frame] : m_frames)
                                      frame->setHiddenForCapture(false);
                                  deliverSnapshot(png);
                              })] {
            std::optional<QByteArray> png;
            if (const auto screen = captureScreenFor(displays, target))
                if (const auto capture = displays.capture(*screen))
                    png = editor::AnnotationImageImport::pngData(capture->image);
            mainQueue->async([back, png]() mutable { back(png); });
        });
    });
}

void PresentationController::deliverSnapshot(const std::optional<QByteArray>& png)
{
    if (!png) {
        m_deps.toasts.show(m_deps.texts.string(QStringLiteral("present.toast.snapshotFailed")),
                           kToastSeconds);
        return;
    }
    if (onSnapshot) onSnapshot(*png);
    m_deps.toasts.show(m_deps.texts.string(QStringLiteral("present.toast.snapshotSaved")), kToastSeconds);
}

void PresentationController::presentSnapshotMenu(std::optional<QRect> anchor)
{
    const std::vector<PresentationMenuItem> items{
        {m_deps.texts.string(QStringLiteral("present.snapshot.withBackground")), QStringLiteral("s"),
         KeyFlags::command, 1, false},
        {m_deps.texts.string(QStringLiteral("present.snapshot.inkOnly")), QStringLiteral("s"),
         KeyFlags::command | KeyFlags::shift, 0, false},
    };
    popUp(items, anchor, m_lifetime.bind([this](int tag) { snapshotItem(tag); }));
}

void PresentationController::snapshotItem(int tag)
{
    saveSnapshot(tag == 1);
}

} // namespace tulvo
