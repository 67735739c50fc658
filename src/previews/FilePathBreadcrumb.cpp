#include "previews/FilePathBreadcrumb.h"

#include "localization/Localizer.h"

#include <QDir>
#include <QStringList>

namespace tulvo::FilePathBreadcrumb {

std::vector<PathSegment> segments(const QString& path)
{
    // cleanPath drops "." pieces, doubled and trailing slashes, and resolves ".."; what it leaves at
    // the start of an absolute path would climb above the root, which stays the root.
    const QString clean = QDir::cleanPath(path);
    QStringList pieces = clean.split(u'/', Qt::SkipEmptyParts);
    if (clean.startsWith(u'/'))
        while (!pieces.isEmpty() && pieces.front() == u"..")
            pieces.removeFirst();
    if (pieces.isEmpty()) return {PathSegment{QStringLiteral("/"), QStringLiteral("/"), true}};
    std::vector<PathSegment> result;
    result.reserve(std::size_t(pieces.size()));
    QString accumulated;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        accumulated += u'/' + pieces[index];
        result.push_back(PathSegment{pieces[index], accumulated, index + 1 == pieces.size()});
    }
    return result;
}

std::vector<Run> collapsedPathText(const std::vector<PathSegment>& segments)
{
    std::vector<Run> runs;
    for (const PathSegment& segment : segments) {
        if (!runs.empty()) runs.push_back(Run{QString::fromUtf16(collapsedSeparator), Run::Role::separator});
        runs.push_back(Run{segment.name, segment.isLeaf ? Run::Role::leaf : Run::Role::ancestor});
    }
    return runs;
}

SegmentBehaviour segmentBehaviour(const PathSegment& segment, bool canOpenAncestors, const Localizer& texts)
{
    if (segment.isLeaf)
        return {true, true, SegmentBehaviour::Action::reveal,
                texts.text(QStringLiteral("file.showInFinder"))};
    if (!canOpenAncestors) return {false, false, SegmentBehaviour::Action::none, segment.path};
    return {true, true, SegmentBehaviour::Action::open,
            texts.text(QStringLiteral("file.openPath"), segment.path)};
}

} // namespace tulvo::FilePathBreadcrumb
