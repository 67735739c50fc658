#include "recordingsession/RecordingCameraMenu.h"

#include "fakes/KeyLocalizer.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace recording_camera_menu_test {

using Action = RecordingCameraAction;
using Node = RecordingCameraMenuNode;

const KeyLocalizer kTexts;

std::vector<Node> menu(const RecordingCameraOptions& options,
                       const RecordingCameraCapabilities& capabilities = {})
{
    return RecordingCameraMenu::nodes(options, capabilities, kTexts);
}

// The titles of the entries, separators as "-".
QStringList titles(const std::vector<Node>& nodes)
{
    QStringList result;
    for (const Node& node : nodes)
        result << (node.kind == Node::Kind::separator ? u"-"_qs : node.title);
    return result;
}

const Node& entry(const std::vector<Node>& nodes, const QString& titlePrefix)
{
    for (const Node& node : nodes)
        if (node.kind != Node::Kind::separator && node.title.startsWith(titlePrefix)) return node;
    static const Node missing{.title = u"(missing)"_qs};
    ADD_FAILURE() << "no entry " << titlePrefix.toStdString();
    return missing;
}

// The checked children of a submenu.
QStringList checked(const Node& submenu)
{
    QStringList result;
    for (const Node& child : submenu.children)
        if (child.isOn) result << child.title;
    return result;
}

TEST(RecordingCameraMenu, ZoomLabels)
{
    struct Case {
        double zoom;
        const char* label;
    };
    for (const Case& c : {Case{1, "1x"}, Case{2, "2x"}, Case{1.5, "1.5x"}, Case{2.5, "2.5x"},
                          Case{1.25, "1.2x"}, Case{1.999, "2x"}, Case{1.26, "1.3x"}})
        EXPECT_EQ(RecordingCameraMenu::zoomLabel(c.zoom), QString::fromLatin1(c.label)) << c.zoom;
}

TEST(RecordingCameraMenu, TopLevelFollowsTheCapabilities)
{
    const RecordingCameraOptions options;
    // One camera, nothing optional: no device submenu, no automatic framing, no background effects.
    EXPECT_EQ(titles(menu(options)),
              (QStringList{u"record.camera.size \u00B7 record.camera.size.auto"_qs,
                           u"record.camera.zoom \u00B7 1x"_qs,
                           u"record.camera.shape \u00B7 record.camera.shape.circle"_qs,
                           u"record.camera.position"_qs, u"-"_qs, u"record.camera.mirror"_qs,
                           u"record.camera.border \u00B7 record.camera.border.white"_qs,
                           u"record.camera.shadow"_qs, u"-"_qs, u"record.camera.resetFraming"_qs}));

    // Every capability: background, devices (after a separator), automatic framing right after them.
    RecordingCameraCapabilities all({{u"a"_qs, u"Front"_qs}, {u"b"_qs, u"Back"_qs}, {u"c"_qs, u"Desk"_qs}},
                                    1000, true);
    all.backgroundEffectsSupported = true;
    all.cameras.erase(u"c"_qs);
    const std::vector<Node> full = menu(options, all);
    EXPECT_EQ(titles(full),
              (QStringList{
                  u"record.camera.size \u00B7 record.camera.size.auto"_qs, u"record.camera.zoom \u00B7 1x"_qs,
                  u"record.camera.shape \u00B7 record.camera.shape.circle"_qs, u"record.camera.position"_qs,
                  u"record.camera.background \u00B7 record.camera.background.none"_qs, u"-"_qs,
                  u"record.camera.mirror"_qs, u"record.camera.border \u00B7 record.camera.border.white"_qs,
                  u"record.camera.shadow"_qs, u"-"_qs, u"record.camera.device"_qs,
                  u"record.camera.centerStage"_qs, u"-"_qs, u"record.camera.resetFraming"_qs}));
    const Node& devices = entry(full, u"record.camera.device"_qs);
    // Default first; a camera without a name is listed under its id.
    EXPECT_EQ(titles(devices.children),
              (QStringList{u"record.camera.device.default"_qs, u"Front"_qs, u"Back"_qs, u"c"_qs}));
    EXPECT_EQ(devices.children[2].action, Action::ofDevice(u"b"_qs));
    EXPECT_EQ(checked(devices), QStringList{u"record.camera.device.default"_qs});
    EXPECT_EQ(entry(full, u"record.camera.background"_qs).children.size(), 3u);

    // One camera with automatic framing: a separator stands in for the device submenu.
    const std::vector<Node> oneCamera =
        menu(options, RecordingCameraCapabilities({{u"a"_qs, u"Front"_qs}}, 1000, true));
    ASSERT_EQ(oneCamera.size(), 12u);
    EXPECT_EQ(oneCamera[8].kind, Node::Kind::separator);
    EXPECT_EQ(oneCamera[9].action, Action::of(Action::Kind::toggleCenterStage));

    // A device that is not listed checks nothing.
    RecordingCameraOptions gone = options;
    gone.deviceID = u"z"_qs;
    EXPECT_TRUE(checked(entry(menu(gone, all), u"record.camera.device"_qs)).isEmpty());

    // Separators and hints can be neither chosen nor checked.
    for (const Node& node : full) {
        if (node.kind == Node::Kind::separator) {
            EXPECT_FALSE(node.isOn || node.isEnabled);
        }
        for (const Node& child : node.children) {
            if (child.kind == Node::Kind::hint) {
                EXPECT_FALSE(child.isOn || child.isEnabled);
            }
        }
    }
}

