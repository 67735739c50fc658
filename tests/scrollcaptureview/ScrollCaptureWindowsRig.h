#pragma once

// What the tests of the scrolling capture's windows share: the services the windows are made with,
// one screen of known size, and the model.

#include "fakes/FakeDesktopAppearance.h"
#include "fakes/FixedCompositing.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "scrollcapture/ScrollCaptureHUDModel.h"
#include "scrollcaptureview/ScrollCaptureChrome.h"

#include <memory>

namespace tulvo::testing {

struct ScrollCaptureWindowsRig {
    ScrollCaptureWindowsRig() { widgetApplication(); }

    ScrollCaptureChromeDeps deps(bool composites = true)
    {
        ScrollCaptureChromeDeps made;
        made.texts = texts.get();
        made.sharingType = [this] { return sharingType; };
        made.appearance = &appearance;
        made.compositing = std::make_shared<FixedCompositing>(composites);
        return made;
    }

    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    FakeDesktopAppearance appearance;
    CaptureSharingType sharingType = CaptureSharingType::readOnly;
    ScrollCaptureHUDModel model;
    // One screen with a panel along its top.
    std::vector<ScrollChromeScreen> screens{{QRectF(0, 0, 1280, 720), QRectF(0, 30, 1280, 690)}};
};

} // namespace tulvo::testing
