#include "ui/IconThemeLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <limits>
#include <set>

namespace tulvo {

namespace {

// The formats in the order the icon theme convention prefers them; all three load in Qt.
constexpr const char* kExtensions[] = {".png", ".svg", ".xpm"};
// An inheritance chain longer than this is taken to be a loop.
constexpr int kMaxThemeDepth = 16;
// index.theme files are small; a bigger file is not a theme index.
constexpr qint64 kMaxIndexBytes = 1024 * 1024;

QStringList dataDirs()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    return dirs.split(u':', Qt::SkipEmptyParts);
}

QString dataHome()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
    return home;
}

bool isRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// The groups of an ini-style file: group name -> key -> value.
QHash<QString, QHash<QString, QString>> readGroups(const QString& path)
{
    QHash<QString, QHash<QString, QString>> groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > kMaxIndexBytes) return groups;
    QTextStream stream(&file);
    QString group;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.sliced(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || group.isEmpty()) continue;
        groups[group].insert(line.first(equals).trimmed(), line.sliced(equals + 1).trimmed());
    }
    return groups;
}

int intValue(const QHash<QString, QString>& keys, const QString& key, int fallback)
{
    bool ok = false;
    const int value = keys.value(key).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

IconThemeLookup::IconThemeLookup(QStringList themeFolders, QStringList pixmapFolders)
    : m_themeFolders(std::move(themeFolders)), m_pixmapFolders(std::move(pixmapFolders))
{
}

QStringList IconThemeLookup::standardThemeFolders()
{
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons"), dataHome() + QStringLiteral("/icons")};
    for (const QString& dir : dataDirs())
        folders.append(dir + QStringLiteral("/icons"));
    return folders;
}

QStringList IconThemeLookup::standardPixmapFolders()
{
    QStringList folders;
    for (const QString& dir : dataDirs())
        folders.append(dir + QStringLiteral("/pixmaps"));
    return folders;
}

std::optional<QString> IconThemeLookup::find(const QString& name, int pixelSize,
                                             const QStringList& themes) const
{
    if (name.isEmpty()) return std::nullopt;
    if (QDir::isAbsolutePath(name)) {
        if (isRegularFile(name)) return QDir::cleanPath(name);
        return std::nullopt;
    }
    // A name is never a path: it must not walk out of the folders searched.
    if (name.contains(u'/') || name == u"." || name == u"..") return std::nullopt;

    // Breadth of the chain: each theme, then what it inherits, "hicolor" last of all.
    QStringList chain;
    std::set<QString> seen;
    QStringList pending = themes;
    for (int depth = 0; depth < kMaxThemeDepth && !pending.isEmpty(); ++depth) {
        QStringList next;
        for (const QString& themeName : pending) {
            if (themeName.isEmpty() || themeName == u"hicolor" || !seen.insert(themeName).second) continue;
            chain.append(themeName);
            if (const auto found = theme(themeName)) next.append(found->inherits);
        }
        pending = next;
    }
    chain.append(QStringLiteral("hicolor"));

    for (const QString& themeName : chain) {
        const auto found = theme(themeName);
        if (!found) continue;
        if (auto path = findInTheme(*found, name, pixelSize)) return path;
    }
    for (const QString& folder : m_pixmapFolders) {
        for (const char* extension : kExtensions) {
            const QString path = folder + u'/' + name + QLatin1StringView(extension);
            if (isRegularFile(path)) return path;
        }
    }
    return std::nullopt;
}

std::shared_ptr<const IconThemeLookup::Theme> IconThemeLookup::theme(const QString& name) const
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_themes.find(name); it != m_themes.end()) return it->second;
    }
    auto read = readTheme(name);
    std::lock_guard lock(m_mutex);
    // Another caller may have read it meanwhile: the first one kept wins.
    return m_themes.emplace(name, std::move(read)).first->second;
}

