#include "settings/UserDefaults.h"

#include "core/FileWriting.h"
#include "core/SerialQueue.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "product/BuildTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace tulvo::user_defaults_detail {

constexpr auto kLogTag = "settings";
// The settings name folders and applications of the user: theirs alone.
constexpr unsigned kSettingsFileMode = 0600;
constexpr auto kUnreadableSuffix = ".unreadable";

// The member names of the typed forms in the file: {"<kind>": value}.
constexpr auto kBoolForm = "bool";
constexpr auto kIntegerForm = "integer";
constexpr auto kDoubleForm = "double";
constexpr auto kStringForm = "string";
constexpr auto kDataForm = "data";

// JSON has no numbers for these; the double form carries them as text.
constexpr auto kNaNText = "NaN";
constexpr auto kInfinityText = "Infinity";
constexpr auto kNegativeInfinityText = "-Infinity";

nlohmann::json encodeDouble(double value)
{
    if (std::isnan(value)) return kNaNText;
    if (std::isinf(value)) return value > 0 ? kInfinityText : kNegativeInfinityText;
    return value;
}

std::optional<double> decodeDouble(const nlohmann::json& json)
{
    if (json.is_number()) return json.get<double>();
    if (!json.is_string()) return std::nullopt;
    const std::string& text = json.get_ref<const std::string&>();
    if (text == kNaNText) return std::numeric_limits<double>::quiet_NaN();
    if (text == kInfinityText) return std::numeric_limits<double>::infinity();
    if (text == kNegativeInfinityText) return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

nlohmann::json encodeValue(const UserDefaults::Value& value)
{
    nlohmann::json form = nlohmann::json::object();
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                form[kBoolForm] = v;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                form[kIntegerForm] = v;
            else if constexpr (std::is_same_v<T, double>)
                form[kDoubleForm] = encodeDouble(v);
            else if constexpr (std::is_same_v<T, QString>)
                form[kStringForm] = v.toStdString();
            else
                form[kDataForm] = v.toBase64().toStdString();
        },
        value);
    return form;
}

// The value of one typed form, or nothing when the form is not one this version knows.
std::optional<UserDefaults::Value> decodeValue(const nlohmann::json& form)
{
    if (!form.is_object() || form.size() != 1) return std::nullopt;
    const std::string& kind = form.begin().key();
    const nlohmann::json& json = form.begin().value();
    if (kind == kBoolForm) {
        if (json.is_boolean()) return json.get<bool>();
    } else if (kind == kIntegerForm) {
        if (json.is_number_integer() && !json.is_number_unsigned()) return json.get<std::int64_t>();
        if (json.is_number_unsigned() &&
            json.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(json.get<std::uint64_t>());
    } else if (kind == kDoubleForm) {
        if (auto d = decodeDouble(json)) return *d;
    } else if (kind == kStringForm) {
        if (json.is_string()) return QString::fromStdString(json.get_ref<const std::string&>());
    } else if (kind == kDataForm) {
        if (json.is_string()) {
            const QByteArray text = QByteArray::fromStdString(json.get_ref<const std::string&>());
            auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) return *decoded;
        }
    }
    return std::nullopt;
}

std::int64_t clampedInteger(double value)
{
    if (std::isnan(value)) return 0;
    // 2^63 is the first double above the integer range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value); // truncates toward zero
}

// The integer a text begins with, after white space and an optional sign; 0 without digits.
std::int64_t leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Accumulate toward the sign so that the most negative integer is reachable.
    std::int64_t result = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const int digit = text.at(i).unicode() - u'0';
        if (negative) {
            if (result < (kMin + digit) / 10) return kMin;
            result = result * 10 - digit;
        } else {
            if (result > (kMax - digit) / 10) return kMax;
            result = result * 10 + digit;
        }
    }
    return result;
}

// The decimal number a text begins with; 0 without one.
double leadingDouble(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.capturedView(1), &ok);
    if (ok) return value;
    // Out of range: the sign of the text decides which infinity.
    return match.capturedView(1).startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                                  : std::numeric_limits<double>::infinity();
}

// Whether the folder holds an entry of that name, a link to nothing included.
bool entryExists(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

enum class EntryKind {
    Missing,
    Plain,
    // A symbolic link to something inside the file's own folder.
    LinkWithin,
    // A symbolic link out of the folder, to nothing, or round in a loop.
    LinkAway,
};

EntryKind entryKind(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return EntryKind::Missing;
    if (!S_ISLNK(info.st_mode)) return EntryKind::Plain;
    const QString target = QFileInfo(path).canonicalFilePath(); // empty when the link leads nowhere
    const QString folder = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    if (target.isEmpty() || folder.isEmpty() || !target.startsWith(folder + u'/')) return EntryKind::LinkAway;
    return EntryKind::LinkWithin;
}

// A name beside `path` that no entry has yet: "<path>.unreadable", then "<path>.unreadable.2", ...
QString freeAsideName(const QString& path)
{
    const QString base = path + QLatin1String(kUnreadableSuffix);
    if (!entryExists(base)) return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + u'.' + QString::number(n);
        if (!entryExists(candidate)) return candidate;
    }
}

