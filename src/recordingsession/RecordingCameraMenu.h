#pragma once

// The camera bubble's context menu as a plain tree of values, built afresh from the options and
// capabilities each time it opens, and what each choice does to the options. The bubble's controller
// turns the tree into a menu (recordingchrome/RecordingCameraMenuPresenter.h), applies the chosen
// action, stores what changed and reconfigures the bubble; a corner choice it carries out itself.
//
// Two choices follow the capabilities: automatic framing, which no camera of the desktop offers
// (centerStageSupported stays false), and the blurred and removed backgrounds, which need a person
// segmenter the desktop does not have (backgroundEffectsSupported stays false). Without them the
// automatic-framing entry is left out, and so is the background submenu, unless the options hold a
// background effect (from an older settings file): then it offers "none", to turn it off.
//
// Pure functions; main thread by use (the texts come from the localizer).

#include "recordingsession/RecordingCameraOptions.h"

#include <QString>

#include <optional>
#include <vector>

namespace tulvo {

class Localizer;

// What one menu item does.
struct RecordingCameraAction {
    enum class Kind {
        // Set the bubble's width (`value`); 0 is automatic.
        size,
        // Set the zoom (`value`).
        zoom,
        shape,
        // Move the bubble to a corner of the region (the controller's).
        corner,
        background,
        border,
        // Choose a camera by id; none is the default camera.
        device,
        toggleMirror,
        toggleShadow,
        toggleCenterStage,
        // Zoom back to 1 and pan back to the centre.
        resetFraming,
    };

    Kind kind = Kind::resetFraming;
    // Of size and zoom.
    double value = 0;
    RecordingCameraShape shape = RecordingCameraShape::circle;
    RecordingCameraCorner corner = RecordingCameraCorner::bottomRight;
    RecordingCameraBackground background = RecordingCameraBackground::none;
    RecordingCameraBorder border = RecordingCameraBorder::white;
    std::optional<QString> deviceID{};

    static RecordingCameraAction ofSize(double points) { return {.kind = Kind::size, .value = points}; }
    static RecordingCameraAction ofZoom(double zoom) { return {.kind = Kind::zoom, .value = zoom}; }
    static RecordingCameraAction ofShape(RecordingCameraShape s) { return {.kind = Kind::shape, .shape = s}; }
    static RecordingCameraAction ofCorner(RecordingCameraCorner c)
    {
        return {.kind = Kind::corner, .corner = c};
    }
    static RecordingCameraAction ofBackground(RecordingCameraBackground b)
    {
        return {.kind = Kind::background, .background = b};
    }
    static RecordingCameraAction ofBorder(RecordingCameraBorder b)
    {
        return {.kind = Kind::border, .border = b};
    }
    static RecordingCameraAction ofDevice(std::optional<QString> id)
    {
        return {.kind = Kind::device, .deviceID = std::move(id)};
    }
    static RecordingCameraAction of(Kind kind) { return {.kind = kind}; }

    bool operator==(const RecordingCameraAction&) const = default;
};

// One entry of the menu.
struct RecordingCameraMenuNode {
    enum class Kind {
        // A choosable item (`action`).
        action,
        // An item that opens `children`.
        submenu,
        separator,
        // A line of explanation that cannot be chosen.
        hint,
    };

    // Empty for a separator.
    QString title{};
    Kind kind = Kind::separator;
    // Of an action entry.
    std::optional<RecordingCameraAction> action{};
    // Of a submenu entry.
    std::vector<RecordingCameraMenuNode> children{};
    // Shown checked. Never for separators, hints and submenus.
    bool isOn = false;
    // Can be chosen or opened. Never for separators and hints.
    bool isEnabled = false;

    bool operator==(const RecordingCameraMenuNode&) const = default;
};

namespace RecordingCameraMenu {

// The top level of the menu for these options.
std::vector<RecordingCameraMenuNode> nodes(const RecordingCameraOptions& options,
                                           const RecordingCameraCapabilities& capabilities,
                                           const Localizer& localizer);
// A zoom as "1x", "1.5x", "2.5x"; 1.25 gives "1.2x" (two significant digits).
QString zoomLabel(double zoom);
// The options after `action`; a corner changes nothing (placing the bubble is the controller's).
RecordingCameraOptions apply(const RecordingCameraAction& action, const RecordingCameraOptions& options);

} // namespace RecordingCameraMenu

} // namespace tulvo
