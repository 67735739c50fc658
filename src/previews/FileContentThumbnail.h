#pragma once

// The large picture above a single copied file: the thumbnail of the file's content (an image, a PDF
// document's first page, a video's first frame) from the shared thumbnail cache, or, when no content
// picture can be made, the file type's icon with the file's name and one-line description under it.
// A missing file shows nothing. Thumbnails are made away from the GUI thread; an answer for a path
// the view no longer shows is dropped.
//
// The same loading serves the bar-mode clip cards (FileThumbnails::load).

#include "core/Lifetime.h"
#include "previews/PreviewServices.h"
#include "quicklook/QuickLookThumbnail.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class MainQueue;
class QuickLookThumbnailCache;

namespace FileThumbnails {

// The size asked of the thumbnailer, in points at the screen's scale.
inline constexpr double requestPoints = 1024;
// The largest side of an icon result, in points.
inline constexpr double iconMaxPoints = 160;
inline constexpr double cornerRadius = 6;
inline constexpr double shadowBlur = 12;
inline constexpr double shadowOffsetY = 4;
inline constexpr double iconSpacing = 12;
inline constexpr double textSpacing = 3;
inline constexpr double nameFontSize = 13;
inline constexpr double metaFontSize = 11;

// Where a content thumbnail of `imagePoints` stands in `area`: scaled to fit, never enlarged, centred.
QRectF contentFrame(const QSizeF& imagePoints, const QRectF& area);
// The shadow's opacity: 0.35 in the dark appearance, 0.14 in the light one.
double shadowOpacity(const PanelTheme& theme);
// The pixels per point of the primary screen, or 2 without a screen. GUI thread.
double screenScale();

// The file's thumbnail of at most maxPixel pixels, made on `executor` through `cache`, handed to
// `done` on the main queue (nothing for a file whose state cannot be read). `isFileIcon` when it
// is only the icon of the file's type. The caller drops an answer it no longer wants.
using Done = std::function<void(std::optional<QImage> image, bool isFileIcon)>;
void load(std::shared_ptr<QuickLookThumbnailCache> cache, BackgroundExecutor& executor,
          std::shared_ptr<MainQueue> mainQueue, const QString& path, int maxPixel, Done done);

} // namespace FileThumbnails

class FileContentThumbnail final : public QWidget {
    Q_OBJECT

public:
    FileContentThumbnail(const PreviewServices& services, QWidget* parent = nullptr);
    ~FileContentThumbnail() override;

    // Loads the thumbnail of another path; the same path loads nothing again.
    void setPath(const QString& path);
    const QString& path() const { return m_path; }
    void setTheme(const PanelTheme& theme);

    // What is shown: none until loaded and for a file that cannot be read.
    const std::optional<QuickLookThumbnail::Result>& loaded() const { return m_loaded; }
    // The description under an icon result.
    const std::optional<QString>& meta() const { return m_meta; }
    // The frame of the picture as last painted, for tests.
    QRectF imageFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A load finished and its result is shown.
    void loadedChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void loadMeta(std::uint64_t generation);

    PreviewServices m_services;
    PanelTheme m_theme;
    QString m_path;
    double m_scale = 2;
    std::optional<QuickLookThumbnail::Result> m_loaded;
    std::optional<QString> m_meta;
    std::uint64_t m_generation = 0;
    Lifetime m_lifetime;
};

} // namespace tulvo
