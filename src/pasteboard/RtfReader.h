#pragma once

// Reads rich text in RTF into a text document: the text with its paragraphs and line breaks, and the
// basic character attributes (bold, italic, underline, strike-through, font family, font size and
// text colour). Everything else (pictures, tables, styles, fields' instructions, document
// information) is left out.
//
// The input comes from other applications' clipboards, so the reader is bounded: input above
// maxInputBytes is not read at all, groups nested deeper than maxGroupDepth are read as text of the
// group around them, control words and their parameters are cut at fixed lengths, and every skip
// (binary data, the characters after a Unicode escape) stays inside the input. Input that is not
// well formed (no RTF header, unbalanced braces, too deep nesting) gives a document of its plain
// text instead, never a failure. Stateless; any thread (the document belongs to the calling thread).

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QTextDocument;

namespace tulvo::RtfReader {

inline constexpr qsizetype maxInputBytes = 262'144;
inline constexpr int maxGroupDepth = 64;

struct Result {
    std::unique_ptr<QTextDocument> document;
    // False when the input was not well formed and the document holds its plain text only.
    bool formatted = false;
};

// None only for input above maxInputBytes.
std::optional<Result> read(const QByteArray& data);

// The text of the RTF without any formatting (the text the document of read() holds).
QString plainText(const QByteArray& data);

} // namespace tulvo::RtfReader
