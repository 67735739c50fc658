#pragma once

// A clip's inline representations in the binary property-list form ("bplist00") that every device
// writes into a clip's record: a top-level array of dictionaries, each with "uti" (string), "data"
// (bytes) and "isCanonical" (Boolean). Reading takes exactly that shape from bytes another device (or
// the server) hands us, so every offset, count and size is checked against the bytes before it is
// used, nothing nests deeper than the array of dictionaries, an object referred to many times is read
// once and shared (so a small list cannot make the reader hold far more than it carries), and anything
// else reads as no value. Stateless; any thread.

#include "syncdata/SyncItemSnapshot.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace tulvo::SyncRepsPropertyList {

// `reps` as a binary property list, in order. Equal texts (the keys, repeated type identifiers) are
// written once and referred to.
QByteArray encode(const std::vector<SyncRep>& reps);

// The representations of a binary property list whose top-level object is an array of such
// dictionaries. Keys other than the three are ignored; a missing or wrongly typed one, a repeated one,
// another top-level object, another format, or broken or truncated bytes give nothing.
std::optional<std::vector<SyncRep>> decode(const QByteArray& data);

} // namespace tulvo::SyncRepsPropertyList
