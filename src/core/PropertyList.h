#pragma once

// Property lists as far as copied-file lists need them: a top-level array of strings. Reading takes
// the XML form or the binary "bplist00" form; anything else (another shape, another format, broken
// or truncated bytes) reads as nothing. Writing makes the XML form (version 1.0). Stateless; any
// thread.

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace tulvo::PropertyList {

// The strings of a property list whose top-level object is an array holding only strings.
std::optional<QStringList> stringArray(const QByteArray& data);

// An XML property list whose top-level object is an array of `strings`, in order. Nothing when a
// string holds a character that XML 1.0 cannot carry (most control characters, an unpaired
// surrogate, U+FFFE, U+FFFF).
std::optional<QByteArray> xmlStringArrayData(const QStringList& strings);

} // namespace tulvo::PropertyList