// One member of the file's top-level object as written: the key's JSON string and the value's text.
struct RawMember {
    std::string_view key;
    std::string_view value;
};

std::string_view trimmedRight(std::string_view text)
{
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The members of the top-level object of a JSON text, in order, found in one pass without recursion;
// nothing when arrays and objects nest deeper than `maxDepth`. The members are meaningful only for
// valid JSON whose top level is an object.
std::optional<std::vector<RawMember>> topLevelMembers(std::string_view text, int maxDepth)
{
    enum class Expect { Key, Colon, Value };
    constexpr auto npos = std::string_view::npos;
    std::vector<RawMember> members;
    Expect expect = Expect::Key;
    std::size_t keyStart = npos;
    std::size_t keyEnd = npos;
    std::size_t valueStart = npos;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    const auto finishMember = [&](std::size_t end) {
        if (expect == Expect::Value && valueStart != npos && keyStart != npos && keyEnd != npos)
            members.push_back({text.substr(keyStart, keyEnd - keyStart),
                               trimmedRight(text.substr(valueStart, end - valueStart))});
        expect = Expect::Key;
        keyStart = keyEnd = valueStart = npos;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                if (depth == 1 && expect == Expect::Key && keyStart != npos) {
                    keyEnd = i + 1;
                    expect = Expect::Colon;
                }
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        const bool atTop = depth == 1;
        if (atTop && expect == Expect::Value && valueStart == npos && c != ',' && c != '}') valueStart = i;
        switch (c) {
        case '"':
            inString = true;
            if (atTop && expect == Expect::Key) keyStart = i;
            break;
        case '{':
        case '[':
            if (++depth > maxDepth) return std::nullopt;
            break;
        case '}':
        case ']':
            if (atTop) finishMember(i);
            --depth;
            break;
        case ':':
            if (atTop && expect == Expect::Colon) expect = Expect::Value;
            break;
        case ',':
            if (atTop) finishMember(i);
            break;
        default: break;
        }
    }
    return members;
}

} // namespace tulvo::user_defaults_detail

namespace tulvo {

UserDefaults::UserDefaults(QString filePath) : m_filePath(std::move(filePath))
{
    load();
}

UserDefaults::~UserDefaults()
{
    // The queued writes run now, while the values are still here; then whatever is left.
    m_writer.reset();
    flush();
}

QString UserDefaults::standardFilePath()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + u'/' + BuildTarget::current().displayName() + QStringLiteral("/settings.json");
}

QString UserDefaults::filePath() const
{
    return m_filePath;
}

void UserDefaults::registerDefaults(const Dictionary& values)
{
    const std::lock_guard guard(m_lock);
    for (const auto& [key, value] : values)
        m_registered.insert_or_assign(key, value);
}

std::optional<UserDefaults::Value> UserDefaults::objectForKey(const QString& key) const
{
    const std::lock_guard guard(m_lock);
    return objectLocked(key);
}

std::optional<UserDefaults::Value> UserDefaults::objectLocked(const QString& key) const
{
    if (auto it = m_values.find(key); it != m_values.end()) return it->second;
    if (auto it = m_registered.find(key); it != m_registered.end()) return it->second;
    return std::nullopt;
}

std::optional<UserDefaults::Value> UserDefaults::persistentObjectForKey(const QString& key) const
{
    const std::lock_guard guard(m_lock);
    if (auto it = m_values.find(key); it != m_values.end()) return it->second;
    return std::nullopt;
}

QStringList UserDefaults::persistentKeys() const
{
    const std::lock_guard guard(m_lock);
    QStringList keys;
    for (const auto& entry : m_values)
        keys.append(entry.first);
    return keys;
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const auto value = objectForKey(key);
    return value ? boolValue(*value) : false;
}

std::int64_t UserDefaults::integerForKey(const QString& key) const
{
    const auto value = objectForKey(key);
    return value ? integerValue(*value) : 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const auto value = objectForKey(key);
    return value ? doubleValue(*value) : 0.0;
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const auto value = objectForKey(key);
    return value ? stringValue(*value) : std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const auto value = objectForKey(key);
    if (!value) return std::nullopt;
    if (const auto* data = std::get_if<QByteArray>(&*value)) return *data;
    return std::nullopt;
}

