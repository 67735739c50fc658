#pragma once

// Selection overlays in memory. The factory keeps every overlay it made (also after the session let
// go of it), so a test sees what the session did to each one: the pictures it was given, whether it
// was shown, closed, made key, hidden from other programs. A test plays the user through the
// overlay's callbacks: finish, read text, begin marking up, move the pointer.
//
// Main thread only, like the overlays it stands in for.

#include "capture/ScreenshotOverlay.h"

#include <QImage>
#include <QPoint>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class FakeScreenshotOverlay final : public ScreenshotOverlay {
public:
    // The one key overlay of the desktop: making one key takes the keyboard from the others.
    struct Keyboard {
        const FakeScreenshotOverlay* key = nullptr;
    };

    struct CursorRoute {
        QPoint global;
        bool controlHeld = false;

        bool operator==(const CursorRoute&) const = default;
    };

    FakeScreenshotOverlay(CaptureScreen screen, std::optional<QImage> frozen, double scale, Mode mode,
                          std::shared_ptr<Keyboard> keyboard)
        : madeFrozen(frozen.has_value()), scale(scale), mode(mode), frozenImage(std::move(frozen)),
          m_screen(std::move(screen)), m_keyboard(std::move(keyboard))
    {
    }

    // What the session does.
    void setCallbacks(Callbacks given) override { callbacks = std::move(given); }
    const CaptureScreen& screen() const override { return m_screen; }
    bool hasFrozen() const override { return frozenImage.has_value(); }
    void attachFrozen(const QImage& image) override
    {
        frozenImage = image;
        ++attachCount;
    }
    void addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images, bool replace) override
    {
        for (const auto& [id, image] : images) {
            if (replace)
                windowImages.insert_or_assign(id, image);
            else
                windowImages.emplace(id, image);
        }
    }
    void addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& given) override
    {
        for (const auto& [id, trim] : given)
            trims.insert_or_assign(id, trim);
    }
    void tightenPickableWindows() override { ++tightenCount; }
    void snapshotOnScreenWindows(const WindowList& windows) override { snapshot = windows; }
    void seedInitialHover() override { ++seedHoverCount; }
    void routeDrawingCursor(QPoint global, bool controlHeld) override
    {
        routes.push_back({global, controlHeld});
    }
    void show() override
    {
        shown = true;
        shownFrozen = hasFrozen();
    }
    void close() override
    {
        ++closeCount;
        if (m_keyboard->key == this) m_keyboard->key = nullptr;
    }
    void makeKey() override
    {
        m_keyboard->key = this;
        ++makeKeyCount;
    }
    bool isKey() const override { return m_keyboard->key == this; }
    void setVisibleToOtherApps(bool visible) override { visibleToOtherApps = visible; }

    // What the user does; each does nothing when the session set no such callback.
    void finish(const AnnotationResult& result, const std::optional<QRectF>& rect = std::nullopt)
    {
        if (callbacks.onFinish) callbacks.onFinish(result, rect);
    }
    void pickTextRegion(const QImage& image)
    {
        if (callbacks.onTextRegion) callbacks.onTextRegion(image);
    }
    void pickScrollRegion(const QRectF& rect, std::optional<std::uint32_t> windowID, const QImage& seen = {})
    {
        if (callbacks.onScrollRegion) callbacks.onScrollRegion(rect, windowID, seen);
    }
    // The user picked `rect` (global) in translate mode; `image` is its picture.
    void pickTranslateRegion(const QImage& image, const QRectF& rect)
    {
        if (callbacks.onTranslateRegion) callbacks.onTranslateRegion(image, rect);
    }
    void startRecording(const ScreenRecorder::Pick& pick)
    {
        if (callbacks.onRecordStart) callbacks.onRecordStart(pick);
    }
    void beginAnnotation()
    {
        if (callbacks.onBeganAnnotation) callbacks.onBeganAnnotation();
    }
    void moveCursor(QPoint global, bool controlHeld = false)
    {
        if (callbacks.onCursorMoved) callbacks.onCursorMoved(global, controlHeld);
    }

    bool isOnScreen() const { return shown && closeCount == 0; }

    // As made.
    const bool madeFrozen;
    const double scale;
    const Mode mode;

    Callbacks callbacks;
    std::optional<QImage> frozenImage;
    int attachCount = 0;
    std::map<std::uint32_t, QImage> windowImages;
    std::map<std::uint32_t, TrimmedWindowImage> trims;
    int tightenCount = 0;
    std::optional<WindowList> snapshot;
    int seedHoverCount = 0;
    std::vector<CursorRoute> routes;
    bool shown = false;
    // Whether it had its picture when it was shown.
    bool shownFrozen = false;
    int closeCount = 0;
    int makeKeyCount = 0;
    // None until the session says.
    std::optional<bool> visibleToOtherApps;
    // The session let go of it.
    bool released = false;

