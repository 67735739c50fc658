#pragma once

// In-memory windows and desktop for the presentation controller's tests: displays and a pointer the
// test sets, surfaces with real live canvases, frames, a toolbar, a lens and menus that record what
// they were told, and effects that read their switches from the settings.

#include "core/MainQueue.h"
#include "core/Observers.h"
#include "editor/AnnotationElementClipboard.h"
#include "livedrawing/LiveDrawingHostRig.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlay/LiveContextMenu.h"
#include "presentation/PresentationPlatform.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo::presentation_testing {

class FakeDesktop final : public PresentationDesktop {
public:
    std::vector<PresentationScreen> screens() const override { return displays; }
    QPoint pointerLocation() const override { return pointer; }
    std::uint64_t modifierFlags() const override { return flags; }
    Subscription observeScreenChanges(std::function<void()> changed) override
    {
        return screenChanges.subscribe(std::move(changed));
    }
    std::optional<Subscription> watchPointerPresses(std::function<void(Press press)> pressed) override
    {
        return presses.subscribe(std::move(pressed));
    }

    // Changes the displays and tells the observers, as the desktop does.
    void setDisplays(std::vector<PresentationScreen> next)
    {
        displays = std::move(next);
        screenChanges.notify();
    }
    void press(Press kind = Press::left) { presses.notify(kind); }
    bool isWatchingPresses() const { return !presses.isEmpty(); }

    std::vector<PresentationScreen> displays;
    QPoint pointer;
    std::uint64_t flags = 0;
    Observers<> screenChanges;
    Observers<Press> presses;
};

class FakeEffectsLayer final : public PresentationEffectsLayer {
public:
    void reset() override { ++resets; }
    void setHighlight(const QColor&) override {}
    void hideSpotlight() override {}
    void updateSpotlight(QPointF, bool) override {}
    void ripple(QPointF) override {}
    void showKeyCombo(const QString&, bool) override {}
    void hideKeyPill() override {}
    int resets = 0;
};

class FakeSpotlightLayer final : public PresentationSpotlightLayer {
public:
    double radius() const override { return m_radius; }
    void setRadius(double radius) override { m_radius = radius; }
    bool isOn() const override { return m_on; }
    void setOn(bool on) override { m_on = on; }
    void update(QPointF, bool) override {}
    void setNeedsLayout() override { ++layouts; }
    int layouts = 0;

private:
    double m_radius = 0;
    bool m_on = false;
};

struct FakeWindows;

class FakeSurface final : public livedrawing_testing::FakeDrawingSurface<PresentationSurface> {
public:
    FakeSurface(FakeWindows& windows, const PresentationScreen& screen, LiveCanvasServices services,
                std::uint32_t windowID);
    ~FakeSurface() override;

    PresentationDisplayID displayID() const override { return m_displayID; }
    void setAllowsKey(bool allows) override { allowsKey = allows; }
    PresentationEffectsLayer& effects() override { return effectsLayer; }
    PresentationSpotlightLayer& spotlight() override { return spotlightLayer; }
    void applyBackdrop(LiveAnnotationBackdrop next) override { backdrop = next; }

    bool allowsKey = false;
    LiveAnnotationBackdrop backdrop = LiveAnnotationBackdrop::none;
    FakeEffectsLayer effectsLayer;
    FakeSpotlightLayer spotlightLayer;

private:
    FakeWindows& m_windows;
    PresentationDisplayID m_displayID;
};

class FakeFrame final : public PresentationFrameIndicator {
public:
    FakeFrame(FakeWindows& windows, PresentationDisplayID displayID, QRect frame);
    ~FakeFrame() override;

    void setFrame(const QRect& next) override { frame = next; }
    void setVisible(bool next) override { visible = next; }
    bool isVisible() const override { return visible; }
    void setHiddenForCapture(bool hidden) override { hiddenForCapture = hidden; }
    void close() override { closed = true; }

    PresentationDisplayID displayID;
    QRect frame;
    bool visible = false;
    bool hiddenForCapture = false;
    bool closed = false;

private:
    FakeWindows& m_windows;
};

