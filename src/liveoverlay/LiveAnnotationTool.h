#pragma once

// The tools of live drawing on the screen (presentation mode and the recording session). Those that
// draw an element are the annotation editor's own tools (annotation::AnnotationTool, whose objects
// in editor/EditorTool.h say what they draft, how they are sized and which cursor they show); two
// more exist only live: the laser pointer, whose trail is no element, and the eraser. Each live tool
// adds what only the live hosts show: the single-key shortcut, the symbol on buttons and menu items,
// the title's localization key and the default stroke width. Two fixed sets say which tools each
// host offers.
//
// The text form of a tool (rawName) is its live name: "pen", "highlighter", "arrow", "line",
// "rectangle", "ellipse", "text", "step", "laser", "eraser".

#include "annotation/AnnotationKind.h"
#include "annotation/AnnotationTool.h"
#include "core/NameTable.h"
#include "editor/EditorTool.h"

#include <QStringView>

#include <array>
#include <compare>
#include <optional>
#include <span>
#include <variant>

namespace tulvo {

// The tools no editor tool is: they make no element.
enum class LiveOnlyTool { laser, eraser };

// One live tool: an editor tool that draws an element, or a live-only tool. Only the ten constants
// below exist.
class LiveAnnotationTool {
public:
    static const LiveAnnotationTool pen;
    static const LiveAnnotationTool highlighter;
    static const LiveAnnotationTool arrow;
    static const LiveAnnotationTool line;
    static const LiveAnnotationTool rectangle;
    static const LiveAnnotationTool ellipse;
    static const LiveAnnotationTool text;
    static const LiveAnnotationTool step;
    static const LiveAnnotationTool laser;
    static const LiveAnnotationTool eraser;

    // The pen.
    constexpr LiveAnnotationTool() = default;

    // The live tool that is the editor tool; none for editor tools live drawing does not offer.
    static std::optional<LiveAnnotationTool> drawing(annotation::AnnotationTool tool);

    // The editor tool that builds and renders the element; none for the live-only tools.
    constexpr std::optional<annotation::AnnotationTool> editorTool() const
    {
        if (const auto* drawn = std::get_if<annotation::AnnotationTool>(&m_tool)) return *drawn;
        return std::nullopt;
    }
    constexpr std::optional<LiveOnlyTool> liveOnlyTool() const
    {
        if (const auto* only = std::get_if<LiveOnlyTool>(&m_tool)) return *only;
        return std::nullopt;
    }

    constexpr bool operator==(const LiveAnnotationTool&) const = default;
    constexpr std::strong_ordering operator<=>(const LiveAnnotationTool&) const = default;

private:
    constexpr explicit LiveAnnotationTool(annotation::AnnotationTool tool) : m_tool(tool) {}
    constexpr explicit LiveAnnotationTool(LiveOnlyTool tool) : m_tool(tool) {}