private:
    CaptureScreen m_screen;
    std::shared_ptr<Keyboard> m_keyboard;
};

class FakeScreenshotOverlayFactory final : public ScreenshotOverlayFactory {
public:
    std::unique_ptr<ScreenshotOverlay> makeOverlay(const CaptureScreen& screen, std::optional<QImage> frozen,
                                                   double scale, ScreenshotOverlay::Mode mode) override
    {
        auto overlay =
            std::make_shared<FakeScreenshotOverlay>(screen, std::move(frozen), scale, mode, m_keyboard);
        made.push_back(overlay);
        return std::make_unique<Handle>(overlay);
    }

    // Every overlay made, oldest first.
    std::vector<std::shared_ptr<FakeScreenshotOverlay>> made;

    FakeScreenshotOverlay& at(std::size_t index) { return *made.at(index); }
    // The overlays still on screen.
    std::vector<FakeScreenshotOverlay*> onScreen() const
    {
        std::vector<FakeScreenshotOverlay*> overlays;
        for (const auto& overlay : made) {
            if (overlay->isOnScreen()) overlays.push_back(overlay.get());
        }
        return overlays;
    }
    const FakeScreenshotOverlay* key() const { return m_keyboard->key; }

private:
    // What the session holds: passes everything on, and marks the overlay released when dropped.
    class Handle final : public ScreenshotOverlay {
    public:
        explicit Handle(std::shared_ptr<FakeScreenshotOverlay> overlay) : m_overlay(std::move(overlay)) {}
        ~Handle() override { m_overlay->released = true; }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;

        void setCallbacks(Callbacks callbacks) override { m_overlay->setCallbacks(std::move(callbacks)); }
        const CaptureScreen& screen() const override { return m_overlay->screen(); }
        bool hasFrozen() const override { return m_overlay->hasFrozen(); }
        void attachFrozen(const QImage& image) override { m_overlay->attachFrozen(image); }
        void addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images, bool replace) override
        {
            m_overlay->addPreCapturedWindowImages(images, replace);
        }
        void addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims) override
        {
            m_overlay->addPreCapturedTrims(trims);
        }
        void tightenPickableWindows() override { m_overlay->tightenPickableWindows(); }
        void snapshotOnScreenWindows(const WindowList& windows) override
        {
            m_overlay->snapshotOnScreenWindows(windows);
        }
        void seedInitialHover() override { m_overlay->seedInitialHover(); }
        void routeDrawingCursor(QPoint global, bool controlHeld) override
        {
            m_overlay->routeDrawingCursor(global, controlHeld);
        }
        void show() override { m_overlay->show(); }
        void close() override { m_overlay->close(); }
        void makeKey() override { m_overlay->makeKey(); }
        bool isKey() const override { return m_overlay->isKey(); }
        void setVisibleToOtherApps(bool visible) override { m_overlay->setVisibleToOtherApps(visible); }

    private:
        std::shared_ptr<FakeScreenshotOverlay> m_overlay;
    };

    std::shared_ptr<FakeScreenshotOverlay::Keyboard> m_keyboard =
        std::make_shared<FakeScreenshotOverlay::Keyboard>();
};

} // namespace tulvo