class FakeToolbar final : public PresentationToolbarWindow {
public:
    FakeToolbar(FakeWindows& windows, PresentationToolbarCallbacks callbacks);
    ~FakeToolbar() override;

    void show(PresentationToolbarModel& model, const PresentationToolbarActions& next,
              const PresentationScreen& screen, const std::optional<PresentationDockPlacement>& dock) override
    {
        static_cast<void>(model);
        actions = next;
        shownOn = screen;
        host = screen;
        shownDock = dock;
    }
    void close() override { closed = true; }
    std::optional<PresentationScreen> hostScreen() const override { return host; }
    void moveTo(const PresentationScreen& screen) override
    {
        movedTo.push_back(screen.displayID);
        host = screen;
    }
    void resetPosition() override { ++resets; }
    bool hasPanel() const override { return shownOn.has_value() && !closed; }
    void keepWithin(const PresentationScreen& screen) override { keptWithin.push_back(screen.displayID); }
    void orderFront() override { ++raised; }
    void setHiddenForCapture(bool hidden) override { hiddenForCapture = hidden; }

    PresentationToolbarCallbacks callbacks;
    PresentationToolbarActions actions;
    std::optional<PresentationScreen> shownOn;
    std::optional<PresentationScreen> host;
    std::optional<PresentationDockPlacement> shownDock;
    std::vector<PresentationDisplayID> movedTo;
    std::vector<PresentationDisplayID> keptWithin;
    int resets = 0;
    int raised = 0;
    bool hiddenForCapture = false;
    bool closed = false;

private:
    FakeWindows& m_windows;
};

class FakeMagnifier final : public PresentationMagnifierWindow {
public:
    FakeMagnifier(FakeWindows& windows, double startZoom, std::uint32_t id);
    ~FakeMagnifier() override;

    void start() override { ++starts; }
    void stop() override { ++stops; }
    void setZoom(double next) override { zoom = next; }
    void reseat() override { ++reseats; }
    std::optional<std::uint32_t> windowID() const override { return id; }

    double zoom;
    std::uint32_t id;
    int starts = 0;
    int stops = 0;
    int reseats = 0;

private:
    FakeWindows& m_windows;
};

// Makes the fakes and keeps track of those alive.
struct FakeWindows final : public PresentationWindowFactory {
    FakeWindows(std::shared_ptr<MainQueue> queue, std::shared_ptr<const Clock> time)
        : mainQueue(std::move(queue)), clock(std::move(time))
    {
    }

    std::unique_ptr<PresentationSurface> makeSurface(const PresentationScreen& screen,
                                                     LiveDrawingKeyTaking&) override
    {
        ++surfacesMade;
        return std::make_unique<FakeSurface>(
            *this, screen, LiveCanvasServices{mainQueue, clock, &elementClipboard}, nextWindowID++);
    }
    std::unique_ptr<PresentationFrameIndicator> makeFrameIndicator(const PresentationScreen& screen) override
    {
        return std::make_unique<FakeFrame>(*this, screen.displayID, screen.frame);
    }
    std::unique_ptr<PresentationToolbarWindow> makeToolbar(PresentationToolbarCallbacks callbacks) override
    {
        return std::make_unique<FakeToolbar>(*this, std::move(callbacks));
    }
    std::unique_ptr<PresentationMagnifierWindow> makeMagnifier(double zoom) override
    {
        return std::make_unique<FakeMagnifier>(*this, zoom, nextWindowID++);
    }

    FakeSurface* surface(PresentationDisplayID displayID) const
    {
        const auto found = std::ranges::find_if(
            surfaces, [displayID](FakeSurface* surface) { return surface->displayID() == displayID; });
        return found == surfaces.end() ? nullptr : *found;
    }
    FakeFrame* frame(PresentationDisplayID displayID) const
    {
        const auto found = std::ranges::find_if(
            frames, [displayID](FakeFrame* frame) { return frame->displayID == displayID; });
        return found == frames.end() ? nullptr : *found;
    }

    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    // What the canvases copy elements to.
    editor::AnnotationElementClipboard elementClipboard;
    std::uint32_t nextWindowID = 0x400001;
    int surfacesMade = 0;
    // The windows alive now, in the order they were made.
    std::vector<FakeSurface*> surfaces;
    std::vector<FakeFrame*> frames;
    FakeToolbar* toolbar = nullptr;
    FakeMagnifier* magnifier = nullptr;
};

