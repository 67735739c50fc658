#pragma once

// The user's settings as one plain record: copying copies every field, and two records are equal
// when every field is equal. Changes are made on a copy and handed to the parts that read them.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

// One application of the application filter, identified by its bundle identifier.
struct BlockedAppEntry {
    QString bundleID;
    // The application's name as found when the entry was made.
    std::optional<QString> name;

    bool operator==(const BlockedAppEntry&) const = default;
};

struct AppSettings {
    // Snippet abbreviations expand as the user types.
    bool textSnippetExpansionEnabled = true;
    // Typed before an abbreviation.
    QString textExpansionPrefix = QStringLiteral(";");
    bool textExpansionCaseSensitive = false;
    // Plain text up to this many characters is typed; longer or richer content is pasted.
    std::int64_t textExpansionDirectTextLimit = 512;
    // The applications of the application filter, in the user's order.
    std::vector<BlockedAppEntry> blockedApps;

    bool operator==(const AppSettings&) const = default;

    static AppSettings defaults();
};

} // namespace tulvo
