#pragma once

// One condition of a category rule and the two values it carries: a reference to an application
// and a range of creation dates. Stored inside the category list ("filterCategories"), so the coded
// form is a stored format: a single-key object naming the case, holding the payload object.

#include "ClipItem.h"
#include "ClipKind.h"
#include "DecodingError.h"
#include "KeyedCaseCoding.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace tulvo {

// An application named by bundle identifier (matched exactly) and/or name (matched ignoring case).
struct AppRef {
    std::optional<QString> bundleID;
    std::optional<QString> name;

    bool operator==(const AppRef&) const = default;

    // Identity in editor lists: the bundle identifier, else the name, else "".
    QString id() const;
    // The bundle identifier stands in for a missing name; "Unknown app" when neither is present.
    QString displayName() const;

    nlohmann::ordered_json toJson() const;
    static Decoded<AppRef> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

// A range of creation dates relative to "now".
struct DateRangeRule {
    struct Today {
        bool operator==(const Today&) const = default;
    };
    struct LastDays {
        std::int64_t days = 0;
        bool operator==(const LastDays&) const = default;
    };
    struct OlderThanDays {
        std::int64_t days = 0;
        bool operator==(const OlderThanDays&) const = default;
    };
    // Declaration order is the case index mixed into the hash.
    using Value = std::variant<Today, LastDays, OlderThanDays>;
    Value value;

    static DateRangeRule today() { return {Today{}}; }
    static DateRangeRule lastDays(std::int64_t days) { return {LastDays{days}}; }
    static DateRangeRule olderThanDays(std::int64_t days) { return {OlderThanDays{days}}; }

    bool operator==(const DateRangeRule&) const = default;

    // Whether `date` lies in the range at the moment `now` (local calendar for "today").
    bool matches(TimePoint date, TimePoint now) const;

    nlohmann::ordered_json toJson() const;
    static Decoded<DateRangeRule> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
};

struct CategoryPredicate {
    // Legacy single-list forms; resolved rules fold them into Type.
    struct Kind {
        std::vector<ClipKind> kinds;
        bool operator==(const Kind&) const = default;
    };
    struct Subkind {
        std::vector<ClipSubkind> subkinds;
        bool operator==(const Subkind&) const = default;
    };
    // The clip's kind is in `kinds`, or its subkind is in `subkinds`.
    struct Type {
        std::vector<ClipKind> kinds;
        std::vector<ClipSubkind> subkinds;
        bool operator==(const Type&) const = default;
    };
    struct App {
        std::vector<AppRef> apps;
        bool operator==(const App&) const = default;
    };
    struct DateRange {
        DateRangeRule range;
        bool operator==(const DateRange&) const = default;
    };
    // Kept as entered; trimming belongs to evaluation.
    struct TextContains {
        QString text;
        bool operator==(const TextContains&) const = default;
    };
    struct IsSnippet {
        bool operator==(const IsSnippet&) const = default;
    };
    // In units of 1024 bytes.
    struct SizeAtLeastKB {
        std::int64_t kilobytes = 0;
        bool operator==(const SizeAtLeastKB&) const = default;
    };
    struct ManualCategory {
        QString categoryID;
        bool operator==(const ManualCategory&) const = default;
    };

    // Declaration order is the case index mixed into the hash.
    using Value = std::variant<Kind, Subkind, Type, App, DateRange, TextContains, IsSnippet, SizeAtLeastKB,
                               ManualCategory>;
    Value value;

    static CategoryPredicate kind(std::vector<ClipKind> kinds) { return {Kind{std::move(kinds)}}; }
    static CategoryPredicate subkind(std::vector<ClipSubkind> subkinds)
    {
        return {Subkind{std::move(subkinds)}};
    }
    static CategoryPredicate type(std::vector<ClipKind> kinds, std::vector<ClipSubkind> subkinds)
    {
        return {Type{std::move(kinds), std::move(subkinds)}};
    }
    static CategoryPredicate app(std::vector<AppRef> apps) { return {App{std::move(apps)}}; }
    static CategoryPredicate dateRange(DateRangeRule range) { return {DateRange{std::move(range)}}; }
    static CategoryPredicate textContains(QString text) { return {TextContains{std::move(text)}}; }
    static CategoryPredicate isSnippet() { return {IsSnippet{}}; }
    static CategoryPredicate sizeAtLeastKB(std::int64_t kilobytes) { return {SizeAtLeastKB{kilobytes}}; }
    static CategoryPredicate manualCategory(QString categoryID)
    {
        return {ManualCategory{std::move(categoryID)}};
    }

    bool operator==(const CategoryPredicate&) const = default;

    template <typename T> const T* as() const { return std::get_if<T>(&value); }

    // Whether the predicate takes part in a rule; ineffective ones are skipped, not counted as true.
    bool isEffective() const;
    // Whether the clip satisfies the predicate at the moment `now`.
    bool matches(const ClipItem& clip, TimePoint now) const;

    nlohmann::ordered_json toJson() const;
    static Decoded<CategoryPredicate> fromJson(const nlohmann::json& json,
                                               const coding::CodingPath& path = {});
};

std::size_t hashValue(const AppRef& ref, std::size_t seed = 0);
std::size_t hashValue(const DateRangeRule& rule, std::size_t seed = 0);
std::size_t hashValue(const CategoryPredicate& predicate, std::size_t seed = 0);

inline std::size_t qHash(const AppRef& v, std::size_t seed = 0)
{
    return hashValue(v, seed);
}
inline std::size_t qHash(const DateRangeRule& v, std::size_t seed = 0)
{
    return hashValue(v, seed);
}
inline std::size_t qHash(const CategoryPredicate& v, std::size_t seed = 0)
{
    return hashValue(v, seed);
}

} // namespace tulvo

template <> struct std::hash<tulvo::AppRef> {
    std::size_t operator()(const tulvo::AppRef& v) const noexcept { return tulvo::hashValue(v); }
};
template <> struct std::hash<tulvo::DateRangeRule> {
    std::size_t operator()(const tulvo::DateRangeRule& v) const noexcept { return tulvo::hashValue(v); }
};
template <> struct std::hash<tulvo::CategoryPredicate> {
    std::size_t operator()(const tulvo::CategoryPredicate& v) const noexcept { return tulvo::hashValue(v); }
};