TEST(RecordingCameraMenu, BackgroundEffectsWithoutASegmenterOnlyTurnOff)
{
    RecordingCameraOptions options;
    options.background = RecordingCameraBackground::remove;
    const std::vector<Node> nodes = menu(options);
    const Node& background = entry(nodes, u"record.camera.background"_qs);
    ASSERT_EQ(background.children.size(), 1u);
    EXPECT_EQ(background.children[0].action, Action::ofBackground(RecordingCameraBackground::none));
    EXPECT_FALSE(background.children[0].isOn);
    // A removed background draws no chrome: border and shadow are there but cannot be chosen.
    EXPECT_FALSE(entry(nodes, u"record.camera.border"_qs).isEnabled);
    EXPECT_FALSE(entry(nodes, u"record.camera.shadow"_qs).isEnabled);
    options.background = RecordingCameraBackground::blur;
    EXPECT_TRUE(entry(menu(options), u"record.camera.border"_qs).isEnabled);
}

TEST(RecordingCameraMenu, SizeEntries)
{
    struct Case {
        double size;
        QString title;
        QStringList checked;
    };
    for (const Case& c : {
             Case{
                 0, u"record.camera.size \u00B7 record.camera.size.auto"_qs, {u"record.camera.size.auto"_qs}},
             Case{160.4,
                  u"record.camera.size \u00B7 record.camera.size.medium"_qs,
                  {u"record.camera.size.medium"_qs}},
             Case{150, u"record.camera.size \u00B7 record.camera.size.custom|150"_qs, {}},
             Case{150.9, u"record.camera.size \u00B7 record.camera.size.custom|150"_qs, {}},
         }) {
        RecordingCameraOptions options;
        options.size = c.size;
        const std::vector<Node> nodes = menu(options);
        const Node& size = nodes[0];
        EXPECT_EQ(size.title, c.title) << c.size;
        EXPECT_EQ(checked(size), c.checked) << c.size;
        EXPECT_EQ(size.children[0].kind, Node::Kind::hint);
    }
    // Presets wider than the region allows cannot be chosen.
    const std::vector<Node> nodes =
        menu(RecordingCameraOptions{}, RecordingCameraCapabilities({}, 150, false));
    const Node& limited = nodes[0];
    ASSERT_EQ(limited.children.size(), 5u);
    EXPECT_TRUE(limited.children[2].isEnabled);
    EXPECT_FALSE(limited.children[3].isEnabled);
    EXPECT_FALSE(limited.children[4].isEnabled);
    EXPECT_EQ(limited.children[4].action, Action::ofSize(220));
    const std::vector<Node> unlimited = menu(RecordingCameraOptions{});
    for (const Node& child : unlimited[0].children) {
        if (child.kind == Node::Kind::action) {
            EXPECT_TRUE(child.isEnabled);
        }
    }
}

