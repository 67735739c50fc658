#include "PasteboardWritePlanner.h"

#include "FileURLPathDecoder.h"
#include "PropertyList.h"
#include "UTI.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace tulvo::write_planner_detail {

using Group = std::vector<Representation>;

bool hasType(const std::vector<Representation>& reps, const QString& uti)
{
    return std::ranges::any_of(reps, [&](const Representation& rep) { return rep.uti == uti; });
}

const Representation* firstOfType(const std::vector<Representation>& reps, const QString& uti)
{
    const auto found = std::ranges::find(reps, uti, &Representation::uti);
    return found == reps.end() ? nullptr : &*found;
}

Representation fileURLRepresentation(const QString& path)
{
    return Representation{UTI::fileURL, PasteboardWritePlanner::fileURLData(path)};
}

// One group per file URL, each with the legacy file-URL flavour of the same bytes when the clip
// has one; the legacy file lists (stored, or made from the URLs) go on the first group. Everything
// else of the clip is left out.
std::vector<Group> multiFileGroups(const std::vector<const Representation*>& fileURLReps,
                                   const std::vector<Representation>& all)
{
    std::vector<Group> groups;
    groups.reserve(fileURLReps.size());
    for (const Representation* fileURL : fileURLReps) {
        Group& group = groups.emplace_back(Group{*fileURL});
        const auto flavour = std::ranges::find_if(all, [&](const Representation& rep) {
            return rep.uti == UTI::furlPboardType && rep.data == fileURL->data;
        });
        if (flavour != all.end()) group.push_back(*flavour);
    }

    Group legacyLists;
    for (const Representation& rep : all) {
        if (rep.uti == UTI::filenamesPboardType || rep.uti == UTI::appleURLPboardType)
            legacyLists.push_back(rep);
    }
    if (!legacyLists.empty()) {
        groups.front().insert(groups.front().end(), legacyLists.begin(), legacyLists.end());
        return groups;
    }

    std::vector<QString> paths;
    for (const Representation* fileURL : fileURLReps) {
        const auto decoded = FileURLPathDecoder::paths({*fileURL});
        paths.insert(paths.end(), decoded.begin(), decoded.end());
    }
    if (auto list = PasteboardWritePlanner::filenamesPboardRepresentation(paths))
        groups.front().push_back(std::move(*list));
    return groups;
}

// One new file URL per path; the stored file list, or one made from the paths, on the first.
std::vector<Group> synthesizeFileGroups(const std::vector<QString>& paths,
                                        const std::vector<Representation>& all)
{
    std::vector<Group> groups;
    groups.reserve(paths.size());
    for (const QString& path : paths)
        groups.push_back(Group{fileURLRepresentation(path)});
    if (const Representation* stored = firstOfType(all, UTI::filenamesPboardType))
        groups.front().push_back(*stored);
    else if (auto list = PasteboardWritePlanner::filenamesPboardRepresentation(paths))
        groups.front().push_back(std::move(*list));
    return groups;
}

// A new file URL in front of everything the clip holds, with a file list when it has none.
Group synthesizeSingleFileGroup(const QString& path, const std::vector<Representation>& all)
{
    Group group{fileURLRepresentation(path)};
    if (!hasType(all, UTI::filenamesPboardType)) {
        if (auto list = PasteboardWritePlanner::filenamesPboardRepresentation({path}))
            group.push_back(std::move(*list));
    }
    group.insert(group.end(), all.begin(), all.end());
    return group;
}

} // namespace tulvo::write_planner_detail

namespace tulvo::PasteboardWritePlanner {

std::vector<std::vector<Representation>> itemGroups(const std::vector<Representation>& representations)
{
    using namespace write_planner_detail;
    std::vector<const Representation*> fileURLReps;
    for (const Representation& rep : representations) {
        if (rep.uti == UTI::fileURL) fileURLReps.push_back(&rep);
    }
    if (fileURLReps.size() >= 2) return multiFileGroups(fileURLReps, representations);
    if (fileURLReps.size() == 1) return {representations};

    const auto paths = FileURLPathDecoder::paths(representations);
    if (paths.size() >= 2) return synthesizeFileGroups(paths, representations);
    if (paths.size() == 1) return {synthesizeSingleFileGroup(paths.front(), representations)};
    return {representations};
}

QByteArray fileURLData(const QString& path)
{
    QString local = path;
    if (!local.endsWith(u'/') && QFileInfo(local).isDir()) local.append(u'/');
    return QUrl::fromLocalFile(local).toEncoded();
}

std::optional<Representation> filenamesPboardRepresentation(const std::vector<QString>& paths)
{
    if (paths.empty()) return std::nullopt;
    const auto data = PropertyList::xmlStringArrayData(QStringList(paths.begin(), paths.end()));
    if (!data) return std::nullopt;
    return Representation{UTI::filenamesPboardType, *data};
}

} // namespace tulvo::PasteboardWritePlanner
