#pragma once

// The tools of live drawing on the screen (presentation mode and the recording session), in the
// editor's vocabulary (annotation::AnnotationTool). Those that draw an element are the annotation
// editor's own tools, whose objects in editor/EditorTool.h say what they draft and how they are
// sized; two more, the laser pointer (whose trail is no element) and the eraser, are tools the
// editor does not offer. The table here adds what only the live hosts show: the stored name, the
// single-key shortcut, the symbol on buttons and menu items, the title's localization key, the
// default stroke width and the pointer. Two fixed sets say which tools each host offers.

#include "annotation/AnnotationKind.h"
#include "annotation/AnnotationTool.h"
#include "editor/EditorTool.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace tulvo {

namespace LiveTools {

using annotation::AnnotationTool;

// Every tool live drawing knows, in display order.
inline constexpr std::array<AnnotationTool, 10> allCases{
    AnnotationTool::freehand,  AnnotationTool::highlighter, AnnotationTool::arrow, AnnotationTool::line,
    AnnotationTool::rectangle, AnnotationTool::ellipse,     AnnotationTool::text,  AnnotationTool::stepBadge,
    AnnotationTool::laser,     AnnotationTool::eraser,
};
// What the recording session's toolbar and key handler offer, in display order.
inline constexpr std::array<AnnotationTool, 6> recordingTools{
    AnnotationTool::freehand, AnnotationTool::arrow, AnnotationTool::rectangle,
    AnnotationTool::text,     AnnotationTool::laser, AnnotationTool::eraser,
};
// What presentation mode offers: every live tool, in display order.
inline constexpr std::array<AnnotationTool, 10> presentationTools = allCases;

// Whether live drawing offers the tool at all.
bool isLive(AnnotationTool tool);

// The tool's stored name in live settings: "pen", "highlighter", "arrow", "line", "rectangle",
// "ellipse", "text", "step", "laser", "eraser"; empty for tools live drawing does not offer.
QStringView storedName(AnnotationTool tool);
// The live tool of a stored name, or none.
std::optional<AnnotationTool> named(QStringView name);

// The first tool of `tools` whose shortcut key is exactly `key` (letter case counts), or none. Only
// listed tools are answered.
std::optional<AnnotationTool> tool(QStringView key, std::span<const AnnotationTool> tools);
// The tool that draws elements of the kind: the editor's tool for the kind when live drawing offers
// it, else none.
std::optional<AnnotationTool> making(annotation::AnnotationKind::Case kind);

} // namespace LiveTools

// The attributes below answer for the live tools (LiveTools::allCases); other tools answer those of
// the pen.
//
// One lower-case character: "p", "h", "a", "l", "r", "o", "t", "n", "q", "e".
QStringView shortcutKey(annotation::AnnotationTool tool);
// The symbol name shown on buttons and menu items (resources/symbols).
QStringView symbol(annotation::AnnotationTool tool);
// The localization key of the tool's title.
QStringView titleKey(annotation::AnnotationTool tool);
// Points: 8 for the highlighter, 6 for the arrow, 4 for every other tool (the laser and the eraser
// too, although they draw nothing).
double defaultLineWidth(annotation::AnnotationTool tool);
// True for the tools that draw a document element; false for the laser and the eraser.
bool createsElement(annotation::AnnotationTool tool);
// The pointer over empty canvas while the tool is active, in the editor's terms: the brush for the
// pen, the highlighter and the line, the I-beam for text, the next badge for the step tool, else the
// crosshair.
editor::ToolCursor hoverCursor(annotation::AnnotationTool tool);
// The tool's size is a font size (the wheel over its elements changes their font size, as in the
// editor): text and step badges.
bool isLettering(annotation::AnnotationTool tool);

} // namespace tulvo