inline FakeSurface::FakeSurface(FakeWindows& windows, const PresentationScreen& screen,
                                LiveCanvasServices services, std::uint32_t windowID)
    : FakeDrawingSurface(screen.frame, std::move(services), windowID), m_windows(windows),
      m_displayID(screen.displayID)
{
    m_windows.surfaces.push_back(this);
}

inline FakeSurface::~FakeSurface()
{
    std::erase(m_windows.surfaces, this);
}

inline FakeFrame::FakeFrame(FakeWindows& windows, PresentationDisplayID id, QRect rect)
    : displayID(id), frame(rect), m_windows(windows)
{
    m_windows.frames.push_back(this);
}

inline FakeFrame::~FakeFrame()
{
    std::erase(m_windows.frames, this);
}

inline FakeToolbar::FakeToolbar(FakeWindows& windows, PresentationToolbarCallbacks next)
    : callbacks(std::move(next)), m_windows(windows)
{
    m_windows.toolbar = this;
}

inline FakeToolbar::~FakeToolbar()
{
    if (m_windows.toolbar == this) m_windows.toolbar = nullptr;
}

inline FakeMagnifier::FakeMagnifier(FakeWindows& windows, double startZoom, std::uint32_t windowID)
    : zoom(startZoom), id(windowID), m_windows(windows)
{
    m_windows.magnifier = this;
}

inline FakeMagnifier::~FakeMagnifier()
{
    if (m_windows.magnifier == this) m_windows.magnifier = nullptr;
}

class FakeMenus final : public PresentationMenus {
public:
    struct Plain {
        std::vector<PresentationMenuItem> items;
        QPoint topLeft;
        std::function<void(int)> chosen;
    };
    struct Live {
        LiveContextMenuContext context;
        QPoint point;
        std::function<void(const LiveContextMenuAction&)> chosen;
        std::function<void()> closed;
    };

    int menuHeight(const std::vector<PresentationMenuItem>& items) const override
    {
        return static_cast<int>(items.size()) * kRowHeight;
    }
    void popUp(const std::vector<PresentationMenuItem>& items, QPoint topLeft,
               std::function<void(int tag)> chosen) override
    {
        plain.push_back({items, topLeft, std::move(chosen)});
    }
    void popUpLiveMenu(const LiveContextMenuContext& context, QPoint point,
                       std::function<void(const LiveContextMenuAction& action)> chosen,
                       std::function<void()> closed) override
    {
        live.push_back({context, point, std::move(chosen), std::move(closed)});
    }
    bool isLiveMenuTracking() const override { return tracking; }

    static constexpr int kRowHeight = 22;
    std::vector<Plain> plain;
    std::vector<Live> live;
    bool tracking = false;
};

// Effects whose switches follow the settings, counting what they were asked.
class FakeEffects final : public PresentationEffectsControl {
public:
    FakeEffects(SettingsService& settings, SurfaceSupplier surfaces, BuildTarget target)
        : m_settings(settings), m_surfaces(std::move(surfaces)), m_target(target)
    {
    }
    void refresh() override
    {
        ++refreshes;
        m_options.clear();
        for (const PresentationEffect effect : PresentationEffects::offered(m_target))
            m_options[effect] =
                PresentationPreferences::effect(m_settings.current<PresentationSettings>(), effect, m_target);
    }
    void adopt(PresentationSurface& surface) override { adopted.push_back(surface.displayID()); }
    void stop() override
    {
        ++stops;
        m_options.clear();
    }
    std::map<PresentationEffect, bool> options() const override { return m_options; }
    std::vector<PresentationSurface*> surfaces() const { return m_surfaces(); }

    int refreshes = 0;
    int stops = 0;
    std::vector<PresentationDisplayID> adopted;

private:
    SettingsService& m_settings;
    SurfaceSupplier m_surfaces;
    BuildTarget m_target;
    std::map<PresentationEffect, bool> m_options;
};

} // namespace tulvo::presentation_testing
