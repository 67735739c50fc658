#pragma once

// The kinds of stored fields a settings record is made of (see SettingsRecord.h): how a value of each
// type is read from its key and written to it, the rules that keep a field within range, and the
// builders of the rows of a record's table. Meant for the source that defines a record's table.

#include "core/FilterCategory.h"
#include "core/KeyedCaseCoding.h"
#include "core/NameTable.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tulvo::stored_field {

using Dictionary = UserDefaults::Dictionary;
using Value = UserDefaults::Value;

inline QString keyName(const char* key)
{
    return QString::fromLatin1(key);
}

// The stored JSON array of a list key, as far as it can be read.
struct StoredList {
    enum class State { absent, readable, unreadable };
    State state = State::absent;
    // Every element of the array, when readable.
    std::vector<nlohmann::ordered_json> elements;
};

inline StoredList storedList(const UserDefaults& defaults, const QString& key)
{
    StoredList list;
    const auto value = defaults.objectForKey(key);
    if (!value) return list;
    list.state = StoredList::State::unreadable;
    const auto* data = std::get_if<QByteArray>(&*value);
    if (!data) return list;
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(data->constBegin(), data->constEnd(), nullptr,
                                      /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_array()) return list;
    list.state = StoredList::State::readable;
    list.elements.assign(json.begin(), json.end());
    return list;
}

// The elements of a stored list that this version reads, in stored order.
template <typename T> std::vector<T> readableElements(const StoredList& list)
{
    std::vector<T> result;
    for (std::size_t i = 0; i < list.elements.size(); ++i) {
        auto element = T::fromJson(nlohmann::json(list.elements[i]), coding::appending({}, i));
        if (element) result.push_back(std::move(*element));
    }
    return result;
}

