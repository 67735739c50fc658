#pragma once

// The letter keys that choose the editor's tools while the canvas has the keyboard, and the caption
// suffix by which the toolbar's tool buttons name them. Every tool but the highlighter has one
// lower-case letter.

#include "annotation/AnnotationTool.h"

#include <QChar>
#include <QString>

#include <optional>

namespace tulvo::editorview {

// The tool's key; none for the highlighter.
std::optional<QChar> shortcutKey(annotation::AnnotationTool tool);

// " (R)" for the rectangle: a blank and the key in upper case in parentheses; empty without a key.
QString shortcutSuffix(annotation::AnnotationTool tool);

// The tool whose key is exactly `key` (no case folding: callers pass the lower-cased character of
// the key press); none when no tool has it. Whether the editor offers the tool is the caller's
// question.
std::optional<annotation::AnnotationTool> toolForShortcutKey(QChar key);

} // namespace tulvo::editorview
