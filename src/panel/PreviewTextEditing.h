#pragma once

// The rules of editing a clip's text in place in the preview: which clips lose their formatting
// when edited as plain text, how their text is tidied when the editor opens, and when the typed text
// may be saved. Pure functions; any thread.

#include "core/ClipKind.h"

#include <QString>

namespace tulvo::PreviewTextEditing {

// Rich text and HTML are edited as plain text: their formatting is dropped on save.
bool flattensFormatting(ClipKind kind);

// The text without the lines at its start and end that are empty or hold only white space; lines
// are separated by line feeds (a carriage return and line feed being one line end) and the lines
// between stay as they are.
QString trimOuterBlankLines(const QString& text);

// Saving is allowed when the text holds more than white space and differs from what was loaded
// (compared whole, so a trailing space counts as a change).
bool canSaveEdit(const QString& text, const QString& original);

} // namespace tulvo::PreviewTextEditing
