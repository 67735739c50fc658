#pragma once

// Finds the file of a named icon the way freedesktop icon themes lay them out: each theme is a
// folder with an index.theme that lists its size folders; a theme inherits from others, and every
// chain ends in "hicolor"; loose icons lie in the pixmap folders last. Plain file-system work, so
// the application-icon cache can resolve icons on a background thread.
//
// Themes are read once and kept. Every member may be called from any thread.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

class IconThemeLookup {
public:
    // `themeFolders` hold the themes, most specific first ($HOME/.icons, then each data folder's
    // "icons"); `pixmapFolders` hold loose icons.
    IconThemeLookup(QStringList themeFolders, QStringList pixmapFolders);

    // $HOME/.icons, $XDG_DATA_HOME/icons, then each of $XDG_DATA_DIRS/icons.
    static QStringList standardThemeFolders();
    // Each of $XDG_DATA_DIRS/pixmaps.
    static QStringList standardPixmapFolders();

    // The file of the icon `name` best suited to `pixelSize`, searching the themes in order (each
    // with what it inherits, "hicolor" last), then the pixmap folders. An absolute path names its
    // own file. None when no file is found.
    std::optional<QString> find(const QString& name, int pixelSize, const QStringList& themes) const;

private:
    struct SizeFolder {
        enum class Type { fixed, scalable, threshold };
        QString path; // relative to the theme's folder
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        int scale = 1;
        Type type = Type::threshold;
    };
    struct Theme {
        QStringList roots; // every theme folder holding this theme
        QStringList inherits;
        std::vector<SizeFolder> folders;
    };

    std::shared_ptr<const Theme> theme(const QString& name) const;
    std::shared_ptr<const Theme> readTheme(const QString& name) const;
    std::optional<QString> findInTheme(const Theme& theme, const QString& name, int pixelSize) const;

    static bool matches(const SizeFolder& folder, int size);
    static int distance(const SizeFolder& folder, int size);

    QStringList m_themeFolders;
    QStringList m_pixmapFolders;
    mutable std::mutex m_mutex;
    // A theme that could not be found is kept as null, so it is not searched for again.
    mutable std::map<QString, std::shared_ptr<const Theme>> m_themes;
};

} // namespace tulvo
