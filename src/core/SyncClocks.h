#pragma once

// Per-group change clocks of one clip. Conflicts between devices are settled per group of fields, so
// each group remembers when it last changed; the clocks live in clip_item.field_clocks as JSON text.

#include "core/ClipItem.h"
#include "core/NameTable.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>

namespace tulvo {

// The groups of a clip's fields whose changes carry their own clock. Stored by raw name.
enum class SyncFieldGroup { content, metadata, lifecycle };

inline constexpr auto kSyncFieldGroupNames = makeNameTable<SyncFieldGroup>({
    {SyncFieldGroup::content, u"content"},
    {SyncFieldGroup::metadata, u"metadata"},
    {SyncFieldGroup::lifecycle, u"lifecycle"},
});
constexpr const auto& nameTable(std::type_identity<SyncFieldGroup>)
{
    return kSyncFieldGroupNames;
}

inline constexpr auto kAllSyncFieldGroups = allCases<SyncFieldGroup>();

// The last time each group changed; absent until the group first changes on some device.
struct SyncClocks {
    std::optional<TimePoint> content;
    std::optional<TimePoint> metadata;
    std::optional<TimePoint> lifecycle;

    std::optional<TimePoint> clock(SyncFieldGroup group) const;

    // A copy whose clock for `group` is `date`, earlier or later than before; the others unchanged.
    SyncClocks bumping(SyncFieldGroup group, TimePoint date) const;

    // The JSON text: one object with the keys "c", "l", "m" (sorted) for the present dates, each a
    // number of seconds since 1970. No text when every date is absent or encoding fails.
    std::optional<QString> encoded() const;

    // Reads the JSON text back. Never fails: no text, or text that is not a valid clocks object
    // (including a wrongly typed value under any of the keys), gives clocks with every date absent.
    static SyncClocks decode(const std::optional<QString>& text);

    bool operator==(const SyncClocks&) const = default;
};

std::size_t qHash(SyncFieldGroup group, std::size_t seed = 0) noexcept;
std::size_t qHash(const SyncClocks& clocks, std::size_t seed = 0) noexcept;

} // namespace tulvo

template <> struct std::hash<tulvo::SyncClocks> {
    std::size_t operator()(const tulvo::SyncClocks& clocks) const noexcept { return tulvo::qHash(clocks); }
};
