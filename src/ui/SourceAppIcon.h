#pragma once

// The icon of the application a clip was copied from, for rows, cards and application lists.
//
// An application is known by its bundle identifier (its desktop-entry id); its icon is the entry's
// Icon= value, found through the icon theme. A bitmap is the icon drawn once into a square of
// `points` × `points` points backed by twice as many pixels per side (rounded up), at a zoom (above 1
// the icon fills a tile and is cropped, 1 shows it whole). Every answer is kept for the life of the
// object, the answer "no icon" included, so a long list asks the desktop and draws each icon once.
//
// Threads: every member may be called from any thread (one lock guards the two caches, never held
// while files are read or icons drawn). `cachedBitmap` and `bitmapReady` are for views on the GUI
// thread: a miss starts the drawing on the background executor and answers none at once; when the
// bitmap is ready, `bitmapReady` is emitted on the main thread and the view paints again.

#include "core/ClipItem.h"
#include "core/Lifetime.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace tulvo {

class BackgroundExecutor;
class IconThemeLookup;
class MainQueue;

class SourceAppIcon final : public QObject {
    Q_OBJECT

public:
    // The zoom with which an icon fills a square tile; badges draw it at 1.
    static constexpr double fillTileZoom = 1.2;

    // The Icon= value of the application's desktop entry (a theme icon name or an absolute path);
    // none when no entry has that id. Called from any thread.
    using IconNameLookup = std::function<std::optional<QString>(const QString& bundleID)>;

    struct Services {
        IconNameLookup iconName;
        std::shared_ptr<IconThemeLookup> themes;
        // The icon themes to search, the desktop's first ("hicolor" is always searched last).
        QStringList themeNames;
        BackgroundExecutor* executor = nullptr;
        std::shared_ptr<MainQueue> mainQueue;
    };

    explicit SourceAppIcon(Services services, QObject* parent = nullptr);
    ~SourceAppIcon() override;

    // The file of the application's icon; none without a bundle identifier (nothing kept) or when
    // no installed application has one.
    std::optional<QString> iconFile(const SourceApp& source);

    // The icon drawn as described above; none as for iconFile. Draws on the calling thread on a miss.
    std::optional<QImage> bitmap(const SourceApp& source, double points, bool dark, double zoom);

    // The bitmap when it is kept; otherwise none, and the bitmap is drawn in the background (once
    // per key, however often asked) and announced by bitmapReady.
    std::optional<QImage> cachedBitmap(const SourceApp& source, double points, bool dark, double zoom);

    // The cache key: the identifier, "@", the points and "x" the zoom in their shortest decimal form
    // with at least one decimal ("32.0", "1.2"), then "-dark" for the dark appearance.
    static QString bitmapKey(const QString& bundleID, double points, bool dark, double zoom);
    // Pixels per side of a bitmap of `points`: twice the points, rounded up.
    static int pixelSide(double points);

    // How many entries each cache holds, for tests.
    std::size_t cachedIconCount() const;
    std::size_t cachedBitmapCount() const;

Q_SIGNALS:
    void bitmapReady(const QString& bundleID);

private:
    std::optional<QImage> drawBitmap(const QString& bundleID, double points, double zoom);
    std::optional<QImage> store(const QString& key, std::optional<QImage> image);

    Services m_services;
    mutable std::mutex m_mutex;
    std::map<QString, std::optional<QString>> m_icons;
    std::map<QString, std::optional<QImage>> m_bitmaps;
    std::set<QString> m_pending;
    // Declared last: ends first, so no background hop runs into a half-destroyed object.
    Lifetime m_lifetime;
};

} // namespace tulvo
