#pragma once

// One line that describes a file or folder for file previews: its size (or that it is a folder), its
// kind by extension and when it was last changed, e.g. "12 kB · PDF · 3/5/24, 4:07 PM".

#include <QString>

#include <optional>

namespace tulvo {

class Localizer;
class SecurityScopedFileAccess;

namespace FileMetadata {

// Between the parts of a description: a space, a middle dot and a space.
inline constexpr auto separator = u" \u00B7 ";

// Nothing when no file or folder exists at the path, or when nothing about it can be said. The path is
// read inside security-scoped access to it through `access`; words come from `texts`. Any thread.
std::optional<QString> describe(const SecurityScopedFileAccess& access, const QString& path,
                                const Localizer& texts);

} // namespace FileMetadata

} // namespace tulvo
