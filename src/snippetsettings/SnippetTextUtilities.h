#pragma once

// The text functions of the snippet sheets: tidying a text's outer blank lines, and the formatted
// document of a captured clip for the read-only preview of formatted clipboard content. Pure
// functions of their input; they run on the caller's thread (the documents belong to it).

#include "core/ClipItem.h"

#include <QString>

#include <memory>

class QTextDocument;

namespace tulvo {

namespace SnippetTextConversion {

// The text without its blank lines at the start and at the end (lines that hold only white space);
// the lines between stay exactly as they are. Lines end at a line feed, or at a carriage return
// and line feed, which is one line end: text with CR LF line ends is trimmed like text with LF ones.
QString trimOuterBlankLines(const QString& text);

} // namespace SnippetTextConversion

namespace SnippetPreview {

// Formatted content larger than this is not shown formatted.
inline constexpr qsizetype maxDocumentBytes = 262'144;

// The clip's first RTF representation as a document when it is at most maxDocumentBytes (none when
// it is not well-formed RTF: the HTML is then not tried); else its first HTML representation, read
// without loading anything it points to, when that is at most maxDocumentBytes; else none. Only the
// first representation of each type counts.
std::unique_ptr<QTextDocument> attributedDocument(const CapturedClip& clip);

} // namespace SnippetPreview

} // namespace tulvo
