#pragma once

// The clipboard monitor's capture settings, handed to ClipCapturing::apply.

#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"
#include "core/NameTable.h"
#include "core/RetentionPolicy.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>

namespace tulvo {

struct CaptureConfig {
    // blacklist: capture everything but the listed applications; whitelist: only the listed ones.
    enum class Mode { blacklist, whitelist };

    // Polling of the monitor, in seconds.
    static constexpr double kDefaultActiveInterval = 0.2;
    static constexpr double kDefaultIdleInterval = 1.0;
    static constexpr double kDefaultIdleAfter = 20.0;

    Mode mode = Mode::blacklist;
    QSet<QString> blacklist; // application bundle identifiers
    QSet<QString> whitelist;
    bool isPaused = false;
    double activeInterval = kDefaultActiveInterval;
    double idleInterval = kDefaultIdleInterval;
    double idleAfter = kDefaultIdleAfter;
    RetentionPolicy retentionPolicy = RetentionPolicy::standard();

    bool operator==(const CaptureConfig&) const = default;

    // Whether copies of this application may be recorded: never while paused; in whitelist mode
    // only listed applications (so never an unknown one); in blacklist mode all but listed ones.
    bool allowsCapture(const std::optional<QString>& bundleID) const;

    // Blacklist mode with both sets empty, not paused, 0.2 / 1.0 / 20.0 seconds, standard retention.
    static CaptureConfig defaults() { return {}; }

    // Stored form: an object with the keys "mode" (raw name), "blacklist" and "whitelist" (arrays of
    // identifiers, sorted so equal values code alike), "isPaused", "activeInterval", "idleInterval",
    // "idleAfter" (numbers) and "retentionPolicy" (its own coded form), in this order. Decoding
    // requires every key.
    nlohmann::ordered_json toJson() const;
    static Decoded<CaptureConfig> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
};

inline constexpr auto kCaptureModeNames = makeNameTable<CaptureConfig::Mode>({
    {CaptureConfig::Mode::blacklist, u"blacklist"},
    {CaptureConfig::Mode::whitelist, u"whitelist"},
});
constexpr const auto& nameTable(std::type_identity<CaptureConfig::Mode>)
{
    return kCaptureModeNames;
}

// Field by field; the order in which identifiers went into the sets does not matter.
std::size_t hashValue(const CaptureConfig& config, std::size_t seed = 0);
inline std::size_t qHash(const CaptureConfig& v, std::size_t seed = 0)
{
    return hashValue(v, seed);
}

} // namespace tulvo

template <> struct std::hash<tulvo::CaptureConfig> {
    std::size_t operator()(const tulvo::CaptureConfig& v) const noexcept { return tulvo::hashValue(v); }
};
