#pragma once

// The tools of live drawing on the screen (presentation mode and the recording session) with their
// fixed attributes: the single-key shortcut, the symbol on buttons and menu items, the title's
// localization key, the default stroke width, whether the tool makes a document element and the
// annotation engine's tool that builds that element. Two fixed sets say which tools each host offers.
//
// The text form of a tool (rawName) is its case name.

#include "annotation/AnnotationTool.h"
#include "core/NameTable.h"

#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace tulvo {

enum class LiveAnnotationTool {
    pen,
    highlighter,
    arrow,
    line,
    rectangle,
    ellipse,
    text,
    step,
    laser,
    eraser
};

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

} // namespace LiveTools

} // namespace tulvo
