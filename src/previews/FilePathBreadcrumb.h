#pragma once

// A file path as a breadcrumb of its folders: one segment per component of the standardised path,
// the last one the item itself. Used by the file-path rows, collapsed into one line of text and
// expanded into one button per segment. Pure; any thread.

#include <QString>

#include <vector>

namespace tulvo {

class Localizer;

struct PathSegment {
    // The component shown ("/" for the root folder alone).
    QString name;
    // Every component up to and including this one, each preceded by "/".
    QString path;
    // Only the last component.
    bool isLeaf = false;

    const QString& id() const { return path; }
    bool operator==(const PathSegment&) const = default;
};

namespace FilePathBreadcrumb {

// The segments of `path` after "." and ".." components and doubled slashes are resolved: no segment
// is ever empty or "."; the root folder is a segment only of "/" itself.
std::vector<PathSegment> segments(const QString& path);

// One run of the collapsed one-line breadcrumb, coloured and weighted by its role.
struct Run {
    enum class Role { separator, ancestor, leaf };
    QString text;
    Role role = Role::ancestor;

    bool operator==(const Run&) const = default;
};

// The separator between two segments of the collapsed line: " › ".
inline constexpr auto collapsedSeparator = u" \u203A ";

// The collapsed breadcrumb: the segments' names with the separator between them.
std::vector<Run> collapsedPathText(const std::vector<PathSegment>& segments);

// What a segment's button does and how it looks, given whether enclosing folders may be opened.
struct SegmentBehaviour {
    enum class Action { reveal, open, none };
    bool enabled = true;
    // The pointer over it shows the hover look.
    bool hoverable = true;
    Action action = Action::none;
    // The tooltip.
    QString help;

    bool operator==(const SegmentBehaviour&) const = default;
};

// The leaf reveals the item; an ancestor opens its folder, or does nothing (disabled, its tooltip the
// plain folder path) when folders cannot be opened.
SegmentBehaviour segmentBehaviour(const PathSegment& segment, bool canOpenAncestors, const Localizer& texts);

} // namespace FilePathBreadcrumb

} // namespace tulvo
