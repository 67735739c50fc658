#pragma once

// The file paths of copied files, from every clipboard form a copy can carry them in: file URLs as
// URL bytes or text, file-name property lists, and NUL-separated file URLs in other types.
// Stateless; any thread.

#include "core/ClipItem.h"

#include <QString>

#include <optional>
#include <vector>

namespace tulvo::FileURLPathDecoder {

// Every absolute path, each once, in the order first decoded.
std::vector<QString> paths(const std::vector<Representation>& representations);

// One text ("file://..." URL or absolute path) as an absolute path.
std::optional<QString> filesystemPath(const QString& text);

} // namespace tulvo::FileURLPathDecoder