std::shared_ptr<const IconThemeLookup::Theme> IconThemeLookup::readTheme(const QString& name) const
{
    if (name.contains(u'/') || name == u"." || name == u"..") return nullptr;
    auto theme = std::make_shared<Theme>();
    QString index;
    for (const QString& folder : m_themeFolders) {
        const QString root = folder + u'/' + name;
        if (!QFileInfo(root).isDir()) continue;
        theme->roots.append(root);
        if (index.isEmpty() && isRegularFile(root + QStringLiteral("/index.theme")))
            index = root + QStringLiteral("/index.theme");
    }
    if (index.isEmpty()) return nullptr;

    const auto groups = readGroups(index);
    const auto main = groups.value(QStringLiteral("Icon Theme"));
    theme->inherits = main.value(QStringLiteral("Inherits")).split(u',', Qt::SkipEmptyParts);
    for (QString& inherited : theme->inherits)
        inherited = inherited.trimmed();
    QStringList directories = main.value(QStringLiteral("Directories")).split(u',', Qt::SkipEmptyParts);
    directories += main.value(QStringLiteral("ScaledDirectories")).split(u',', Qt::SkipEmptyParts);
    for (const QString& raw : directories) {
        const QString path = raw.trimmed();
        const auto keys = groups.value(path);
        SizeFolder folder;
        folder.path = path;
        folder.size = intValue(keys, QStringLiteral("Size"), 0);
        if (folder.size <= 0 || path.contains(u"..")) continue;
        folder.scale = std::max(1, intValue(keys, QStringLiteral("Scale"), 1));
        folder.minSize = intValue(keys, QStringLiteral("MinSize"), folder.size);
        folder.maxSize = intValue(keys, QStringLiteral("MaxSize"), folder.size);
        folder.threshold = intValue(keys, QStringLiteral("Threshold"), 2);
        const QString type = keys.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
        folder.type = type == u"Fixed"      ? SizeFolder::Type::fixed
                      : type == u"Scalable" ? SizeFolder::Type::scalable
                                            : SizeFolder::Type::threshold;
        theme->folders.push_back(std::move(folder));
    }
    return theme;
}

std::optional<QString> IconThemeLookup::findInTheme(const Theme& theme, const QString& name,
                                                    int pixelSize) const
{
    // Folders of scale 1 first; higher scales hold the same icons drawn for dense screens.
    std::optional<QString> closest;
    int closestDistance = std::numeric_limits<int>::max();
    for (const int pass : {0, 1}) {
        for (const SizeFolder& folder : theme.folders) {
            if ((folder.scale == 1) != (pass == 0)) continue;
            for (const QString& root : theme.roots) {
                for (const char* extension : kExtensions) {
                    const QString path =
                        root + u'/' + folder.path + u'/' + name + QLatin1StringView(extension);
                    if (!isRegularFile(path)) continue;
                    if (matches(folder, pixelSize / folder.scale)) return path;
                    const int gap = distance(folder, pixelSize / folder.scale);
                    if (gap < closestDistance) {
                        closestDistance = gap;
                        closest = path;
                    }
                }
            }
        }
        if (closest) return closest;
    }
    return closest;
}

bool IconThemeLookup::matches(const SizeFolder& folder, int size)
{
    switch (folder.type) {
    case SizeFolder::Type::fixed: return folder.size == size;
    case SizeFolder::Type::scalable: return folder.minSize <= size && size <= folder.maxSize;
    case SizeFolder::Type::threshold:
        return folder.size - folder.threshold <= size && size <= folder.size + folder.threshold;
    }
    return false;
}

int IconThemeLookup::distance(const SizeFolder& folder, int size)
{
    switch (folder.type) {
    case SizeFolder::Type::fixed: return std::abs(folder.size - size);
    case SizeFolder::Type::scalable:
        if (size < folder.minSize) return folder.minSize - size;
        if (size > folder.maxSize) return size - folder.maxSize;
        return 0;
    case SizeFolder::Type::threshold:
        if (size < folder.size - folder.threshold) return folder.size - folder.threshold - size;
        if (size > folder.size + folder.threshold) return size - folder.size - folder.threshold;
        return 0;
    }
    return 0;
}

} // namespace tulvo
