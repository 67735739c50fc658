#pragma once

// The previews of moving pictures: a video file, played in the pane, and an animated image (a GIF
// or an animated PNG), animated as its data says.
//
// VideoFilePreview: the picture fills the pane, a click on it plays or pauses, a round play glyph
// marks the paused state, and the shared transport bar (with a mute button) fades in at the bottom
// while the pointer is over the preview. Videos loop. The mute choice of the last video the user
// muted or unmuted is remembered in the user defaults ("preview.video.muted"; muted until the user
// chooses). Every time the view shows it makes a new player, paused at the start; when it hides it
// pauses the player and detaches the picture.
//
// The picture is drawn by the view itself from the frames the player hands over, so the glyph and
// the bar can be drawn over it. Until the player has given a frame (a paused player shows none), the view
// shows the file's first frame, decoded off the main thread.
//
// AnimatedGIFPreview: the frames of the data, scaled down to fit (never up) and centred. The frames
// are decoded off the main thread, once, within the bounded decoder's limits (a long or huge
// animation plays its first frames in a loop), and stepped through while the view shows. The same
// bytes given again keep the animation running; data above the animated image size limit is not
// decoded and leaves the view empty, as does data that does not decode.
//
// Main thread.

#include "core/Lifetime.h"
#include "media/BoundedImageDecoder.h"
#include "ui/PanelTheme.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <vector>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

namespace tulvo {

class MediaPlayback;
class PlaybackTransportBar;
class SecurityScopedFileAccess;
struct PreviewServices;

namespace MediaPreviewGeometry {
// `content` scaled down proportionally to fit `bounds` (never up) and centred in it; empty for an
// empty content size.
QRectF fittedDown(const QSizeF& content, const QRectF& bounds);
// Whether a click at `y` (in the picture's own coordinates, `height` tall) toggles playback: not
// when it falls into the band of `reservedBottom` points at the bottom.
bool clickTogglesPlayback(double y, double height, double reservedBottom);
} // namespace MediaPreviewGeometry

struct VideoFilePreviewInput {
    // The video file.
    QString path;

    bool operator==(const VideoFilePreviewInput&) const = default;
};

class VideoFilePreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 12;
    // While the pointer is over the preview, clicks this close to the bottom go to the bar.
    static constexpr int kReservedBottom = 44;
    static constexpr int kBarBottomPadding = 8;
    static constexpr int kSliderWidth = 150;
    static constexpr int kFadeMilliseconds = 150;
    static constexpr double kGlyphDiameter = 58;
    static constexpr double kGlyphSymbolSize = 24;
    // The first frame is decoded at most this large on its longer side.
    static constexpr int kPosterMaxPixel = 1600;

    VideoFilePreview(PreviewServices& services, QWidget* parent = nullptr);
    ~VideoFilePreview() override;

    using QWidget::update;
    // A new path, while shown, makes a new player.
    void update(const VideoFilePreviewInput& input);
    void setTheme(const PanelTheme& theme);

    const VideoFilePreviewInput& input() const { return m_input; }
    // The player of the file; none before the view first shows.
    MediaPlayback* playback() const { return m_playback.get(); }
    PlaybackTransportBar* transportBar() const { return m_bar; }
    // Whether the player hands its pictures to this view.
    bool receivesFrames() const;
    bool isHovering() const { return m_hovering; }
    // The bar's opacity now (it fades in and out with the hovering).
    double barOpacity() const;
    // The paused glyph is drawn (a player is there and not playing).
    bool showsPausedGlyph() const;
    // The picture drawn now: the player's latest frame, else the file's first frame; null for none.
    const QImage& shownPicture() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Surface;

    void load();
    void dropPlayer();
    void setHovering(bool hovering);
    void placeBar();
    void takeFrame(const QImage& frame);
    void requestPoster();

    PreviewServices& m_services;
    std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    VideoFilePreviewInput m_input;
    PanelTheme m_theme;
    std::unique_ptr<MediaPlayback> m_playback;
    Surface* m_surface = nullptr;
    bool m_receivesFrames = false;
    PlaybackTransportBar* m_bar = nullptr;
    QGraphicsOpacityEffect* m_barOpacity = nullptr;
    QVariantAnimation* m_fade = nullptr;
    QImage m_frame;
    // The first frame of m_posterPath (null while it is decoded, or when it does not decode); an
    // answer for an earlier path is dropped by its generation.
    QImage m_poster;
    QString m_posterPath;
    unsigned m_posterGeneration = 0;
    bool m_hovering = false;
    Lifetime m_lifetime;
};

struct AnimatedGIFPreviewInput {
    // The bytes of the animated image.
    QByteArray data;

    bool operator==(const AnimatedGIFPreviewInput&) const = default;
};

class AnimatedGIFPreview : public QWidget {
    Q_OBJECT

public:
    // Frames shown for less than this (or for no time at all) show for kDefaultFrameDelayMs, as
    // browsers do: such files count on it.
    static constexpr int kMinimumFrameDelayMs = 20;
    static constexpr int kDefaultFrameDelayMs = 100;

    explicit AnimatedGIFPreview(PreviewServices& services, QWidget* parent = nullptr);
    ~AnimatedGIFPreview() override;

    using QWidget::update;
    // New bytes replace the animation (decoded off the main thread, within the decoder's limits on
    // frames, memory and time); the same bytes leave it running.
    void update(const AnimatedGIFPreviewInput& input);
    void setTheme(const PanelTheme& theme);

    // The frames decoded; none while they are decoded, when there is no data, it is too large or
    // it does not decode.
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    int currentFrameIndex() const { return m_current; }
    // Whether the frames are being stepped through.
    bool isAnimating() const;
    // Where the current frame is drawn.
    QRectF frameRect() const;
    // The delay before the frame after the current one, in milliseconds.
    int currentFrameDelayMs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clear();
    void takeFrames(std::vector<AnimationFrame> frames, QSize canvasSize);
    void step();

    PreviewServices& m_services;
    std::size_t m_dataHash = 0;
    qsizetype m_dataSize = -1;
    std::vector<AnimationFrame> m_frames;
    // The size the frames are laid out at: the animation's canvas.
    QSize m_frameSize;
    int m_current = 0;
    QTimer* m_timer = nullptr;
    // An answer for earlier bytes is dropped by its generation.
    unsigned m_generation = 0;
    PanelTheme m_theme;
    Lifetime m_lifetime;
};

} // namespace tulvo
