#pragma once

// In-memory windows of live drawing during a recording: an overlay that holds a real live canvas
// (so strokes, undo and clearing are the canvas's own) and a toolbar that records what it was told.
// The factory keeps a count of the windows that exist, so a test sees that none is left.

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "recordingsession/RecordingAnnotationWindows.h"

#include <memory>
#include <vector>

namespace tulvo {

class FakeRecordingAnnotationWindows final : public RecordingAnnotationWindowFactory {
public:
    class Overlay final : public RecordingAnnotationOverlay {
    public:
        Overlay(FakeRecordingAnnotationWindows& windows, const QRect& region,
                RecordingAnnotationKeyTaking& keys)
            : keys(keys), m_windows(windows), m_frame(region),
              m_canvas(
                  annotation::Size{static_cast<double>(region.width()), static_cast<double>(region.height())},
                  windows.services)
        {
            ++m_windows.liveWindows;
        }
        ~Overlay() override { --m_windows.liveWindows; }

        LiveAnnotationCanvas& canvas() override { return m_canvas; }
        QRect frame() const override { return m_frame; }
        void setFrame(const QRect& frame) override
        {
            m_frame = frame;
            m_canvas.resizeCanvas(
                annotation::Size{static_cast<double>(frame.width()), static_cast<double>(frame.height())});
        }
        void setIgnoresMouseEvents(bool ignores) override { ignoresMouse = ignores; }
        void setDrawingCursor(bool drawing) override { drawingCursor = drawing; }
        bool isKeyWindow() const override { return keyWindow; }
        void resignKeyWithoutHiding() override
        {
            keyWindow = false;
            ++resignations;
        }
        std::optional<std::uint32_t> windowID() const override { return m_windows.overlayID; }
        void close() override { closed = true; }

        // One pen stroke (or draft of the current tool) across the canvas, as the view forwards it;
        // nothing lands while drawing is off.
        void drawStroke(annotation::Point from = {20, 20}, annotation::Point to = {120, 90})
        {
            m_canvas.mouseDown(LivePointerEvent{from, {}, 1});
            m_canvas.mouseDragged(LivePointerEvent{to, {}, 1});
            m_canvas.mouseUp(LivePointerEvent{to, {}, 1});
        }

        RecordingAnnotationKeyTaking& keys;
        bool ignoresMouse = false;
        bool drawingCursor = false;
        bool keyWindow = false;
        int resignations = 0;
        bool closed = false;

    private:
        FakeRecordingAnnotationWindows& m_windows;
        QRect m_frame;
        LiveAnnotationCanvas m_canvas;
    };

    class Toolbar final : public RecordingAnnotationToolbarWindow {
    public:
        explicit Toolbar(FakeRecordingAnnotationWindows& windows) : m_windows(windows)
        {
            ++m_windows.liveWindows;
        }
        ~Toolbar() override { --m_windows.liveWindows; }

        void show(LiveAnnotationToolbarModel& shownModel, RecordingAnnotationToolbarActions shownActions,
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
        RecordingAnnotationToolbarActions actions;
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

    std::unique_ptr<RecordingAnnotationOverlay> makeOverlay(const QRect& region,
                                                            RecordingAnnotationKeyTaking& keys) override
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
