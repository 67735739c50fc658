#include "SyncClocks.h"

#include "HashMixing.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string_view>

namespace tulvo {

namespace {

constexpr std::string_view kClocksContentKey = "c";
constexpr std::string_view kClocksMetadataKey = "m";
constexpr std::string_view kClocksLifecycleKey = "l";

// A missing key or a null is an absent date; anything but a number makes the whole text unreadable.
bool readClockDate(const nlohmann::json& object, std::string_view key, std::optional<TimePoint>& date)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return true;
    if (!found->is_number()) return false;
    date = found->get<double>();
    return true;
}

std::size_t mixClockDate(std::size_t seed, const std::optional<TimePoint>& date)
{
    seed = hashing::mix(seed, std::size_t{date.has_value()});
    return date ? hashing::mix(seed, ::qHash(*date, 0)) : seed;
}

} // namespace

std::optional<TimePoint> SyncClocks::clock(SyncFieldGroup group) const
{
    switch (group) {
    case SyncFieldGroup::content: return content;
    case SyncFieldGroup::metadata: return metadata;
    case SyncFieldGroup::lifecycle: return lifecycle;
    }
    return std::nullopt;
}

SyncClocks SyncClocks::bumping(SyncFieldGroup group, TimePoint date) const
{
    SyncClocks copy = *this;
    switch (group) {
    case SyncFieldGroup::content: copy.content = date; break;
    case SyncFieldGroup::metadata: copy.metadata = date; break;
    case SyncFieldGroup::lifecycle: copy.lifecycle = date; break;
    }
    return copy;
}

std::optional<QString> SyncClocks::encoded() const
{
    if (!content && !metadata && !lifecycle) return std::nullopt;

    // nlohmann::json keeps object keys sorted, which gives the "c", "l", "m" order.
    nlohmann::json object = nlohmann::json::object();
    const auto put = [&object](std::string_view key, const std::optional<TimePoint>& date) {
        if (!date) return true;
        // JSON has no spelling for infinities or NaN; such clocks cannot be stored.
        if (!std::isfinite(*date)) return false;
        object[std::string(key)] = *date;
        return true;
    };
    if (!put(kClocksContentKey, content) || !put(kClocksMetadataKey, metadata) ||
        !put(kClocksLifecycleKey, lifecycle)) {
        return std::nullopt;
    }
    try {
        return QString::fromStdString(object.dump());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

SyncClocks SyncClocks::decode(const std::optional<QString>& text)
{
    if (!text) return {};
    try {
        const nlohmann::json object = nlohmann::json::parse(text->toStdString());
        if (!object.is_object()) return {};
        SyncClocks clocks;
        if (!readClockDate(object, kClocksContentKey, clocks.content) ||
            !readClockDate(object, kClocksMetadataKey, clocks.metadata) ||
            !readClockDate(object, kClocksLifecycleKey, clocks.lifecycle)) {
            return {};
        }
        return clocks;
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

std::size_t qHash(SyncFieldGroup group, std::size_t seed) noexcept
{
    return hashing::mix(seed, static_cast<std::size_t>(group));
}

std::size_t qHash(const SyncClocks& clocks, std::size_t seed) noexcept
{
    seed = mixClockDate(seed, clocks.content);
    seed = mixClockDate(seed, clocks.metadata);
    return mixClockDate(seed, clocks.lifecycle);
}

} // namespace tulvo
