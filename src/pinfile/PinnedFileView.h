#pragma once

// A file pin's content: a card with the file's thumbnail (a picture of its content where one can be
// made, else the icon of its type; the "doc" symbol until it arrives), its name in at most two lines
// cut in the middle, and one line of metadata (size or "Folder", kind, date). The metadata and the
// thumbnail are read off the GUI thread once, in that order; the metadata shows first.
//
// Dragging moves the pin, dragging an edge or corner resizes it freely (no smaller than 160 by 90),
// through the card's mouse handling; a double-click opens the file with its default application, or
// shows it in the file manager when it is a program (PinnedFileOpening). There is no single-click
// action. The card follows the pin's opacity; fully transparent and revealed (Ctrl held), only the
// accent outline shows.
//
// GUI thread only.

#include "core/Lifetime.h"
#include "pin/PinnedContentPayload.h"

#include <QImage>
#include <QPoint>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFontMetricsF;

namespace tulvo {

class BackgroundExecutor;
class DesktopAppearance;
class FileWorkspace;
class Localizer;
class MainQueue;
class MediaPlayerMaking;
class PinnedCardBackingView;
class PinnedImageSessionController;
class SecurityScopedFileAccess;

// What the file and audio cards use; everything must outlive them.
struct PinnedFileCardServices {
    const Localizer& texts;
    std::shared_ptr<MainQueue> mainQueue;
    // Reads metadata, thumbnails and waveforms; none: the card keeps its placeholders.
    BackgroundExecutor* executor = nullptr;
    const SecurityScopedFileAccess& fileAccess;
    // Where a double-click opens the file; none: a double-click does nothing.
    FileWorkspace* workspace = nullptr;
    // Whether the desktop looks dark; none: light.
    const DesktopAppearance* appearance = nullptr;
    // Plays an audio card's file; none: no transport bar.
    MediaPlayerMaking* players = nullptr;
};

// The pointer callbacks a card hands on to its pin window.
struct PinnedFileCardCallbacks {
    std::function<void(bool inside)> onHoverChanged;
    std::function<void()> onPointerMoved;
    std::function<void(QPoint global)> onRightClick;
};

namespace PinnedFileStickerMetrics {
inline constexpr QSizeF kInitialSize{260, 250};
} // namespace PinnedFileStickerMetrics

// The name shown in at most `maxLines` lines of `width`: whole when it fits, otherwise its start
// and end around an ellipsis, as much of both as fits.
QStringList middleElidedLines(const QString& name, const QFontMetricsF& metrics, double width, int maxLines);

class PinnedFileView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kPadding = 16;
    static constexpr double kSpacing = 12;
    static constexpr double kTextSpacing = 3;
    static constexpr double kNamePointSize = 13;
    static constexpr double kMetaPointSize = 11;
    static constexpr int kNameMaxLines = 2;
    static constexpr double kPlaceholderPadding = 24;
    static constexpr double kThumbnailMaxSize = 512;
    // The pixels per point asked of the thumbnail when no screen says.
    static constexpr double kFallbackScale = 2;

    PinnedFileView(QString path, PinnedImageSessionController& sessionController,
                   const PinnedFileCardServices& services, PinnedFileCardCallbacks callbacks,
                   QWidget* parent = nullptr);
    ~PinnedFileView() override;

    const QString& path() const { return m_path; }
    const std::optional<QString>& meta() const { return m_meta; }
    const std::optional<QImage>& thumbnail() const { return m_thumbnail; }
    // The name's lines at the current width.
    QStringList nameLines() const;
    bool isRevealingTransparent() const;
    PinnedCardBackingView& interaction() const { return *m_interaction; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    bool isDark() const;

    const QString m_path;
    PinnedImageSessionController& m_session;
    PinnedFileCardServices m_services;
    PinnedCardBackingView* m_interaction = nullptr;
    std::optional<QString> m_meta;
    std::optional<QImage> m_thumbnail;
    Lifetime m_lifetime;
};

} // namespace tulvo