bool UserDefaults::boolValue(const Value& value)
{
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return v != 0;
            else if constexpr (std::is_same_v<T, double>)
                return v != 0.0 && !std::isnan(v);
            else if constexpr (std::is_same_v<T, QString>) {
                const QString trimmed = v.trimmed();
                if (trimmed.compare(u"yes", Qt::CaseInsensitive) == 0 ||
                    trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
                    return true;
                return user_defaults_detail::leadingInteger(v) != 0;
            } else
                return false;
        },
        value);
}

std::int64_t UserDefaults::integerValue(const Value& value)
{
    return std::visit(
        [](const auto& v) -> std::int64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? 1 : 0;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return v;
            else if constexpr (std::is_same_v<T, double>)
                return user_defaults_detail::clampedInteger(v);
            else if constexpr (std::is_same_v<T, QString>)
                return user_defaults_detail::leadingInteger(v);
            else
                return 0;
        },
        value);
}

double UserDefaults::doubleValue(const Value& value)
{
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? 1.0 : 0.0;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, double>)
                return v;
            else if constexpr (std::is_same_v<T, QString>)
                return user_defaults_detail::leadingDouble(v);
            else
                return 0.0;
        },
        value);
}

std::optional<QString> UserDefaults::stringValue(const Value& value)
{
    return std::visit(
        [](const auto& v) -> std::optional<QString> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("1") : QStringLiteral("0");
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', QLocale::FloatingPointShortest);
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else
                return std::nullopt;
        },
        value);
}

void UserDefaults::setBool(const QString& key, bool value)
{
    setObject(key, Value(value));
}

void UserDefaults::setInteger(const QString& key, std::int64_t value)
{
    setObject(key, Value(value));
}

void UserDefaults::setDouble(const QString& key, double value)
{
    setObject(key, Value(value));
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    setObject(key, Value(value));
}

void UserDefaults::setData(const QString& key, const QByteArray& value)
{
    setObject(key, Value(value));
}

void UserDefaults::setObject(const QString& key, const Value& value)
{
    set(key, value);
}

void UserDefaults::removeObject(const QString& key)
{
    set(key, std::nullopt);
}

void UserDefaults::set(const QString& key, std::optional<Value> value)
{
    {
        const std::lock_guard guard(m_lock);
        // A value this version writes replaces whatever unknown form the key had.
        m_unknownEntries.erase(key);
        if (value)
            m_values.insert_or_assign(key, std::move(*value));
        else
            m_values.erase(key);
        m_dirty = true;
        if (m_batchDepth > 0) return;
    }
    changed();
}

void UserDefaults::changed()
{
    if (!m_writer) {
        writePending();
        return;
    }
    {
        const std::lock_guard guard(m_lock);
        if (m_writeQueued) return;
        m_writeQueued = true;
    }
    m_writer->async(m_lifetime, [this] { writePending(); });
}

void UserDefaults::writeInBackground(BackgroundExecutor* executor)
{
    // The old queue's writes end before the new one takes over, so the file sees them in order.
    m_writer.reset();
    {
        const std::lock_guard guard(m_lock);
        m_writeQueued = false;
    }
    if (executor) m_writer = std::make_unique<SerialQueue>(*executor, "settings-write");
    flush();
}

void UserDefaults::flush()
{
    writePending();
}

UserDefaults::Batch::Batch(UserDefaults& defaults) : m_defaults(defaults)
{
    const std::lock_guard guard(m_defaults.m_lock);
    ++m_defaults.m_batchDepth;
}

UserDefaults::Batch::~Batch()
{
    {
        const std::lock_guard guard(m_defaults.m_lock);
        if (--m_defaults.m_batchDepth > 0 || !m_defaults.m_dirty) return;
    }
    m_defaults.changed();
}

void UserDefaults::load()
{
    using namespace user_defaults_detail;
    const EntryKind kind = entryKind(m_filePath);
    if (kind == EntryKind::Missing) return;

    QString problem;
    QFile file(m_filePath);
    if (kind == EntryKind::LinkAway) {
        problem = QStringLiteral("is a symbolic link that leads out of its folder or to nothing");
    } else if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot be opened: ") + file.errorString();
    } else {
        // One byte past the limit tells an oversize file from one that is exactly at it.
        const QByteArray bytes = file.read(kMaxFileBytes + 1);
        const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
        std::optional<std::vector<RawMember>> members;
        nlohmann::json json;
        if (file.error() != QFileDevice::NoError)
            problem = QStringLiteral("cannot be read: ") + file.errorString();
        else if (bytes.size() > kMaxFileBytes)
            problem = QStringLiteral("is larger than %1 bytes").arg(kMaxFileBytes);
        else if (members = topLevelMembers(text, kMaxNestingDepth); !members)
            problem = QStringLiteral("nests deeper than %1 levels").arg(kMaxNestingDepth);
        else if (json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false); json.is_discarded())
            problem = QStringLiteral("is not valid JSON");
        else if (!json.is_object())
            problem = QStringLiteral("does not hold a JSON object");
        else {
            // Valid JSON, so every member reads; a key given twice takes its last value, as in `json`.
            for (const RawMember& member : *members) {
                const QString name = QString::fromStdString(
                    nlohmann::json::parse(member.key, nullptr, false).get<std::string>());
                const nlohmann::json form = nlohmann::json::parse(member.value, nullptr, false);
                if (auto value = decodeValue(form)) {
                    m_unknownEntries.erase(name);
                    m_values.insert_or_assign(name, std::move(*value));
                } else {
                    m_values.erase(name);
                    m_unknownEntries.insert_or_assign(
                        name, QByteArray(member.value.data(), qsizetype(member.value.size())));
                }
            }
        }
    }
    if (problem.isEmpty()) return;

    m_fileUnreadable = true;
    LaunchDiagnostics::log(
        QLatin1String(kLogTag),
        QStringLiteral("settings file %1 %2; starting from defaults, the file is kept "
                       "aside as %3 before the first save")
            .arg(QFileInfo(m_filePath).fileName(), problem, QFileInfo(freeAsideName(m_filePath)).fileName()));
}

