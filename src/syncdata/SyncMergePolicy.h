#pragma once

// How a local and a remote snapshot of the same clip combine. Each field group (content, metadata,
// lifecycle) is decided by its own clock, so a title set on one device and a deletion made on another
// both survive; OCR, the use dates and the origin device follow rules of their own. Pure: no state,
// no I/O, never fails.

#include "core/SyncClocks.h"
#include "syncdata/SyncItemSnapshot.h"

#include <QString>

#include <cstddef>

namespace tulvo::SyncMergePolicy {

struct Resolution {
    SyncItemSnapshot merged; // its syncUUID is the local one
    // The merged snapshot holds something the remote lacks or holds older: the clip stays marked for
    // sending so that the merged snapshot goes out.
    bool localWon = false;
    // The remote won the content group with different content: the stored content is replaced by the
    // merged snapshot's.
    bool remoteWonContent = false;

    bool operator==(const Resolution&) const = default;
};

// Combines the stored `local` snapshot with the fetched `remote` one of the same clip.
Resolution merge(const SyncItemSnapshot& local, const SyncItemSnapshot& remote);

// Whether `a`'s version of the group is newer than `b`'s: the later group clock (an absent clock
// counts as `updatedAt`); on equal clocks the side whose origin device id joined with its sync UUID
// sorts first; equal keys give false.
bool wins(const SyncItemSnapshot& a, const SyncItemSnapshot& b, SyncFieldGroup group);

// Whether the two disagree in the fields the group compares (content: hash, preview, kind, subkind;
// metadata: its seven fields; lifecycle: deletedAt).
bool differs(const SyncItemSnapshot& a, const SyncItemSnapshot& b, SyncFieldGroup group);

// Which of two sync UUIDs of clips with the same content survives: the one that sorts first (`a` when
// they are equal).
QString dedupWinner(const QString& a, const QString& b);

// Orders two identifiers by their Unicode scalar values after canonical normalization (for ASCII ids,
// plain byte order). Negative, zero or positive.
int compareIdentifiers(const QString& a, const QString& b);

std::size_t qHash(const Resolution& resolution, std::size_t seed = 0) noexcept;

} // namespace tulvo::SyncMergePolicy
