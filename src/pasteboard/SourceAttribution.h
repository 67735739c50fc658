#pragma once

// Whose copy a clipboard change is: the application named by the source marker that the writing
// application put on the clipboard, else the application in front. Stateless; any thread.

#include "core/ClipItem.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tulvo::SourceAttribution {

// Longest identifier a source marker may carry.
inline constexpr qsizetype kMaxMarkerLength = 255;

// The characters an identifier from a source marker may hold: ASCII letters, digits, '-', '.', '_'.
bool isAllowed(char32_t c);

// The application identifier carried by a source marker's data (UTF-8, outer white space, line
// breaks and control characters trimmed); nothing when absent, empty, too long or not made of
// allowed characters.
std::optional<QString> markerBundleID(const std::optional<QByteArray>& data);

// The source of a change: the frontmost application without a marker or when it is the one the
// marker names; otherwise the marked application with the name `name` finds for it.
std::optional<SourceApp> resolve(const std::optional<QString>& markerBundleID,
                                 const std::optional<SourceApp>& frontmost,
                                 const std::function<std::optional<QString>(const QString&)>& name);

} // namespace tulvo::SourceAttribution
