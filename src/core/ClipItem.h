#pragma once

#include "ClipKind.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class ClipColor;

// Seconds since 1970-01-01 UTC. Kept as a double end to end: keyset cursors compare it exactly.
using TimePoint = double;

// One pasteboard type of a clip and its bytes, exactly as read.
struct Representation {
    QString uti;
    QByteArray data;

    qsizetype byteSize() const { return data.size(); }
    bool operator==(const Representation&) const = default;
};

// The application that owned the pasteboard at the copy.
struct SourceApp {
    std::optional<QString> bundleID;
    std::optional<QString> name;

    bool operator==(const SourceApp&) const = default;
};

// A copy before it is stored.
struct CapturedClip {
    ClipKind kind = ClipKind::other;
    ClipSubkind subkind = ClipSubkind::none;
    std::vector<Representation> representations;
    std::optional<QString> plainText;
    QString preview;
    QString contentHash;
    std::optional<SourceApp> source;
    std::optional<QByteArray> thumbnailPNG;
    std::int64_t totalBytes = 0;
    TimePoint capturedAt = 0;

    bool operator==(const CapturedClip&) const = default;
};

// One row of the history. Identified by `id`; equality covers every field.
struct ClipItem {
    std::int64_t id = 0;
    ClipKind kind = ClipKind::other;
    ClipSubkind subkind = ClipSubkind::none;
    QString preview;
    std::optional<QString> customTitle;
    std::optional<QString> plainText;
    std::optional<QString> ocrText;
    std::optional<SourceApp> source;
    QString contentHash;
    std::optional<QString> thumbPath;
    std::int64_t byteSize = 0;
    bool isSnippet = false;
    std::optional<QString> manualCategoryID;
    std::optional<QString> snippetFolderID;
    std::optional<QString> snippetAbbreviation;
    bool snippetExpansionEnabled = false;
    TimePoint createdAt = 0;
    TimePoint updatedAt = 0;
    TimePoint lastUsedAt = 0;

    bool operator==(const ClipItem&) const = default;

    bool showsColorTile() const;
    std::optional<ClipColor> parsedColor() const;
    std::optional<QUrl> navigableURL() const;
    std::optional<QString> resolvedTitle() const;

    ClipItem withPreview(const QString& preview) const;
    ClipItem withSnippet(bool isSnippet) const;
    ClipItem withCustomTitle(const std::optional<QString>& title) const;
    ClipItem withTextExpansion(const std::optional<QString>& abbreviation, bool enabled) const;
    ClipItem withManualCategory(const std::optional<QString>& categoryID) const;
    ClipItem withSnippetFolder(const std::optional<QString>& folderID) const;
};

// State of text recognition of an image clip, stored in clip_item.ocr_status.
enum class OCRStatus : int { pending = 0, done = 1, failed = 2 };

inline std::optional<OCRStatus> ocrStatusFromRaw(int raw)
{
    if (raw >= 0 && raw <= 2) return static_cast<OCRStatus>(raw);
    return std::nullopt;
}
inline int rawValue(OCRStatus status)
{
    return static_cast<int>(status);
}

} // namespace tulvo
