#pragma once

// Scroll bars show only while scrolling unless the user chose to see them always: given the user's
// global setting, either set the application's own value or clear it so the global one applies.

#include <QString>

#include <optional>
#include <variant>

namespace tulvo::ScrollbarStylePolicy {

inline constexpr char16_t defaultsKey[] = u"AppleShowScrollBars";
inline constexpr char16_t always[] = u"Always";
inline constexpr char16_t whenScrolling[] = u"WhenScrolling";
inline constexpr char16_t automatic[] = u"Automatic";

struct Decision {
    // Write this value under defaultsKey in the application's own defaults.
    struct Set {
        QString value;
        bool operator==(const Set&) const = default;
    };
    // Remove the application's own value under defaultsKey.
    struct Clear {
        bool operator==(const Clear&) const = default;
    };

    std::variant<Set, Clear> value;

    bool operator==(const Decision&) const = default;

    static Decision set(QString value) { return {Set{std::move(value)}}; }
    static Decision clear() { return {Clear{}}; }

    bool isClear() const { return std::holds_alternative<Clear>(value); }
    // The value to write; none for a clear.
    std::optional<QString> valueToSet() const;
};

// Only the exact text "Always" keeps the global setting; anything else (none included) asks for
// scroll bars while scrolling.
Decision decide(const std::optional<QString>& globalSetting);

} // namespace tulvo::ScrollbarStylePolicy
