#include "platform/desktop/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace tulvo {

namespace desktop_entries_detail {

constexpr qint64 kMaxEntryFileBytes = 1 << 20;
// Folder times this close to a scan may hide a change made in the same tick.
constexpr auto kRacyWindow = std::chrono::seconds(2);

// Keys of a localized Name, most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang.
QStringList localeKeysFor(QString localeName)
{
    QString modifier;
    if (const qsizetype at = localeName.indexOf(u'@'); at >= 0) {
        modifier = localeName.mid(at + 1);
        localeName.truncate(at);
    }
    // The encoding part ("de_DE.UTF-8") plays no part in the key.
    if (const qsizetype dot = localeName.indexOf(u'.'); dot >= 0) localeName.truncate(dot);
    if (localeName.isEmpty() || localeName == u"C" || localeName == u"POSIX") return {};

    QString language = localeName;
    QString country;
    if (const qsizetype underscore = localeName.indexOf(u'_'); underscore >= 0) {
        language = localeName.left(underscore);
        country = localeName.mid(underscore + 1);
    }
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty()) keys << language + u'_' + country + u'@' + modifier;
    if (!country.isEmpty()) keys << language + u'_' + country;
    if (!modifier.isEmpty()) keys << language + u'@' + modifier;
    keys << language;
    return keys;
}

QString unescapedValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default: out += c; out += next;
        }
    }
    return out;
}

constexpr QStringView kDesktopSuffix = u".desktop";

// The keys of the [Desktop Entry] group; other groups are ignored. None when the file cannot be
// read or has no such group.
std::optional<QHash<QString, QString>> desktopEntryGroup(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (file.size() > kMaxEntryFileBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.read(kMaxEntryFileBytes));
    bool inGroup = false;
    bool seenGroup = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            if (seenGroup) break;
            inGroup = line == u"[Desktop Entry]";
            seenGroup = inGroup;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed().toString();
        if (!keys.contains(key))
            keys.insert(key, unescapedValue(line.sliced(equals + 1).trimmed().toString()));
    }
    if (!seenGroup) return std::nullopt;
    return keys;
}

std::optional<QString> nonEmpty(const QString& value)
{
    if (value.isEmpty()) return std::nullopt;
    return value;
}

DesktopEntry makeEntry(const QHash<QString, QString>& keys, const QStringList& localeKeys, QString id,
                       QString fileName, QString path)
{
    DesktopEntry entry;
    entry.id = std::move(id);
    entry.fileName = std::move(fileName);
    entry.path = std::move(path);
    for (const QString& locale : localeKeys) {
        if (const QString localized = keys.value(QStringLiteral("Name[%1]").arg(locale));
            !localized.isEmpty()) {
            entry.name = localized;
            break;
        }
    }
    if (!entry.name) entry.name = nonEmpty(keys.value(QStringLiteral("Name")));
    entry.startupWMClass = nonEmpty(keys.value(QStringLiteral("StartupWMClass")));
    entry.type = nonEmpty(keys.value(QStringLiteral("Type")));
    entry.icon = nonEmpty(keys.value(QStringLiteral("Icon")));
    return entry;
}

// The id of the entry file at `path` (cleaned, absolute) under `folder`: its path below the
// folder without ".desktop", folders joined with '-'; none when it is not below the folder.
std::optional<QString> idUnder(const QString& path, const QString& folder)
{
    const QString root = QDir::cleanPath(folder);
    if (root.isEmpty() || !path.startsWith(root + u'/')) return std::nullopt;
    QString id = path.sliced(root.size() + 1).chopped(kDesktopSuffix.size());
    id.replace(u'/', u'-');
    return id;
}

} // namespace desktop_entries_detail

DesktopEntries::DesktopEntries(QStringList applicationFolders, QString localeName)
    : m_folders(std::move(applicationFolders)),
      m_localeKeys(desktop_entries_detail::localeKeysFor(std::move(localeName)))
{
}

QStringList DesktopEntries::standardApplicationFolders()
{
    // Relative paths are invalid in these variables and are ignored.
    QStringList dataFolders;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        dataFolders << dataHome;
    else if (dataHome.isEmpty())
        dataFolders << QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString& folder : dataDirs.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder)) dataFolders << folder;

    QStringList folders;
    for (const QString& folder : dataFolders) {
        const QString applications = QDir::cleanPath(folder + QStringLiteral("/applications"));
        if (!folders.contains(applications)) folders << applications;
    }
    return folders;
}

bool DesktopEntries::isCurrentLocked() const
{
    if (!m_loaded || m_racy) return false;
    for (const FolderStamp& stamp : m_stamps) {
        std::error_code error;
        const auto modified = std::filesystem::last_write_time(stamp.path, error);
        const auto now = error ? std::nullopt : std::optional(modified);
        if (now != stamp.modified) return false;
    }
    return true;
}