// Writes `elements` as the JSON array of `key`, followed by the stored elements this version cannot
// read. A stored value that is no readable array is first kept under the first free backup key.
template <typename T>
void writeList(UserDefaults& defaults, const QString& key, const std::vector<T>& elements)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const T& element : elements)
        array.push_back(element.toJson());

    const StoredList stored = storedList(defaults, key);
    if (stored.state == StoredList::State::unreadable) {
        QString backupKey = key + QLatin1String(SettingsStore::kUnreadableSuffix);
        for (int n = 2; defaults.persistentObjectForKey(backupKey); ++n)
            backupKey = key + QLatin1String(SettingsStore::kUnreadableSuffix) + u'.' + QString::number(n);
        defaults.setObject(backupKey, *defaults.objectForKey(key));
    } else {
        for (std::size_t i = 0; i < stored.elements.size(); ++i)
            if (!T::fromJson(nlohmann::json(stored.elements[i]), coding::appending({}, i)))
                array.push_back(stored.elements[i]);
    }
    // The library never fails on our own values; invalid UTF-8 cannot come out of a QString.
    defaults.setData(key, QByteArray::fromStdString(
                              array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

// Decimals become pixels, points, seconds and counts: a setting holds only finite ones that fit an int.
inline constexpr double kLargestDecimal = double(std::numeric_limits<int>::max());

// Says which key held a number no setting can hold; never the value, which may be anything.
inline void logUnusableNumber(const QString& key)
{
    LaunchDiagnostics::log(QStringLiteral("settings"),
                           QStringLiteral("%1 holds no usable number; its default is used").arg(key));
}

// A decimal as a setting may hold it: none when it is not finite, else within kLargestDecimal (the
// nearest bound).
inline std::optional<double> usableDecimal(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    return std::clamp(value, -kLargestDecimal, kLargestDecimal);
}

// The decimal read from `key`, or none when what is stored there cannot be one (logged).
inline std::optional<double> storedDecimal(const QString& key, double read)
{
    const std::optional<double> usable = usableDecimal(read);
    if (!usable) logUnusableNumber(key);
    return usable;
}

// A stored value converted to an integer the way the user defaults convert it, except that a decimal
// that is not finite gives the fallback (logged).
inline std::int64_t storedInteger(const QString& key, const Value& value, std::int64_t fallback)
{
    if (const auto* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
        logUnusableNumber(key);
        return fallback;
    }
    return UserDefaults::integerValue(value);
}

// How the value of a field is read from its key and written to it. A codec has
//     T read(const UserDefaults&, const QString& key, const T& fallback)
//     void write(UserDefaults&, const QString& key, const T& value)
// where the fallback is the field's default, and, when the field's default is registered,
//     Value registered(const T& value).

// A Boolean; any stored kind is converted the way the user defaults convert it.
struct Flag {
    static constexpr SettingsStore::Type type = StoredFieldType::flag;
    static bool read(const UserDefaults& defaults, const QString& key, bool)
    {
        return defaults.boolForKey(key);
    }
    static void write(UserDefaults& defaults, const QString& key, bool value)
    {
        defaults.setBool(key, value);
    }
    static Value registered(bool value) { return value; }
};

// An integer; any stored kind is converted the way the user defaults convert it.
struct Integer {
    static constexpr SettingsStore::Type type = StoredFieldType::integer;
    static std::int64_t read(const UserDefaults& defaults, const QString& key, std::int64_t fallback)
    {
        const auto value = defaults.objectForKey(key);
        return value ? storedInteger(key, *value, fallback) : 0;
    }
    static void write(UserDefaults& defaults, const QString& key, std::int64_t value)
    {
        defaults.setInteger(key, value);
    }
    static Value registered(std::int64_t value) { return value; }
};

// A decimal; any stored kind is converted the way the user defaults convert it; what gives no finite
// number is the fallback, one beyond kLargestDecimal the nearest bound.
struct Real {
    static constexpr SettingsStore::Type type = StoredFieldType::real;
    static double read(const UserDefaults& defaults, const QString& key, double fallback)
    {
        return storedDecimal(key, defaults.doubleForKey(key)).value_or(fallback);
    }
    static void write(UserDefaults& defaults, const QString& key, double value)
    {
        defaults.setDouble(key, value);
    }
    static Value registered(double value) { return value; }
};

// A text (a stored number as its text); data or nothing stored gives the fallback.
struct Text {
    static constexpr SettingsStore::Type type = StoredFieldType::text;
    static QString read(const UserDefaults& defaults, const QString& key, const QString& fallback)
    {
        return defaults.stringForKey(key).value_or(fallback);
    }
    static void write(UserDefaults& defaults, const QString& key, const QString& value)
    {
        defaults.setString(key, value);
    }
    static Value registered(const QString& value) { return value; }
};

// A case of an enumeration by its raw name; nothing stored, or a name of no case, gives the fallback.
struct Choice {
    static constexpr SettingsStore::Type type = StoredFieldType::choice;
    template <typename E> static E read(const UserDefaults& defaults, const QString& key, const E& fallback)
    {
        const std::optional<QString> raw = defaults.stringForKey(key);
        if (!raw) return fallback;
        return fromRaw<E>(*raw).value_or(fallback);
    }
    template <typename E> static void write(UserDefaults& defaults, const QString& key, const E& value)
    {
        defaults.setString(key, rawName(value));
    }
    template <typename E> static Value registered(const E& value) { return rawName(value); }
};

// An integer only when one is stored (or a number without a fraction that fits); a text, a Boolean,
// data or a number with a fraction gives the fallback.
struct ExactInteger {
    static constexpr SettingsStore::Type type = StoredFieldType::integer;
    static std::int64_t read(const UserDefaults& defaults, const QString& key, std::int64_t fallback)
    {
        const auto value = defaults.objectForKey(key);
        if (!value) return fallback;
        if (const auto* integer = std::get_if<std::int64_t>(&*value)) return *integer;
        if (const auto* real = std::get_if<double>(&*value)) {
            constexpr double kBeyondRange = 9223372036854775808.0; // 2^63
            if (std::isfinite(*real) && std::trunc(*real) == *real && *real >= -kBeyondRange &&
                *real < kBeyondRange)
                return static_cast<std::int64_t>(*real);
        }
        return fallback;
    }
    static void write(UserDefaults& defaults, const QString& key, std::int64_t value)
    {
        defaults.setInteger(key, value);
    }
};

// A Boolean only when one is stored; any other kind gives the fallback.
struct ExactFlag {
    static constexpr SettingsStore::Type type = StoredFieldType::flag;
    static bool read(const UserDefaults& defaults, const QString& key, bool fallback)
    {
        const auto value = defaults.objectForKey(key);
        if (!value) return fallback;
        if (const auto* boolean = std::get_if<bool>(&*value)) return *boolean;
        return fallback;
    }
    static void write(UserDefaults& defaults, const QString& key, bool value)
    {
        defaults.setBool(key, value);
    }
};

// A decimal that may be absent: nothing stored is none, any stored kind is converted (what gives no
// finite number is none, one beyond kLargestDecimal the nearest bound); none removes the key.
struct OptionalReal {
    static constexpr SettingsStore::Type type = StoredFieldType::optionalReal;
    static std::optional<double> read(const UserDefaults& defaults, const QString& key,
                                      const std::optional<double>&)
    {
        const auto value = defaults.objectForKey(key);
        if (!value) return std::nullopt;
        return storedDecimal(key, UserDefaults::doubleValue(*value));
    }
    static void write(UserDefaults& defaults, const QString& key, const std::optional<double>& value)
    {
        if (value)
            defaults.setDouble(key, *value);
        else
            defaults.removeObject(key);
    }
};

// A text that may be absent: data or nothing stored is none; none removes the key.
struct OptionalText {
    static constexpr SettingsStore::Type type = StoredFieldType::optionalText;
    static std::optional<QString> read(const UserDefaults& defaults, const QString& key,
                                       const std::optional<QString>&)
    {
        return defaults.stringForKey(key);
    }
    static void write(UserDefaults& defaults, const QString& key, const std::optional<QString>& value)
    {
        if (value)
            defaults.setString(key, *value);
        else
            defaults.removeObject(key);
    }
};

// A Boolean converted the way the user defaults convert it when one is stored; nothing stored gives
// the fallback (a key that was never written keeps its meaning without a registered default).
struct FlagOr {
    static constexpr SettingsStore::Type type = StoredFieldType::flag;
    static bool read(const UserDefaults& defaults, const QString& key, bool fallback)
    {
        const auto value = defaults.objectForKey(key);
        return value ? UserDefaults::boolValue(*value) : fallback;
    }
    static void write(UserDefaults& defaults, const QString& key, bool value)
    {
        defaults.setBool(key, value);
    }
};

// A Boolean that may be absent: any stored kind is converted the way the user defaults convert it;
// nothing stored is none, and none removes the key.
struct OptionalFlag {
    static constexpr SettingsStore::Type type = StoredFieldType::flag;
    static std::optional<bool> read(const UserDefaults& defaults, const QString& key,
                                    const std::optional<bool>&)
    {
        const auto value = defaults.objectForKey(key);
        if (!value) return std::nullopt;
        return UserDefaults::boolValue(*value);
    }
    static void write(UserDefaults& defaults, const QString& key, const std::optional<bool>& value)
    {
        if (value)
            defaults.setBool(key, *value);
        else
            defaults.removeObject(key);
    }
};

// An integer converted the way the user defaults convert it when one is stored; nothing stored gives
// the fallback.
struct IntegerOr {
    static constexpr SettingsStore::Type type = StoredFieldType::integer;
    static std::int64_t read(const UserDefaults& defaults, const QString& key, std::int64_t fallback)
    {
        const auto value = defaults.objectForKey(key);
        return value ? storedInteger(key, *value, fallback) : fallback;
    }
    static void write(UserDefaults& defaults, const QString& key, std::int64_t value)
    {
        defaults.setInteger(key, value);
    }
};

// A number that may be absent: a stored decimal (as OptionalReal keeps it) or integer; any other
// kind, or nothing, is none. Written as a decimal; none removes the key.
struct OptionalNumber {
    static constexpr SettingsStore::Type type = StoredFieldType::optionalReal;
    static std::optional<double> read(const UserDefaults& defaults, const QString& key,
                                      const std::optional<double>&)
    {
        const auto value = defaults.objectForKey(key);
        if (!value) return std::nullopt;
        if (const auto* real = std::get_if<double>(&*value)) return storedDecimal(key, *real);
        if (const auto* integer = std::get_if<std::int64_t>(&*value))
            return usableDecimal(static_cast<double>(*integer));
        return std::nullopt;
    }
    static void write(UserDefaults& defaults, const QString& key, const std::optional<double>& value)
    {
        if (value)
            defaults.setDouble(key, *value);
        else
            defaults.removeObject(key);
    }
};

// Bytes kept as data, read by their owner: stored data only, any other kind is none; none removes
// the key.
struct OptionalData {
    static constexpr SettingsStore::Type type = StoredFieldType::data;
    static std::optional<QByteArray> read(const UserDefaults& defaults, const QString& key,
                                          const std::optional<QByteArray>&)
    {
        return defaults.dataForKey(key);
    }
    static void write(UserDefaults& defaults, const QString& key, const std::optional<QByteArray>& value)
    {
        if (value)
            defaults.setData(key, *value);
        else
            defaults.removeObject(key);
    }
};

// Encoded text (JSON) kept as data; a stored text counts as its UTF-8 bytes. Written as data.
struct DataOrText {
    static constexpr SettingsStore::Type type = StoredFieldType::data;
    static std::optional<QByteArray> read(const UserDefaults& defaults, const QString& key,
                                          const std::optional<QByteArray>&)
    {
        const auto value = defaults.objectForKey(key);
        if (!value) return std::nullopt;
        if (const auto* data = std::get_if<QByteArray>(&*value)) return *data;
        if (const auto* text = std::get_if<QString>(&*value)) return text->toUtf8();
        return std::nullopt;
    }
    static void write(UserDefaults& defaults, const QString& key, const std::optional<QByteArray>& value)
    {
        OptionalData::write(defaults, key, value);
    }
};

// A list of texts kept as a JSON array, as data or as text; anything else stored (an element that is
// no text included), or nothing, is none. Written as data; none removes the key.
struct OptionalTextList {
    static constexpr SettingsStore::Type type = StoredFieldType::list;
    static std::optional<QStringList> read(const UserDefaults& defaults, const QString& key,
                                           const std::optional<QStringList>&)
    {
        const std::optional<QByteArray> encoded = DataOrText::read(defaults, key, std::nullopt);
        if (!encoded) return std::nullopt;
        const nlohmann::json json = nlohmann::json::parse(encoded->constBegin(), encoded->constEnd(), nullptr,
                                                          /*allow_exceptions=*/false);
        if (json.is_discarded() || !json.is_array()) return std::nullopt;
        QStringList list;
        for (const nlohmann::json& element : json) {
            if (!element.is_string()) return std::nullopt;
            list.append(QString::fromStdString(element.get<std::string>()));
        }
        return list;
    }
    static void write(UserDefaults& defaults, const QString& key, const std::optional<QStringList>& value)
    {
        if (!value) {
            defaults.removeObject(key);
            return;
        }
        nlohmann::json array = nlohmann::json::array();
        for (const QString& entry : *value)
            array.push_back(entry.toStdString());
        defaults.setData(key, QByteArray::fromStdString(
                                  array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    }
};

// A list kept as a JSON array (see the top of SettingsStore.h).
template <typename T> struct List {
    static constexpr SettingsStore::Type type = StoredFieldType::list;
    static std::vector<T> read(const UserDefaults& defaults, const QString& key, const std::vector<T>&)
    {
        return readableElements<T>(storedList(defaults, key));
    }
    static void write(UserDefaults& defaults, const QString& key, const std::vector<T>& value)
    {
        writeList(defaults, key, value);
    }
};

// The category tabs under `key`: a list whose read also repairs it and, once, seeds the newer built-ins
// (marked by SettingsStore::kCategoriesSeededKey).
inline std::vector<FilterCategory> loadCategories(UserDefaults& defaults, const QString& key)
{
    const StoredList stored = storedList(defaults, key);
    std::optional<std::vector<FilterCategory>> decoded;
    if (stored.state == StoredList::State::readable) {
        std::vector<FilterCategory> categories = readableElements<FilterCategory>(stored);
        // A list of which nothing could be read counts as no list, not as an empty one.
        if (!categories.empty() || stored.elements.empty()) decoded = std::move(categories);
    }
    std::vector<FilterCategory> resolved = CategorySeeding::resolve(decoded);
    const QString marker = keyName(SettingsStore::kCategoriesSeededKey);
    if (defaults.boolForKey(marker)) return resolved;

    std::vector<FilterCategory> seeded = CategorySeeding::injectingNewBuiltins(std::move(resolved));
    const UserDefaults::Batch batch(defaults);
    writeList(defaults, key, seeded);
    defaults.setBool(marker, true);
    return seeded;
}

struct Categories {
    static constexpr SettingsStore::Type type = StoredFieldType::list;
    static std::vector<FilterCategory> read(UserDefaults& defaults, const QString& key,
                                            const std::vector<FilterCategory>&)
    {
        return loadCategories(defaults, key);
    }
    // The seeding marker is the read's business; a save leaves it alone.
    static void write(UserDefaults& defaults, const QString& key, const std::vector<FilterCategory>& value)
    {
        writeList(defaults, key, value);
    }
};

// How a field is kept within range; each rule is optional. `onLoad` gives the field's value for
// the value read, `onSave` the value written for the record's (both are handed the field's
// default), and `writes` says whether a save writes the field at all.
template <typename R, typename T> struct Rules {
    T (*onLoad)(T read, const T& fallback) = nullptr;
    T (*onSave)(T value, const T& fallback) = nullptr;
    bool (*writes)(const R& record) = nullptr;
};

// Registered defaults are seen by every reader of the user defaults, not only by this store.
inline constexpr bool registered = true;

// A field of one key, named after it.
template <typename Codec, bool isRegistered = false, typename R, typename T>
StoredField<R> field(T R::*member, const char* key, Rules<R, T> rules = {})
{
    const QString stored = keyName(key);
    StoredField<R> result{key, Codec::type, {stored}, {}, {}, {}, {}, {}, {}};
    result.registerDefaults = [stored, member](Dictionary& values) {
        if constexpr (isRegistered)
            values.insert_or_assign(stored, Codec::registered(recordDefaults<R>().*member));
    };
    result.load = [stored, member, rules](UserDefaults& defaults, R& settings) {
        const T& fallback = recordDefaults<R>().*member;
        T value = Codec::read(defaults, stored, fallback);
        settings.*member = rules.onLoad ? rules.onLoad(std::move(value), fallback) : std::move(value);
    };
    result.save = [stored, member, rules](UserDefaults& defaults, const R& settings) {
        if (rules.writes && !rules.writes(settings)) return;
        const T& value = settings.*member;
        if (rules.onSave)
            Codec::write(defaults, stored, rules.onSave(value, recordDefaults<R>().*member));
        else
            Codec::write(defaults, stored, value);
    };
    result.equal = [member](const R& a, const R& b) { return a.*member == b.*member; };
    result.assignDefault = [member](R& settings) {
        settings.*member = recordDefaults<R>().*member;
    };
    result.clamp = [member, rules](R& settings) {
        const T& fallback = recordDefaults<R>().*member;
        T value = std::move(settings.*member);
        // A decimal worked out to no number (or to an absurd one) is kept like one read so.
        if constexpr (std::is_same_v<T, double>)
            value = usableDecimal(value).value_or(fallback);
        else if constexpr (std::is_same_v<T, std::optional<double>>)
            value = value ? usableDecimal(*value) : std::nullopt;
        if (rules.onSave) value = rules.onSave(std::move(value), fallback);
        if (rules.onLoad) value = rules.onLoad(std::move(value), fallback);
        settings.*member = std::move(value);
    };
    return result;
}

// A field of one key that a save writes only when the record's value differs from what is read
// from the key: a value stored in another form that reads the same (an integer zoom, a list kept as
// text), or a key never written, stays as it is. For the keys areas kept by themselves before they
// joined the record, whose files must not change until the value does.
template <typename Codec, typename R, typename T> StoredField<R> kept(T R::*member, const char* key)
{
    StoredField<R> result = field<Codec>(member, key);
    result.save = [stored = keyName(key), member](UserDefaults& defaults, const R& settings) {
        const T& value = settings.*member;
        if (Codec::read(defaults, stored, recordDefaults<R>().*member) == value) return;
        Codec::write(defaults, stored, value);
    };
    return result;
}

// A shortcut needs at least one of these; Shift alone is no shortcut.
constexpr std::uint32_t kRequiredModifiers =
    GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption | GlobalHotkeyBinding::kControl;

// What a shortcut that cannot be read, or has no stored key code, becomes.
enum class HotkeyFallback { toDefault, toOff };

// A global shortcut: three keys, its enabled flag, key code and modifiers. Registered shortcuts
// register their key code and modifiers, never their flag.
// Named after its enabled key.
template <bool isRegistered = false, typename R>
StoredField<R> hotkey(std::optional<GlobalHotkeyBinding> R::*member, const char* enabledKey,
                      const char* keyCodeKey, const char* modifiersKey, HotkeyFallback fallbackRule)
{
    const QString enabled = keyName(enabledKey);
    const QString keyCode = keyName(keyCodeKey);
    const QString modifiers = keyName(modifiersKey);
    StoredField<R> result{enabledKey, StoredFieldType::hotkey, {enabled, keyCode, modifiers}, {}, {}, {}, {}, {},
                          {}};
    result.registerDefaults = [member, keyCode, modifiers](Dictionary& values) {
        if constexpr (isRegistered) {
            const GlobalHotkeyBinding& binding = *(recordDefaults<R>().*member);
            values.insert_or_assign(keyCode, std::int64_t{binding.keyCode});
            values.insert_or_assign(modifiers, std::int64_t{binding.carbonModifiers});
        }
    };
    result.load = [=](UserDefaults& defaults, R& settings) {
        const std::optional<GlobalHotkeyBinding> fallback =
            fallbackRule == HotkeyFallback::toDefault ? recordDefaults<R>().*member : std::nullopt;
        settings.*member = [&]() -> std::optional<GlobalHotkeyBinding> {
            // An enabled flag that was never written does not turn the shortcut off.
            const auto storedEnabled = defaults.objectForKey(enabled);
            if (storedEnabled && !UserDefaults::boolValue(*storedEnabled)) return std::nullopt;
            const auto storedKeyCode = defaults.objectForKey(keyCode);
            if (!storedKeyCode) return fallback;
            const std::int64_t code = UserDefaults::integerValue(*storedKeyCode);
            const std::int64_t mask = defaults.integerForKey(modifiers);
            // Numbers a key code or modifier mask cannot be are as unusable as missing modifiers.
            constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
            if (code < 0 || code > kMax || mask < 0 || mask > kMax) return fallback;
            if ((std::uint32_t(mask) & kRequiredModifiers) == 0) return fallback;
            return GlobalHotkeyBinding{std::uint32_t(code), std::uint32_t(mask)};
        }();
    };
    // Off writes only the flag: the key code and modifiers stay for when the shortcut comes back.
    result.save = [=](UserDefaults& defaults, const R& settings) {
        const std::optional<GlobalHotkeyBinding>& binding = settings.*member;
        defaults.setBool(enabled, binding.has_value());
        if (!binding) return;
        defaults.setInteger(keyCode, binding->keyCode);
        defaults.setInteger(modifiers, binding->carbonModifiers);
    };
    result.equal = [member](const R& a, const R& b) { return a.*member == b.*member; };
    result.assignDefault = [member](R& settings) {
        settings.*member = recordDefaults<R>().*member;
    };
    // A binding is checked where it is recorded; whatever is set is kept.
    result.clamp = [](R&) {};
    return result;
}

// The camera framings: the keys "recording.camera.framing.<camera>.<component>" of the user's own
// values, by camera. A component reads as any stored kind converted to a number. A save writes only
// the components whose value differs from what is read (like kept()) and removes the framing keys
// the record no longer has.
template <typename R, typename Framing>
StoredField<R> cameraFramings(std::map<QString, Framing> R::*member)
{
    using Framings = std::map<QString, Framing>;
    static const QString prefix = QStringLiteral("recording.camera.framing.");
    using Component = std::optional<double> Framing::*;
    static const std::array<std::pair<QString, Component>, 3> components{{
        {QStringLiteral("zoom"), &Framing::zoom},
        {QStringLiteral("panX"), &Framing::panX},
        {QStringLiteral("panY"), &Framing::panY},
    }};
    const auto read = [](const UserDefaults& defaults) {
        Framings framings;
        for (const QString& key : defaults.persistentKeys()) {
            if (!key.startsWith(prefix)) continue;
            const QString rest = key.mid(prefix.size());
            const qsizetype dot = rest.lastIndexOf(u'.');
            if (dot < 0) continue;
            const QString name = rest.mid(dot + 1);
            const auto found = std::ranges::find(components, name, &std::pair<QString, Component>::first);
            if (found == components.end()) continue;
            const auto value = defaults.persistentObjectForKey(key);
            if (!value) continue;
            const std::optional<double> component = storedDecimal(key, UserDefaults::doubleValue(*value));
            if (!component) continue;
            framings[rest.left(dot)].*(found->second) = *component;
        }
        return framings;
    };
    StoredField<R> result{"recording.camera.framing.", StoredFieldType::keyed, {}, {}, {}, {}, {}, {}, {}};
    result.registerDefaults = [](Dictionary&) {};
    result.load = [member, read](UserDefaults& defaults, R& settings) { settings.*member = read(defaults); };
    result.save = [member, read](UserDefaults& defaults, const R& settings) {
        const Framings& wanted = settings.*member;
        const Framings stored = read(defaults);
        for (const auto& [camera, framing] : stored) {
            const auto kept = wanted.find(camera);
            for (const auto& [name, component] : components)
                if (framing.*component && (kept == wanted.end() || !(kept->second.*component)))
                    defaults.removeObject(prefix + camera + u'.' + name);
        }
        for (const auto& [camera, framing] : wanted) {
            const auto before = stored.find(camera);
            for (const auto& [name, component] : components) {
                const std::optional<double>& value = framing.*component;
                if (!value) continue;
                if (before != stored.end() && before->second.*component == value) continue;
                defaults.setDouble(prefix + camera + u'.' + name, *value);
            }
        }
    };
    result.equal = [member](const R& a, const R& b) { return a.*member == b.*member; };
    result.assignDefault = [member](R& settings) { settings.*member = {}; };
    result.clamp = [](R&) {};
    return result;
}

// Flags by name: the keys `prefix` + name, each read as any stored kind converted to a Boolean. A
// save writes only the flags whose value differs from what is read and removes the keys the record
// no longer has.
template <typename R> StoredField<R> keyedFlags(std::map<QString, bool> R::*member, const char* prefixKey)
{
    using Flags = std::map<QString, bool>;
    const QString prefix = keyName(prefixKey);
    const auto read = [prefix](const UserDefaults& defaults) {
        Flags flags;
        for (const QString& key : defaults.persistentKeys()) {
            if (!key.startsWith(prefix) || key.size() == prefix.size()) continue;
            if (const auto value = defaults.persistentObjectForKey(key))
                flags[key.mid(prefix.size())] = UserDefaults::boolValue(*value);
        }
        return flags;
    };
    StoredField<R> result{prefixKey, StoredFieldType::keyed, {}, {}, {}, {}, {}, {}, {}};
    result.registerDefaults = [](Dictionary&) {};
    result.load = [member, read](UserDefaults& defaults, R& settings) { settings.*member = read(defaults); };
    result.save = [member, read, prefix](UserDefaults& defaults, const R& settings) {
        const Flags& wanted = settings.*member;
        const Flags stored = read(defaults);
        for (const auto& [name, value] : stored)
            if (!wanted.contains(name)) defaults.removeObject(prefix + name);
        for (const auto& [name, value] : wanted) {
            const auto before = stored.find(name);
            if (before == stored.end() || before->second != value) defaults.setBool(prefix + name, value);
        }
    };
    result.equal = [member](const R& a, const R& b) { return a.*member == b.*member; };
    result.assignDefault = [member](R& settings) { settings.*member = {}; };
    result.clamp = [](R&) {};
    return result;
}

} // namespace tulvo::stored_field