TEST(RecordingCameraMenu, ZoomEntriesAndReset)
{
    struct Case {
        double zoom;
        QPointF pan;
        QStringList checked;
        bool resetEnabled;
    };
    for (const Case& c : {Case{1.26, {0, 0}, {}, true}, Case{1.255, {0, 0}, {u"1.2x"_qs}, true},
                          Case{1, {0, 0}, {u"1x"_qs}, false}, Case{1, {0.2, 0}, {u"1x"_qs}, true}}) {
        RecordingCameraOptions options;
        options.zoom = c.zoom;
        options.pan = c.pan;
        const std::vector<Node> nodes = menu(options);
        EXPECT_EQ(checked(nodes[1]), c.checked) << c.zoom;
        EXPECT_EQ(nodes.back().isEnabled, c.resetEnabled) << c.zoom;
        EXPECT_FALSE(nodes.back().isOn);
    }
    RecordingCameraOptions options;
    options.zoom = 1.5;
    EXPECT_EQ(menu(options)[1].title, u"record.camera.zoom \u00B7 1.5x"_qs);
}

TEST(RecordingCameraMenu, ApplyChangesOnlyWhatTheActionNames)
{
    const RecordingCameraOptions base{.enabled = true,
                                      .deviceID = u"a"_qs,
                                      .size = 160,
                                      .zoom = 1.5,
                                      .pan = {0.5, -0.5},
                                      .quality = RecordingCameraQuality::hd1080};
    const auto with = [&](auto change) {
        RecordingCameraOptions expected = base;
        change(expected);
        return expected;
    };
    using O = RecordingCameraOptions;
    struct Case {
        Action action;
        O expected;
    };
    for (const Case& c : {
             Case{Action::ofZoom(5), with([](O& o) { o.zoom = 2.5; })},
             Case{Action::ofZoom(0.5), with([](O& o) { o.zoom = 1; })},
             Case{Action::ofSize(0), with([](O& o) { o.size = 0; })},
             Case{Action::ofCorner(RecordingCameraCorner::topLeft), base},
             Case{Action::ofShape(RecordingCameraShape::wide),
                  with([](O& o) { o.shape = RecordingCameraShape::wide; })},
             Case{Action::ofBackground(RecordingCameraBackground::blur),
                  with([](O& o) { o.background = RecordingCameraBackground::blur; })},
             Case{Action::ofBorder(RecordingCameraBorder::none),
                  with([](O& o) { o.border = RecordingCameraBorder::none; })},
             // The new camera's framing is the controller's to load: zoom and pan stay.
             Case{Action::ofDevice(std::nullopt), with([](O& o) { o.deviceID.reset(); })},
             Case{Action::of(Action::Kind::toggleMirror), with([](O& o) { o.mirrored = true; })},
             Case{Action::of(Action::Kind::toggleShadow), with([](O& o) { o.shadow = false; })},
             Case{Action::of(Action::Kind::toggleCenterStage), with([](O& o) { o.centerStage = true; })},
             Case{Action::of(Action::Kind::resetFraming), with([](O& o) {
                      o.zoom = 1;
                      o.pan = {0, 0};
                  })},
         })
        EXPECT_EQ(RecordingCameraMenu::apply(c.action, base), c.expected) << static_cast<int>(c.action.kind);
}

} // namespace recording_camera_menu_test
} // namespace tulvo
