#pragma once

// The presentation controller of the tests, over in-memory windows, desktop, keyboard, clock,
// settings and screen grabs, with counters of its broadcasts.

#include "PresentationFakes.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakeEditorClipboard.h"
#include "fakes/FakeToasts.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "livedrawing/LiveDrawingHostRig.h"
#include "platform/SyntheticEvents.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::presentation_testing {

inline const PresentationScreen kLeftDisplay{1, QRect(0, 0, 1440, 900), QRect(0, 30, 1440, 870), 2.0};
inline const PresentationScreen kRightDisplay{2, QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080), 1.0};

// A presentation controller over in-memory windows, desktop, menus, keyboard, effects and screen
// grabs, on the settings, clock and main queue it is given (a test of another feature shares them
// with its own), counting its broadcasts.
class PresentationRig {
public:
    PresentationRig(settings_testing::SettingsRig& settings, std::shared_ptr<ManualClock> manualClock,
                    std::shared_ptr<ManualMainQueue> queue)
        : clock(std::move(manualClock)), mainQueue(std::move(queue)), rig(settings)
    {
        desktop.displays = {kLeftDisplay, kRightDisplay};
        desktop.pointer = QPoint(100, 100);
    }

    // The controller, made on first use so a test can set the build or the settings first.
    PresentationController& controller()
    {
        if (!m_controller) {
            m_controller = std::make_unique<PresentationController>(PresentationController::Deps{
                .settings = *rig.service,
                .desktop = desktop,
                .windows = windows,
                .menus = menus,
                .keyboard = keyboard.monitor(target),
                .mainQueue = mainQueue,
                .executor = executor,
                .displays = displays,
                .toasts = toasts,
                .texts = texts,
                .pasteboard = pasteboard,
                .makeEffects =
                    [this](PresentationEffectsControl::SurfaceSupplier surfaces) {
                        surfaceSupplier = surfaces;
                        auto made = std::make_unique<FakeEffects>(*rig.service, std::move(surfaces), target);
                        effects = made.get();
                        return made;
                    },
                .target = target,
            });
            m_controller->onStateChange = [this] { ++stateChanges; };
            m_subscription = m_controller->didChange.subscribe([this] { ++notices; });
            m_controller->onSnapshot = [this](const QByteArray& png) { snapshots.push_back(png); };
        }
        return *m_controller;
    }

    // The controller goes, as at the program's end.
    void destroyController()
    {
        m_subscription = Subscription();
        m_controller.reset();
        effects = nullptr;
    }

    const PresentationSettings& settings() const { return rig.service->current<PresentationSettings>(); }
    SettingsService& service() { return *rig.service; }

    // A modifier change seen by the desktop-wide keyboard watcher, `after` seconds from the last.
    void modifiers(std::uint64_t flags, double after = 0.05) { keyboard.modifiers(flags, after); }
    // A key press seen by the desktop-wide keyboard watcher.
    void globalKey(std::uint16_t keyCode, std::uint64_t flags = 0) { keyboard.key(keyCode, flags); }
    // A key press in one of the surfaces.
    bool key(std::uint16_t keyCode, std::uint64_t flags = 0)
    {
        return controller().handleOwnKeyPress(PresentationKeyPress::fromKeyCode(keyCode, flags));
    }

    FakeSurface& surface(PresentationDisplayID displayID)
    {
        FakeSurface* found = windows.surface(displayID);
        EXPECT_NE(found, nullptr) << "no surface on display " << displayID;
        return *found;
    }

    BuildTarget target{BuildProduct::tulvo, BuildChannel::direct};
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ManualMainQueue> mainQueue;
    settings_testing::SettingsRig& rig;
    FakeDesktop desktop;
    FakeWindows windows{mainQueue, clock};
    FakeMenus menus;
    ManualExecutor executor;
    FakeDisplayCapturer displays;
    FakeToasts toasts;
    KeyLocalizer texts;
    FakeEditorClipboard pasteboard;
    livedrawing_testing::LiveDrawingKeyboardRig keyboard{clock};
    FakeEffects* effects = nullptr;
    // What the controller handed its effects.
    PresentationEffectsControl::SurfaceSupplier surfaceSupplier;
    int stateChanges = 0;
    int notices = 0;
    std::vector<QByteArray> snapshots;

private:
    std::unique_ptr<PresentationController> m_controller;
    Subscription m_subscription;
};

// The settings, clock and main queue of a presentation test of its own.
struct PresentationRigServices {
    std::shared_ptr<ManualClock> ownClock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> ownMainQueue = std::make_shared<ManualMainQueue>(ownClock);
    settings_testing::SettingsRig ownSettings;
};

class PresentationControllerFixture : public ::testing::Test,
                                      private PresentationRigServices,
                                      public PresentationRig {
public:
    PresentationControllerFixture() : PresentationRig(ownSettings, ownClock, ownMainQueue) {}
};

} // namespace tulvo::presentation_testing
