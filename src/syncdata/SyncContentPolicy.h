#pragma once

// How much of a clip travels inside its sync record; the rest travels as a sealed asset.

#include <QStringView>

#include <cstdint>

namespace tulvo::SyncContentPolicy {

// The most representation bytes one snapshot carries inline (decimal, not 600 KiB). Representations
// that do not fit are left out and the snapshot is not content-complete.
inline constexpr std::int64_t repsBudgetBytes = 600000;
// The largest thumbnail (PNG size in bytes) a snapshot carries; a larger one is left out.
inline constexpr std::int64_t thumbBudgetBytes = 600000;
// Default of the largest content uploaded as an asset without being asked (20 MiB).
inline constexpr std::int64_t defaultAssetThresholdBytes = 20971520;

// Whether clips of the kind (its raw value, compared exactly) carry their representations inline:
// "text", "richText", "html", "link" and "color" do; every other kind travels as an asset.
bool packsReps(QStringView kindRawValue);

} // namespace tulvo::SyncContentPolicy