    std::variant<annotation::AnnotationTool, LiveOnlyTool> m_tool{annotation::AnnotationTool::freehand};
};

inline constexpr LiveAnnotationTool LiveAnnotationTool::pen{annotation::AnnotationTool::freehand};
inline constexpr LiveAnnotationTool LiveAnnotationTool::highlighter{annotation::AnnotationTool::highlighter};
inline constexpr LiveAnnotationTool LiveAnnotationTool::arrow{annotation::AnnotationTool::arrow};
inline constexpr LiveAnnotationTool LiveAnnotationTool::line{annotation::AnnotationTool::line};
inline constexpr LiveAnnotationTool LiveAnnotationTool::rectangle{annotation::AnnotationTool::rectangle};
inline constexpr LiveAnnotationTool LiveAnnotationTool::ellipse{annotation::AnnotationTool::ellipse};
inline constexpr LiveAnnotationTool LiveAnnotationTool::text{annotation::AnnotationTool::text};
inline constexpr LiveAnnotationTool LiveAnnotationTool::step{annotation::AnnotationTool::stepBadge};
inline constexpr LiveAnnotationTool LiveAnnotationTool::laser{LiveOnlyTool::laser};
inline constexpr LiveAnnotationTool LiveAnnotationTool::eraser{LiveOnlyTool::eraser};

inline constexpr auto kLiveAnnotationToolNames = makeNameTable<LiveAnnotationTool>({
    {LiveAnnotationTool::pen, u"pen"},
    {LiveAnnotationTool::highlighter, u"highlighter"},
    {LiveAnnotationTool::arrow, u"arrow"},
    {LiveAnnotationTool::line, u"line"},
    {LiveAnnotationTool::rectangle, u"rectangle"},
    {LiveAnnotationTool::ellipse, u"ellipse"},
    {LiveAnnotationTool::text, u"text"},
    {LiveAnnotationTool::step, u"step"},
    {LiveAnnotationTool::laser, u"laser"},
    {LiveAnnotationTool::eraser, u"eraser"},
});
constexpr const auto& nameTable(std::type_identity<LiveAnnotationTool>)
{
    return kLiveAnnotationToolNames;
}

// One lower-case character: "p", "h", "a", "l", "r", "o", "t", "n", "q", "e".
QStringView shortcutKey(LiveAnnotationTool tool);
// The symbol name shown on buttons and menu items (resources/symbols).
QStringView symbol(LiveAnnotationTool tool);
// The localization key of the tool's title.
QStringView titleKey(LiveAnnotationTool tool);
// Points: 8 for the highlighter, 6 for the arrow, 4 for every other tool (the laser and the eraser
// too, although they draw nothing).
double defaultLineWidth(LiveAnnotationTool tool);
// True for the eight tools that draw a document element; false for the laser and the eraser.
bool createsElement(LiveAnnotationTool tool);
// The engine tool that builds and renders the element; none for the laser (its trail is no element)
// and the eraser.
std::optional<annotation::AnnotationTool> engineTool(LiveAnnotationTool tool);
// The pointer over empty canvas while the tool is active, in the editor's terms: the brush for the
// pen, the highlighter and the line, the I-beam for text, the next badge for the step tool, else the
// crosshair.
editor::ToolCursor hoverCursor(LiveAnnotationTool tool);
// The tool's size is a font size (the wheel over its elements changes their font size, as in the
// editor): text and step badges.
bool isLettering(LiveAnnotationTool tool);

namespace LiveTools {

// Every tool in declaration order.
inline constexpr std::array<LiveAnnotationTool, 10> allCases{
    LiveAnnotationTool::pen,    LiveAnnotationTool::highlighter, LiveAnnotationTool::arrow,
    LiveAnnotationTool::line,   LiveAnnotationTool::rectangle,   LiveAnnotationTool::ellipse,
    LiveAnnotationTool::text,   LiveAnnotationTool::step,        LiveAnnotationTool::laser,
    LiveAnnotationTool::eraser,
};
// What the recording session's toolbar and key handler offer, in display order.
inline constexpr std::array<LiveAnnotationTool, 6> recordingTools{
    LiveAnnotationTool::pen,  LiveAnnotationTool::arrow, LiveAnnotationTool::rectangle,
    LiveAnnotationTool::text, LiveAnnotationTool::laser, LiveAnnotationTool::eraser,
};
// What presentation mode offers: every tool, in declaration order.
inline constexpr std::array<LiveAnnotationTool, 10> presentationTools = allCases;

// The first tool of `tools` whose shortcut key is exactly `key` (letter case counts), or none. Only
// listed tools are answered.
std::optional<LiveAnnotationTool> tool(QStringView key, std::span<const LiveAnnotationTool> tools);
// The tool that draws elements of the kind: the editor's tool for the kind when live drawing offers
// it, else none.
std::optional<LiveAnnotationTool> making(annotation::AnnotationKind::Case kind);

} // namespace LiveTools

} // namespace tulvo
