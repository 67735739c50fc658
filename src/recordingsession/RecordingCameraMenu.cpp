#include "recordingsession/RecordingCameraMenu.h"

#include "localization/Localizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tulvo {

namespace {

using Action = RecordingCameraAction;
using Node = RecordingCameraMenuNode;

// A zoom preset is checked when the zoom is closer to it than this.
constexpr double kZoomMatchTolerance = 0.01;

Node item(QString title, Action action, bool isOn, bool isEnabled = true)
{
    return {.title = std::move(title),
            .kind = Node::Kind::action,
            .action = std::move(action),
            .isOn = isOn,
            .isEnabled = isEnabled};
}

Node submenu(QString title, std::vector<Node> children, bool isEnabled = true)
{
    return {.title = std::move(title),
            .kind = Node::Kind::submenu,
            .children = std::move(children),
            .isEnabled = isEnabled};
}

Node separator()
{
    return {.kind = Node::Kind::separator};
}

Node hint(QString title)
{
    return {.title = std::move(title), .kind = Node::Kind::hint};
}

QString withValue(const Localizer& localizer, const QString& key, const QString& value)
{
    // A space, a middle dot, a space.
    return localizer.string(key) + QStringLiteral(" \u00B7 ") + value;
}

QString sizeLabel(double size, const Localizer& localizer)
{
    if (size <= 0) return localizer.string(u"record.camera.size.auto"_qs);
    if (const auto preset = matchingSizePreset(size)) return title(*preset, localizer);
    return localizer.text(u"record.camera.size.custom"_qs, static_cast<std::int64_t>(std::trunc(size)));
}

bool isPresetSize(double size, RecordingCameraSizePreset preset)
{
    return size > 0 && std::round(size) == points(preset);
}

} // namespace

QString RecordingCameraMenu::zoomLabel(double zoom)
{
    const double rounded = std::round(zoom * 100) / 100;
    // The C library's formatting, whose ties go to even: 1.25 shows as "1.2x".
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), rounded == std::trunc(rounded) ? "%.0fx" : "%.2gx", rounded);
    return QString::fromLatin1(text.data());
}

