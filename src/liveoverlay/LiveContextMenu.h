#pragma once

// The right-click menu of the live drawing overlay as plain data: what a menu is built for (the
// context), what the hosting feature offers (the environment), the rows (nodes), the command chosen
// (an action), the stroke-size presets, the host's interface, and the builders that turn a context
// into rows. Nothing here refers to a widget: one presenter in the view area makes the Qt menu.
//
// Every value is copyable and compares by value. Main thread (the builders only read the localizer).

#include "annotation/RGBAColor.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveSizePreset.h"
#include "liveoverlay/LiveTools.h"
#include "liveoverlay/PresentationScope.h"

#include <QString>
#include <Qt>

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace tulvo {

class Localizer;
class LiveAnnotationCanvas;

// The title key of a preset: "present.size.thin" ...
QString titleKey(LiveSizePreset preset);
// The preset whose width for `base` (value(preset, base)) lies strictly closer to `width` than the
// tolerance (0.15 × base, at least 1), trying thin, regular, bold, heavy; none for a base that is
// not above 0 or a width that is not a number.
std::optional<LiveSizePreset> matchingSizePreset(double width, double base);

// A key equivalent shown beside a row: the key's text and its modifiers (Ctrl stands for the
// command key).
struct LiveContextMenuKey {
    QString key;
    Qt::KeyboardModifiers modifiers{};

    // Escape (U+001B) and Backspace (U+0008), without modifiers.
    static LiveContextMenuKey escape();
    static LiveContextMenuKey deleteKey();

    bool operator==(const LiveContextMenuKey&) const = default;
};

// One effect toggle a host offers; `title` is already localised and `id` comes back in the action.
struct LiveContextMenuEffectRow {
    int id = 0;
    QString title;
    bool isOn = false;
    std::optional<LiveContextMenuKey> keyEquivalent = std::nullopt;

    // "1" to "9" for the rows at 0 to 8; none for any other position.
    static std::optional<LiveContextMenuKey> digitKey(int index);

    bool operator==(const LiveContextMenuEffectRow&) const = default;
};

// What the hosting feature offers in its menus now.
struct LiveContextMenuEnvironment {
    // The tools listed in the canvas menu, in order; may be empty.
    std::vector<annotation::AnnotationTool> tools{};
    LiveAnnotationBackdrop backdrop = LiveAnnotationBackdrop::none;
    bool offersBackdrop = false;
    // Empty: no effects submenu.
    std::vector<LiveContextMenuEffectRow> effects{};
    // None: no magnifier row; a value: the row, on when true.
    std::optional<bool> magnifier = std::nullopt;
    bool offersPassthrough = false;
    bool offersExit = false;
    // The toolbar menu's row that puts the toolbar back in its default place.
    bool offersToolbarReset = false;
    // None: no scope row.
    std::optional<PresentationScope> scope = std::nullopt;
    bool offersSnapshot = false;

    bool operator==(const LiveContextMenuEnvironment&) const = default;
};

// A command chosen in a menu. The first five kinds and the window-level ones go to the host; the
// editing ones are carried out by the canvas.
struct LiveContextMenuAction {
public:
    enum class Kind {
        color,
        tool,
        backdrop,
        effect,
        snapshot,
        size,
        toggleMagnifier,
        passthrough,
        exitPresentation,
        resetToolbarPosition,
        toggleScope,
        undo,
        redo,
        clearScreen,
        editLabel,
        removeLeader,
        duplicate,
        bringToFront,
        sendToBack,
        deleteSelection,
        deselect,
    };

    static LiveContextMenuAction color(annotation::RGBAColor color);
    static LiveContextMenuAction tool(annotation::AnnotationTool tool);
    static LiveContextMenuAction backdrop(LiveAnnotationBackdrop backdrop);
    static LiveContextMenuAction effect(int id);
    static LiveContextMenuAction snapshot(bool withBackground);
    static LiveContextMenuAction size(LiveSizePreset preset);
    // One of the kinds without a payload (toggleMagnifier ... deselect).
    static LiveContextMenuAction command(Kind kind);

    Kind kind() const { return m_kind; }
    // The payload of each kind; none for the other kinds.
    std::optional<annotation::RGBAColor> pickedColor() const;
    std::optional<annotation::AnnotationTool> pickedTool() const;
    std::optional<LiveAnnotationBackdrop> pickedBackdrop() const;
    std::optional<int> effectID() const;
    std::optional<bool> withBackground() const;
    std::optional<LiveSizePreset> sizePreset() const;

    // Same kind and payload; colours compare component by component.
    bool operator==(const LiveContextMenuAction&) const = default;

private:
    using Payload = std::variant<std::monostate, annotation::RGBAColor, annotation::AnnotationTool,
                                 LiveAnnotationBackdrop, int, bool, LiveSizePreset>;
    LiveContextMenuAction(Kind kind, Payload payload) : m_kind(kind), m_payload(payload) {}

    Kind m_kind;
    Payload m_payload;
};

// One row of a menu.
struct LiveContextMenuNode {
    struct Submenu {
        std::vector<LiveContextMenuNode> children;
        bool operator==(const Submenu&) const = default;
    };
    struct ColorStrip {
        annotation::RGBAColor current;
        bool operator==(const ColorStrip&) const = default;
    };
    struct Separator {
        bool operator==(const Separator&) const = default;
    };
    using Content = std::variant<LiveContextMenuAction, Submenu, ColorStrip, Separator>;

    // Localised; empty for separators and colour strips.
    QString title;
    Content content;
    // Shown with a check mark.
    bool isOn = false;
    bool isEnabled = true;
    std::optional<LiveContextMenuKey> keyEquivalent = std::nullopt;
    // The name of the row's symbol (see ui/SymbolRegistry.h).
    std::optional<QString> symbol = std::nullopt;

    // Empty title, not on, not enabled.
    static LiveContextMenuNode separator();
    // The action of an action row; none for the other rows.
    std::optional<LiveContextMenuAction> action() const;

    bool isSeparator() const { return std::holds_alternative<Separator>(content); }
    const std::vector<LiveContextMenuNode>* children() const;

    bool operator==(const LiveContextMenuNode&) const = default;
};

// What one menu is built for.
struct LiveContextMenuContext {
    // A summary of the selection a click on an element acts on.
    struct Selection {
        int count = 0;
        // Exactly one element, a text or a step badge.
        bool hasEditableLabel = false;
        // A selected step badge has a leader line.
        bool hasLeader = false;
        // A selected element whose size the presets change.
        bool hasSizeableStroke = false;
        bool operator==(const Selection&) const = default;
    };

    // What was right-clicked: drawn elements (with the selection), empty canvas, or the host's
    // toolbar.
    struct Target {
        enum class Kind { elements, canvas, toolbar };
        Kind kind = Kind::canvas;
        // Only for `elements`.
        Selection selection{};

        static Target elements(Selection selection) { return {Kind::elements, selection}; }
        static Target canvas() { return {Kind::canvas, {}}; }
        static Target toolbar() { return {Kind::toolbar, {}}; }
        bool operator==(const Target&) const = default;
    };

    // `canUndo` absent stores `hasInk` in its place.
    LiveContextMenuContext(Target target, annotation::AnnotationTool tool, annotation::RGBAColor color,
                           std::optional<LiveSizePreset> sizePreset, bool hasInk, std::optional<bool> canUndo,
                           bool canRedo, LiveContextMenuEnvironment environment);

    Target target;
    annotation::AnnotationTool tool;
    // The colour the colour strip marks as current.
    annotation::RGBAColor color;
    // The preset the current stroke width matches; none when none does.
    std::optional<LiveSizePreset> sizePreset;
    bool hasInk;
    bool canUndo;
    bool canRedo;
    LiveContextMenuEnvironment environment;

    bool operator==(const LiveContextMenuContext&) const = default;
};

// The feature that hosts a live canvas and owns its menu's host actions (the recording session's
// annotation controller, the presentation controller). The canvas keeps a non-owning pointer.
class LiveContextMenuHost {
public:
    virtual ~LiveContextMenuHost() = default;

    // Asked once per right click; none: no menu opens.
    virtual std::optional<LiveContextMenuEnvironment>
    contextMenuEnvironment(LiveAnnotationCanvas& canvas) = 0;
    // Carries out an action the canvas hands on (colour, tool, backdrop, effect, snapshot and the
    // window-level commands).
    virtual void perform(const LiveContextMenuAction& action, LiveAnnotationCanvas& canvas) = 0;
    // Once after every menu the canvas opened has closed, whether or not a row was chosen.
    virtual void contextMenuDidClose(LiveAnnotationCanvas& canvas) { static_cast<void>(canvas); }

protected:
    LiveContextMenuHost() = default;
    LiveContextMenuHost(const LiveContextMenuHost&) = default;
    LiveContextMenuHost& operator=(const LiveContextMenuHost&) = default;
};

// The builders: a context in, the rows of its menu out. They read the context and the texts only and
// make a new list on every call.
namespace LiveContextMenu {

// The rows of the body and the exits a host offers (backdrop, effects, magnifier, scope, snapshot;
// pass-through and exit).
struct HostRows {
    std::vector<LiveContextMenuNode> body;
    std::vector<LiveContextMenuNode> exits;
};

// The colours of every colour strip: the toolbar's six-colour palette.
std::span<const annotation::RGBAColor> palette();
// "present.color.red" ... "present.color.black" for a palette colour (all four components equal),
// else "present.color.custom".
QString colorTitleKey(const annotation::RGBAColor& color);

// The rows for the context's target: canvas, toolbar or elements.
std::vector<LiveContextMenuNode> nodes(const LiveContextMenuContext& context, const Localizer& texts);
std::vector<LiveContextMenuNode> canvasNodes(const LiveContextMenuContext& context, const Localizer& texts);
std::vector<LiveContextMenuNode> elementNodes(const LiveContextMenuContext& context,
                                              const LiveContextMenuContext::Selection& selection,
                                              const Localizer& texts);
// At most: reset toolbar, scope, snapshot, pass-through; no separators.
std::vector<LiveContextMenuNode> toolbarNodes(const LiveContextMenuContext& context, const Localizer& texts);
// "Size · <preset>" with the four presets, the current one on.
LiveContextMenuNode sizeNode(std::optional<LiveSizePreset> current, bool enabled, const Localizer& texts);
HostRows hostRows(const LiveContextMenuEnvironment& environment, const Localizer& texts);
// Titled with the scope it switches to.
LiveContextMenuNode scopeNode(PresentationScope scope, const Localizer& texts);
LiveContextMenuNode snapshotNode(const Localizer& texts);

} // namespace LiveContextMenu

} // namespace tulvo
