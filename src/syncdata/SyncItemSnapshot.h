#pragma once

// The whole state of one clip as sync sees it, and one representation carried inside it. Plain values:
// no I/O, freely copied between threads.

#include "core/ClipItem.h"
#include "core/DecodingError.h"
#include "core/SyncClocks.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

// States of a clip's sealed asset, the same numbers as the clip row's asset-state column. The record
// never carries `undecryptable`, which only holds on the device that failed to open the asset.
namespace SyncAssetState {
inline constexpr int pending = 0;
inline constexpr int uploaded = 1;
inline constexpr int undecryptable = 9;
} // namespace SyncAssetState

// OCR states as the snapshot carries them (the clip's OCR status raw values).
namespace SyncOCRStatus {
inline constexpr int pending = 0;
inline constexpr int done = 1;
inline constexpr int failed = 2;
} // namespace SyncOCRStatus

// One pasteboard representation carried inline.
struct SyncRep {
    QString uti;
    QByteArray data;
    bool isCanonical = false; // carried as is; the snapshots built here always set it false

    bool operator==(const SyncRep&) const = default;

    // The keyed form: "uti" (text), "data" (bytes) and "isCanonical" (Boolean).
    QVariantMap keyed() const;
    // Reads the keyed form back; fails when any of the three keys is missing or of another type.
    static Decoded<SyncRep> fromKeyed(const QVariantMap& keyed);
};

struct SyncItemSnapshot {
    QString syncUUID;                           // never changes; also the name of the clip's record
    QString kind;                               // content: raw value of the clip's kind
    std::optional<QString> subkind;             // content
    std::optional<QString> sourceBundle;        // content
    std::optional<QString> sourceName;          // content
    QString preview;                            // content
    std::optional<QString> plainText;           // content
    QString contentHash;                        // content
    std::int64_t byteSize = 0;                  // content
    bool isSnippet = false;                     // metadata
    std::optional<std::int64_t> snippetOrder;   // metadata
    std::optional<QString> customTitle;         // metadata
    std::optional<QString> manualCategoryID;    // metadata
    std::optional<QString> snippetFolderID;     // metadata
    std::optional<QString> snippetAbbreviation; // metadata
    bool snippetExpansionEnabled = false;       // metadata
    std::optional<QString> ocrText;             // own rule, together with ocrStatus
    int ocrStatus = SyncOCRStatus::pending;     // own rule
    TimePoint createdAt = 0;                    // own rule: the earliest wins
    TimePoint updatedAt = 0;                    // own rule: the latest wins; stands in for an absent clock
    TimePoint lastUsedAt = 0;                   // own rule: the latest wins
    std::optional<TimePoint> deletedAt;         // lifecycle; absent for a live clip
    QString originDevice;                       // own rule: the id that sorts first
    SyncClocks clocks;                          // one clock per group
    std::vector<SyncRep> reps;                  // content; only kinds that pack them, within the budget
    bool contentComplete = false;               // content: `reps` holds every representation
    std::optional<QByteArray> thumbPNG;         // content; absent beyond the thumbnail budget
    std::optional<QByteArray> assetKey;         // content: the clip's 256-bit asset key
    int assetState = SyncAssetState::pending;   // content, by its own rule
    std::optional<std::int64_t> assetByteSize;  // content, by its own rule

    bool operator==(const SyncItemSnapshot&) const = default;

    // The date a group last changed: its clock, or `updatedAt` when the group has none.
    TimePoint groupClock(SyncFieldGroup group) const;
};

std::size_t qHash(const SyncRep& rep, std::size_t seed = 0) noexcept;
std::size_t qHash(const SyncItemSnapshot& snapshot, std::size_t seed = 0) noexcept;

} // namespace tulvo

template <> struct std::hash<tulvo::SyncRep> {
    std::size_t operator()(const tulvo::SyncRep& rep) const noexcept { return tulvo::qHash(rep); }
};
template <> struct std::hash<tulvo::SyncItemSnapshot> {
    std::size_t operator()(const tulvo::SyncItemSnapshot& snapshot) const noexcept
    {
        return tulvo::qHash(snapshot);
    }
};