void DesktopEntries::refreshLocked()
{
    namespace fs = std::filesystem;
    using namespace desktop_entries_detail;

    m_entries.clear();
    m_stamps.clear();
    const auto scanTime = fs::file_time_type::clock::now();
    QSet<QString> ids;
    for (const QString& folder : m_folders) {
        const fs::path root(folder.toStdString());
        std::error_code error;
        const auto rootModified = fs::last_write_time(root, error);
        m_stamps.push_back({root, error ? std::nullopt : std::optional(rootModified)});
        if (error) continue;

        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code statError;
            if (it->is_directory(statError)) {
                const auto modified = fs::last_write_time(it->path(), statError);
                m_stamps.push_back({it->path(), statError ? std::nullopt : std::optional(modified)});
            } else if (it->path().extension() == ".desktop" && it->is_regular_file(statError)) {
                files.push_back(it->path());
            }
        }
        std::sort(files.begin(), files.end());

        for (const fs::path& file : files) {
            const QString relative = QString::fromStdString(file.lexically_relative(root).generic_string());
            QString id = relative.chopped(kDesktopSuffix.size());
            id.replace(u'/', u'-');
            if (ids.contains(id)) continue;
            ids.insert(id);

            const QString path = QString::fromStdString(file.string());
            m_entries.push_back(makeEntry(desktopEntryGroup(path).value_or(QHash<QString, QString>()),
                                         m_localeKeys, id, QString::fromStdString(file.stem().string()),
                                         path));
        }
    }
    m_loaded = true;
    // A folder changed within the file system's timestamp granularity of this scan may change
    // again without its time moving: such a scan is not trusted for later calls.
    m_racy = std::any_of(m_stamps.begin(), m_stamps.end(), [&](const FolderStamp& stamp) {
        return stamp.modified && *stamp.modified >= scanTime - kRacyWindow;
    });
}

std::optional<DesktopEntry> DesktopEntries::forWindowClass(const QString& instance,
                                                           const QString& windowClass)
{
    std::lock_guard guard(m_mutex);
    if (!isCurrentLocked()) refreshLocked();

    QStringList names;
    if (!windowClass.isEmpty()) names << windowClass;
    if (!instance.isEmpty()) names << instance;
    if (names.isEmpty()) return std::nullopt;

    for (const QString& name : names)
        for (const DesktopEntry& entry : m_entries)
            if (entry.startupWMClass == name) return entry;
    for (const QString& name : names)
        for (const DesktopEntry& entry : m_entries)
            if (entry.fileName.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return std::nullopt;
}

std::optional<QString> DesktopEntries::nameFor(const QString& appID)
{
    std::lock_guard guard(m_mutex);
    if (!isCurrentLocked()) refreshLocked();
    if (appID.isEmpty()) return std::nullopt;

    for (const DesktopEntry& entry : m_entries)
        if (entry.id == appID) return entry.name;
    for (const DesktopEntry& entry : m_entries)
        if (entry.startupWMClass == appID) return entry.name;
    return std::nullopt;
}

std::optional<QString> DesktopEntries::iconFor(const QString& appID)
{
    std::lock_guard guard(m_mutex);
    if (!isCurrentLocked()) refreshLocked();
    if (appID.isEmpty()) return std::nullopt;

    for (const DesktopEntry& entry : m_entries)
        if (entry.id == appID) return entry.icon;
    for (const DesktopEntry& entry : m_entries)
        if (entry.startupWMClass == appID) return entry.icon;
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntries::entryWithID(const QString& id)
{
    std::lock_guard guard(m_mutex);
    if (!isCurrentLocked()) refreshLocked();
    if (id.isEmpty()) return std::nullopt;
    for (const DesktopEntry& entry : m_entries)
        if (entry.id == id) return entry;
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntries::entryAt(const QString& path) const
{
    using namespace desktop_entries_detail;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    if (!fileName.endsWith(kDesktopSuffix) || fileName.size() == kDesktopSuffix.size() || !info.isFile())
        return std::nullopt;
    const auto keys = desktopEntryGroup(path);
    if (!keys) return std::nullopt;

    const QString cleaned = QDir::cleanPath(info.absoluteFilePath());
    const QString canonical = info.canonicalFilePath();
    std::optional<QString> id;
    for (const QString& folder : m_folders) {
        id = idUnder(cleaned, folder);
        // A folder reached through a link holds the file under its real path.
        if (!id && !canonical.isEmpty()) {
            if (const QString realFolder = QFileInfo(folder).canonicalFilePath(); !realFolder.isEmpty())
                id = idUnder(canonical, realFolder);
        }
        if (id) break;
    }
    const QString stem = fileName.chopped(kDesktopSuffix.size());
    return makeEntry(*keys, m_localeKeys, id.value_or(stem), stem, cleaned);
}

} // namespace tulvo
