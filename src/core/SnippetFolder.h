#pragma once

// Named, ordered folders of snippets, the one rule for a valid folder name, and the resolver that
// turns folder names of an imported file into folder ids.

#include "core/ClipItem.h"
#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class SnippetStoring;

struct SnippetFolder {
    QString id; // made by the store; never changes
    QString name;
    std::int64_t sortOrder = 0; // lower comes first
    TimePoint updatedAt = 0;    // last change of name or position

    bool operator==(const SnippetFolder&) const = default;

    // The name trimmed of white space and newlines at both ends; none when nothing else is left.
    static std::optional<QString> normalizedName(QStringView name);

    // {"id", "name", "sortOrder", "updatedAt" (seconds since 1970)}; all four required.
    nlohmann::ordered_json toJson() const;
    static Decoded<SnippetFolder> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
};

// Lives for one import: knows the folders that existed when it started and the ones it created.
class SnippetFolderNameResolver {
public:
    // When several folders share a name, the name resolves to the first by sort order (stable).
    explicit SnippetFolderNameResolver(const std::vector<SnippetFolder>& existing);

    // The id of the folder with that (normalized, exactly matching) name, creating the folder in the
    // store when none exists. None for an absent or blank name, and when the store fails to create
    // the folder (a later call tries again).
    std::optional<QString> folderID(const std::optional<QString>& named, SnippetStoring& store);

    const QHash<QString, QString>& idsByName() const { return m_idsByName; }

private:
    QHash<QString, QString> m_idsByName;
};

} // namespace tulvo
