#pragma once

// Pin window controllers in memory, made by a factory that keeps a pointer to each so tests can reach
// them after the manager owns them. A controller's window reports its close to the manager and then
// goes on with the controller's teardown, as a real window's close does; it records whether the
// controller was still there by then.

#include "annotation/AnnotationAction.h"
#include "fakes/FakePinWindowHandle.h"
#include "fakes/FakePinnedImageZoomHUDPresenting.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinsession/PinnedImageWindowControlling.h"

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class FakePinnedImageWindowController : public PinnedImageWindowControlling {
public:
    FakePinnedImageWindowController(PinnedContentPayload payload, QRectF frame,
                                    PinnedImageWindowCallbacks callbacks)
        : callbacks(std::move(callbacks)), m_payload(std::move(payload)),
          m_window(std::make_shared<FakePinWindowHandle>(frame)),
          zoomHUD(std::make_shared<FakePinnedImageZoomHUDPresenting::Record>()),
          m_session(frame.size(), 1.0, std::make_unique<FakePinnedImageZoomHUDPresenting>(zoomHUD))
    {
        m_session.setWindow(m_window);
        // A text pin's controller hands its text to the session as it is built.
        if (const auto* text = m_payload.as<PinnedTextPayload>())
            m_session.setInitialText(text->text, text->isCode);
        m_window->onClose = [this, window = m_window.get(), alive = m_alive] {
            if (this->callbacks.onClose) this->callbacks.onClose();
            // A real controller goes on with its own teardown here.
            window->ownerAliveAfterClose = *alive;
            if (*alive) ++closesSeen;
        };
    }

    ~FakePinnedImageWindowController() override { *m_alive = false; }

    std::shared_ptr<PinWindowHandle> window() const override { return windowGone ? nullptr : m_window; }
    const PinnedContentPayload& payload() const override { return m_payload; }
    PinnedImageSessionController& sessionController() const override { return m_session; }

    void show(bool allowsInitialKey) override
    {
        shows.push_back(allowsInitialKey);
        if (allowsInitialKey)
            isKey = true;
        else
            m_window->keyFocusGate = true;
        m_window->visible = true;
        videoVisible = true;
    }
    void hideChrome() override { ++chromeHides; }
    void setVideoWindowVisible(bool visible) override { videoVisible = visible; }

    bool isEditing() const override { return editing; }
    void setEditAnnotateOrigin(bool origin) override { editAnnotateOrigin = origin; }
    void setEditOnResult(std::function<void(const AnnotationResult&)> onResult) override
    {
        editOnResult = std::move(onResult);
    }
    void beginEditing() override
    {
        ++beginEditingCalls;
        editing = editingCanStart;
    }
    std::optional<bool> editorTranslateMode() const override
    {
        return editing && hasEditor ? std::optional<bool>(translateMode) : std::nullopt;
    }
    void toggleEditorTranslate() override { translateMode = !translateMode; }

    FakePinWindowHandle& fakeWindow() { return *m_window; }
    // The window, kept by a test that looks at it after the controller may be gone.
    std::shared_ptr<FakePinWindowHandle> sharedFakeWindow() const { return m_window; }

    PinnedImageWindowCallbacks callbacks;
    std::vector<bool> shows;
    bool isKey = false;
    int chromeHides = 0;
    std::optional<bool> videoVisible;
    bool editing = false;
    bool editingCanStart = true;
    bool hasEditor = true;
    bool translateMode = false;
    bool editAnnotateOrigin = false;
    std::function<void(const AnnotationResult&)> editOnResult;
    int beginEditingCalls = 0;
    int closesSeen = 0;
    // The window is gone (window() answers null).
    bool windowGone = false;

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    PinnedContentPayload m_payload;
    std::shared_ptr<FakePinWindowHandle> m_window;

public:
    std::shared_ptr<FakePinnedImageZoomHUDPresenting::Record> zoomHUD;

private:
    mutable PinnedImageSessionController m_session;
};

class FakePinnedImageWindowControllerFactory : public PinnedImageWindowControllerMaking {
public:
    std::unique_ptr<PinnedImageWindowControlling>
    makeController(const PinnedContentPayload& payload, std::optional<QRectF> sourceWindowFrame,
                   std::optional<QRectF> preferredFrame, PinnedImageWindowCallbacks callbacks) override
    {
        sourceWindowFrames.push_back(sourceWindowFrame);
        auto controller = std::make_unique<FakePinnedImageWindowController>(
            payload, preferredFrame.value_or(defaultFrame), std::move(callbacks));
        controller->fakeWindow().attachedScreens = screens;
        made.push_back(controller.get());
        return controller;
    }

    QRectF defaultFrame{100, 100, 400, 200};
    std::vector<PinnedStickerScreenBounds> screens;
    std::vector<std::optional<QRectF>> sourceWindowFrames;
    // Every controller made, in order; owned by the manager (do not touch one after its pin closed
    // and the main queue ran).
    std::vector<FakePinnedImageWindowController*> made;
};

} // namespace tulvo
