#pragma once

// In-memory windows of live drawing during a recording: the host's in-memory drawing surface as the
// overlay and a toolbar that records what it was told.
// The factory keeps a count of the windows that exist, so a test sees that none is left.

#include "livedrawing/LiveDrawingHostRig.h"
#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "recordingsession/RecordingAnnotationWindows.h"

#include <memory>
#include <vector>

namespace tulvo {

class FakeRecordingAnnotationWindows final : public RecordingAnnotationWindowFactory {
public:
    class Overlay final : public livedrawing_testing::FakeDrawingSurface<> {
    public:
        Overlay(FakeRecordingAnnotationWindows& windows, const QRect& region, LiveDrawingKeyTaking& keys)
            : FakeDrawingSurface(region, windows.services, windows.overlayID), keys(keys), m_windows(windows)
        {
            ++m_windows.liveWindows;
        }
        ~Overlay() override { --m_windows.liveWindows; }

        LiveDrawingKeyTaking& keys;

    private:
        FakeRecordingAnnotationWindows& m_windows;
    };

    class Toolbar final : public RecordingAnnotationToolbarWindow {
    public:
        explicit Toolbar(FakeRecordingAnnotationWindows& windows) : m_windows(windows)
        {
            ++m_windows.liveWindows;
        }
        ~Toolbar() override { --m_windows.liveWindows; }

        void show(LiveAnnotationToolbarModel& shownModel, LiveDrawingToolbarActions shownActions,
                  const QRect& near) override
        {
            ++shows;
            model = &shownModel;
            actions = std::move(shownActions);
            anchor = near;
            panel = true;
            visible = true;
        }
        void reposition(const QRect& near) override
        {
            if (!panel) return;
            anchor = near;
            ++repositions;
        }
        void setVisible(bool shown) override
        {
            if (panel) visible = shown;
        }
        bool hasPanel() const override { return panel; }
        void close() override
        {
            panel = false;
            visible = false;
            closed = true;
        }

        LiveAnnotationToolbarModel* model = nullptr;
        LiveDrawingToolbarActions actions;
        QRect anchor;
        int shows = 0;
        int repositions = 0;
        bool panel = false;
        bool visible = false;
        bool closed = false;

    private:
        FakeRecordingAnnotationWindows& m_windows;
    };

    explicit FakeRecordingAnnotationWindows(LiveCanvasServices canvasServices)
        : services(std::move(canvasServices))
    {
    }

    std::unique_ptr<LiveDrawingSurface> makeOverlay(const QRect& region, LiveDrawingKeyTaking& keys) override
    {
        auto made = std::make_unique<Overlay>(*this, region, keys);
        overlay = made.get();
        ++overlaysMade;
        return made;
    }
    std::unique_ptr<RecordingAnnotationToolbarWindow> makeToolbar() override
    {
        auto made = std::make_unique<Toolbar>(*this);
        toolbar = made.get();
        ++toolbarsMade;
        return made;
    }
    bool isLiveMenuTracking() const override { return menuTracking; }
    Qt::KeyboardModifiers keyboardModifiers() const override { return heldModifiers; }

    LiveCanvasServices services;
    // The last windows made; dangling once liveWindows says they are gone.
    Overlay* overlay = nullptr;
    Toolbar* toolbar = nullptr;
    int overlaysMade = 0;
    int toolbarsMade = 0;
    int liveWindows = 0;
    std::optional<std::uint32_t> overlayID = 0x2a00007;
    bool menuTracking = false;
    Qt::KeyboardModifiers heldModifiers;
};

} // namespace tulvo
