#include "syncdata/SyncMergePolicy.h"

#include "core/HashMixing.h"

#include <QList>

#include <algorithm>

namespace tulvo::SyncMergePolicy {

namespace {

void takeContent(SyncItemSnapshot& merged, const SyncItemSnapshot& remote)
{
    merged.kind = remote.kind;
    merged.subkind = remote.subkind;
    merged.sourceBundle = remote.sourceBundle;
    merged.sourceName = remote.sourceName;
    merged.preview = remote.preview;
    merged.plainText = remote.plainText;
    merged.contentHash = remote.contentHash;
    merged.byteSize = remote.byteSize;
    merged.reps = remote.reps;
    merged.contentComplete = remote.contentComplete;
    merged.thumbPNG = remote.thumbPNG;
}

void takeMetadata(SyncItemSnapshot& merged, const SyncItemSnapshot& remote)
{
    merged.isSnippet = remote.isSnippet;
    merged.snippetOrder = remote.snippetOrder;
    merged.customTitle = remote.customTitle;
    merged.manualCategoryID = remote.manualCategoryID;
    merged.snippetFolderID = remote.snippetFolderID;
    merged.snippetAbbreviation = remote.snippetAbbreviation;
    merged.snippetExpansionEnabled = remote.snippetExpansionEnabled;
}

// The group's clock a winning remote brings: its own clock, or its updatedAt standing in.
void takeClock(SyncItemSnapshot& merged, const SyncItemSnapshot& remote, SyncFieldGroup group)
{
    merged.clocks = merged.clocks.bumping(group, remote.groupClock(group));
}

void mergeContent(SyncItemSnapshot& merged, bool& localWon, bool& remoteWonContent,
                  const SyncItemSnapshot& local, const SyncItemSnapshot& remote)
{
    const bool remoteWins = wins(remote, local, SyncFieldGroup::content);
    const bool contentDiffers = differs(local, remote, SyncFieldGroup::content);
    if (remoteWins) {
        takeContent(merged, remote);
        // The same content that this device could not open stays unopenable whatever key comes with it.
        merged.assetState = local.assetState == SyncAssetState::undecryptable && !contentDiffers
                                ? SyncAssetState::undecryptable
                                : remote.assetState;
        merged.assetKey = remote.assetKey;
        if (remote.assetByteSize) merged.assetByteSize = remote.assetByteSize;
        takeClock(merged, remote, SyncFieldGroup::content);
        remoteWonContent = contentDiffers;
    } else if (contentDiffers) {
        localWon = true;
    } else if (remote.assetState != SyncAssetState::undecryptable && remote.assetState > local.assetState) {
        // Another device uploaded the asset of the same content: learn its state, key and size.
        merged.assetState = remote.assetState;
        if (remote.assetKey) merged.assetKey = remote.assetKey;
        if (remote.assetByteSize) merged.assetByteSize = remote.assetByteSize;
    } else if (local.assetState != SyncAssetState::undecryptable && local.assetState > remote.assetState) {
        // This device uploaded the original since the remote's record was made (its own record read
        // back, say): the record saying so has yet to go out.
        localWon = true;
    }
}

void mergeOCR(SyncItemSnapshot& merged, bool& localWon, const SyncItemSnapshot& local,
              const SyncItemSnapshot& remote)
{
    const bool localPending = local.ocrStatus == SyncOCRStatus::pending;
    const bool remotePending = remote.ocrStatus == SyncOCRStatus::pending;
    bool takeRemote = false;
    if (localPending && !remotePending) {
        takeRemote = true;
    } else if (!localPending && remotePending) {
        localWon = true;
    } else if (merged.contentHash != remote.contentHash) {
        // The text was recognised in other content than the remote's.
    } else if (local.ocrStatus == remote.ocrStatus && local.ocrText == remote.ocrText) {
        // Nothing to choose between.
    } else {
        takeRemote = wins(remote, local, SyncFieldGroup::content);
    }
    if (takeRemote) {
        merged.ocrText = remote.ocrText;
        merged.ocrStatus = remote.ocrStatus;
    }
}

} // namespace

int compareIdentifiers(const QString& a, const QString& b)
{
    if (a == b) return 0;
    // UTF-16 code units sort supplementary characters below U+E000..U+FFFF; scalar values do not.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    const auto order =
        std::lexicographical_compare_three_way(left.cbegin(), left.cend(), right.cbegin(), right.cend());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool wins(const SyncItemSnapshot& a, const SyncItemSnapshot& b, SyncFieldGroup group)
{
    const TimePoint clockA = a.groupClock(group);
    const TimePoint clockB = b.groupClock(group);
    if (clockA != clockB) return clockA > clockB;
    return compareIdentifiers(a.originDevice + a.syncUUID, b.originDevice + b.syncUUID) < 0;
}

bool differs(const SyncItemSnapshot& a, const SyncItemSnapshot& b, SyncFieldGroup group)
{
    switch (group) {
    case SyncFieldGroup::content:
        return a.contentHash != b.contentHash || a.preview != b.preview || a.kind != b.kind ||
               a.subkind != b.subkind;
    case SyncFieldGroup::metadata:
        return a.isSnippet != b.isSnippet || a.snippetOrder != b.snippetOrder ||
               a.customTitle != b.customTitle || a.manualCategoryID != b.manualCategoryID ||
               a.snippetFolderID != b.snippetFolderID || a.snippetAbbreviation != b.snippetAbbreviation ||
               a.snippetExpansionEnabled != b.snippetExpansionEnabled;
    case SyncFieldGroup::lifecycle: return a.deletedAt != b.deletedAt;
    }
    return false;
}

Resolution merge(const SyncItemSnapshot& local, const SyncItemSnapshot& remote)
{
    SyncItemSnapshot merged = local;
    bool localWon = false;
    bool remoteWonContent = false;

    mergeContent(merged, localWon, remoteWonContent, local, remote);

    if (wins(remote, local, SyncFieldGroup::metadata)) {
        takeMetadata(merged, remote);
        takeClock(merged, remote, SyncFieldGroup::metadata);
    } else if (differs(local, remote, SyncFieldGroup::metadata)) {
        localWon = true;
    }

    // Only snippets live in folders.
    if (!merged.isSnippet && merged.snippetFolderID) {
        merged.snippetFolderID.reset();
        localWon = true;
    }

    mergeOCR(merged, localWon, local, remote);

    merged.lastUsedAt = std::max(local.lastUsedAt, remote.lastUsedAt);
    merged.createdAt = std::min(local.createdAt, remote.createdAt);
    if (local.lastUsedAt > remote.lastUsedAt) localWon = true;

    if (wins(remote, local, SyncFieldGroup::lifecycle)) {
        merged.deletedAt = remote.deletedAt;
        takeClock(merged, remote, SyncFieldGroup::lifecycle);
    } else if (differs(local, remote, SyncFieldGroup::lifecycle)) {
        localWon = true;
    }

    merged.updatedAt = std::max(local.updatedAt, remote.updatedAt);
    if (compareIdentifiers(remote.originDevice, local.originDevice) < 0)
        merged.originDevice = remote.originDevice;

    return {std::move(merged), localWon, remoteWonContent};
}

QString dedupWinner(const QString& a, const QString& b)
{
    return compareIdentifiers(b, a) < 0 ? b : a;
}

std::size_t qHash(const Resolution& resolution, std::size_t seed) noexcept
{
    seed = hashing::mix(seed, tulvo::qHash(resolution.merged, 0));
    seed = hashing::mix(seed, std::size_t{resolution.localWon});
    return hashing::mix(seed, std::size_t{resolution.remoteWonContent});
}

} // namespace tulvo::SyncMergePolicy
