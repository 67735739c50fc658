#pragma once

// Reading of property lists as far as copied-file lists need it: a top-level array of strings, in
// the XML form or the binary "bplist00" form. Anything else (another shape, another format, broken
// or truncated bytes) reads as nothing. Stateless; any thread.

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace tulvo::PropertyList {

// The strings of a property list whose top-level object is an array holding only strings.
std::optional<QStringList> stringArray(const QByteArray& data);

} // namespace tulvo::PropertyList