bool UserDefaults::moveUnreadableFileAsideLocked()
{
    using namespace user_defaults_detail;
    // A link out of the folder that appeared after the start is no place to write either.
    if (!m_fileUnreadable && entryKind(m_filePath) == EntryKind::LinkAway) {
        LaunchDiagnostics::log(QLatin1String(kLogTag),
                               QStringLiteral("settings file %1 has become a symbolic link that leads out of "
                                              "its folder or to nothing; it is kept aside")
                                   .arg(QFileInfo(m_filePath).fileName()));
        m_fileUnreadable = true;
    }
    if (!m_fileUnreadable) return true;
    if (!entryExists(m_filePath)) {
        // Someone else took it away; there is nothing left to protect.
        m_fileUnreadable = false;
        return true;
    }
    const QString aside = freeAsideName(m_filePath);
    // The entry itself is renamed, a symbolic link as the link, never its target.
    if (std::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(aside).constData()) != 0) {
        LaunchDiagnostics::log(QLatin1String(kLogTag),
                               QStringLiteral("unreadable settings file could not be moved aside to %1; "
                                              "settings are not saved")
                                   .arg(QFileInfo(aside).fileName()));
        return false;
    }
    m_fileUnreadable = false;
    return true;
}

void UserDefaults::ensureFolder(const QString& folder)
{
    QDir dir(folder);
    if (dir.exists()) return;
    QDir().mkpath(QFileInfo(folder).path());
    // Only the program's own folder is made private; the folders above it are the desktop's.
    QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void UserDefaults::writePending()
{
    const std::lock_guard fileGuard(m_fileLock);
    Dictionary values;
    std::map<QString, QByteArray> unknownEntries;
    {
        const std::lock_guard guard(m_lock);
        m_writeQueued = false;
        if (!m_dirty) return;
        m_dirty = false;
        values = m_values;
        unknownEntries = m_unknownEntries;
    }
    const auto failed = [this] {
        const std::lock_guard guard(m_lock);
        m_dirty = true;
    };
    if (!moveUnreadableFileAsideLocked()) {
        failed();
        return;
    }

    // One member a line; the values this version does not know keep the text they came with.
    std::map<std::string, std::string> members;
    const auto jsonText = [](const nlohmann::json& json) {
        return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    for (const auto& [key, raw] : unknownEntries)
        members.insert_or_assign(jsonText(key.toStdString()), raw.toStdString());
    for (const auto& [key, value] : values)
        members.insert_or_assign(jsonText(key.toStdString()),
                                 jsonText(user_defaults_detail::encodeValue(value)));
    std::string text = "{";
    for (const auto& [key, value] : members) {
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += key;
        text += ": ";
        text += value;
    }
    text += members.empty() ? "}\n" : "\n}\n";

    const QFileInfo info(m_filePath);
    ensureFolder(info.path());
    // A settings file kept elsewhere behind a link (a dotfiles folder) stays there: the link's
    // target is replaced, as the user set it up.
    const QString target =
        info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : m_filePath;
    const auto written = FileWriting::replace(target, QByteArray(text.data(), qsizetype(text.size())),
                                              user_defaults_detail::kSettingsFileMode);
    if (!written) {
        // Once per run of failures, so a full disk does not flood the log with every change.
        if (!m_saveFailureLogged)
            LaunchDiagnostics::log(QLatin1String(user_defaults_detail::kLogTag),
                                   QStringLiteral("settings could not be saved to %1: %2")
                                       .arg(info.fileName(), written.error().reason));
        m_saveFailureLogged = true;
        failed();
        return;
    }
    m_saveFailureLogged = false;
}

} // namespace tulvo