std::vector<RecordingCameraMenuNode>
RecordingCameraMenu::nodes(const RecordingCameraOptions& options,
                           const RecordingCameraCapabilities& capabilities, const Localizer& localizer)
{
    std::vector<Node> nodes;

    std::vector<Node> sizes{hint(localizer.string(u"record.camera.hint.size"_qs)),
                            item(localizer.string(u"record.camera.size.auto"_qs),
                                 Action::ofSize(RecordingCameraOptions::automaticSize), options.size <= 0)};
    for (const RecordingCameraSizePreset preset : kAllRecordingCameraSizePresets)
        sizes.push_back(item(title(preset, localizer), Action::ofSize(points(preset)),
                             isPresetSize(options.size, preset), points(preset) <= capabilities.maximumSide));
    nodes.push_back(
        submenu(withValue(localizer, u"record.camera.size"_qs, sizeLabel(options.size, localizer)),
                std::move(sizes)));

    std::vector<Node> zooms{hint(localizer.string(u"record.camera.hint.zoom"_qs))};
    for (const double zoom : RecordingCameraOptions::zoomPresets)
        zooms.push_back(
            item(zoomLabel(zoom), Action::ofZoom(zoom), std::abs(zoom - options.zoom) < kZoomMatchTolerance));
    nodes.push_back(
        submenu(withValue(localizer, u"record.camera.zoom"_qs, zoomLabel(options.zoom)), std::move(zooms)));

    std::vector<Node> shapes;
    for (const RecordingCameraShape shape : kAllRecordingCameraShapes)
        shapes.push_back(item(title(shape, localizer), Action::ofShape(shape), shape == options.shape));
    nodes.push_back(submenu(withValue(localizer, u"record.camera.shape"_qs, title(options.shape, localizer)),
                            std::move(shapes)));

    std::vector<Node> corners;
    for (const RecordingCameraCorner corner : kAllRecordingCameraCorners)
        corners.push_back(item(title(corner, localizer), Action::ofCorner(corner), false));
    nodes.push_back(submenu(localizer.string(u"record.camera.position"_qs), std::move(corners)));

    // Without a person segmenter only the plain background can be had: the submenu is there only to
    // turn off an effect an older settings file holds.
    if (capabilities.backgroundEffectsSupported || options.background != RecordingCameraBackground::none) {
        std::vector<Node> backgrounds;
        for (const RecordingCameraBackground background : kAllRecordingCameraBackgrounds) {
            if (!capabilities.backgroundEffectsSupported && background != RecordingCameraBackground::none)
                continue;
            backgrounds.push_back(item(title(background, localizer), Action::ofBackground(background),
                                       background == options.background));
        }
        nodes.push_back(submenu(
            withValue(localizer, u"record.camera.background"_qs, title(options.background, localizer)),
            std::move(backgrounds)));
    }

    nodes.push_back(separator());
    nodes.push_back(item(localizer.string(u"record.camera.mirror"_qs), Action::of(Action::Kind::toggleMirror),
                         options.mirrored));

    std::vector<Node> borders;
    for (const RecordingCameraBorder border : kAllRecordingCameraBorders)
        borders.push_back(item(title(border, localizer), Action::ofBorder(border), border == options.border));
    nodes.push_back(
        submenu(withValue(localizer, u"record.camera.border"_qs, title(options.border, localizer)),
                std::move(borders), options.drawsChrome()));
    nodes.push_back(item(localizer.string(u"record.camera.shadow"_qs), Action::of(Action::Kind::toggleShadow),
                         options.shadow, options.drawsChrome()));

    const bool offersDevices = capabilities.cameraOrder.size() >= 2;
    if (offersDevices) {
        std::vector<Node> devices{item(localizer.string(u"record.camera.device.default"_qs),
                                       Action::ofDevice(std::nullopt), !options.deviceID.has_value())};
        for (const QString& id : capabilities.cameraOrder) {
            const auto named = capabilities.cameras.find(id);
            devices.push_back(item(named != capabilities.cameras.end() ? named->second : id,
                                   Action::ofDevice(id), options.deviceID == id));
        }
        nodes.push_back(separator());
        nodes.push_back(submenu(localizer.string(u"record.camera.device"_qs), std::move(devices)));
    }
    if (capabilities.centerStageSupported) {
        if (!offersDevices) nodes.push_back(separator());
        nodes.push_back(item(localizer.string(u"record.camera.centerStage"_qs),
                             Action::of(Action::Kind::toggleCenterStage), options.centerStage));
    }

    nodes.push_back(separator());
    nodes.push_back(item(localizer.string(u"record.camera.resetFraming"_qs),
                         Action::of(Action::Kind::resetFraming), false,
                         options.zoom > 1 || options.pan != QPointF(0, 0)));
    return nodes;
}

RecordingCameraOptions RecordingCameraMenu::apply(const RecordingCameraAction& action,
                                                  const RecordingCameraOptions& options)
{
    RecordingCameraOptions result = options;
    switch (action.kind) {
    case Action::Kind::size: result.size = action.value; break;
    case Action::Kind::zoom:
        result.zoom = std::isnan(action.value) ? RecordingCameraOptions::minimumZoom
                                               : std::clamp(action.value, RecordingCameraOptions::minimumZoom,
                                                            RecordingCameraOptions::maximumZoom);
        break;
    case Action::Kind::shape: result.shape = action.shape; break;
    case Action::Kind::corner: break;
    case Action::Kind::background: result.background = action.background; break;
    case Action::Kind::border: result.border = action.border; break;
    case Action::Kind::device: result.deviceID = action.deviceID; break;
    case Action::Kind::toggleMirror: result.mirrored = !result.mirrored; break;
    case Action::Kind::toggleShadow: result.shadow = !result.shadow; break;
    case Action::Kind::toggleCenterStage: result.centerStage = !result.centerStage; break;
    case Action::Kind::resetFraming:
        result.zoom = RecordingCameraOptions::minimumZoom;
        result.pan = QPointF(0, 0);
        break;
    }
    return result;
}

} // namespace tulvo
