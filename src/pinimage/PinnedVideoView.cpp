#include "pinimage/PinnedVideoView.h"

#include "core/RegularFile.h"
#include "localization/Localizer.h"
#include "media/MediaPlayer.h"
#include "pinimage/PinnedImagePicture.h"
#include "pinsession/PinnedImageSessionController.h"
#include "ui/MediaPlayback.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

constexpr double kNoticeRadius = 6;
constexpr double kNoticeBackgroundAlpha = 0.62;

} // namespace

// The line that says why the movie does not play: white text on a dark rounded band, fading with the
// pin and gone while only the outline of a fully transparent pin shows. It never takes the pointer, so
// the pin still moves, resizes and closes through it.
class PinnedVideoView::Notice final : public QWidget {
public:
    Notice(const QString& text, const PinnedImageSessionController& session, PinnedVideoView& view)
        : QWidget(&view), m_view(view), m_session(session), m_text(text)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    const QString& text() const { return m_text; }

    // The height the text needs at `width`, padding included.
    int heightFor(int width) const
    {
        const int textWidth = std::max(1, width - 2 * kNoticePadding);
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, textWidth, 10'000),
                                                        Qt::AlignCenter | Qt::TextWordWrap, m_text);
        return needed.height() + 2 * kNoticePadding;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_view.isRevealingTransparent()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_session.opacity());
        QPainterPath band;
        band.addRoundedRect(QRectF(rect()), kNoticeRadius, kNoticeRadius);
        painter.fillPath(band, QColor::fromRgbF(0, 0, 0, float(kNoticeBackgroundAlpha)));
        painter.setPen(Qt::white);
        QTextOption option(Qt::AlignCenter);
        option.setWrapMode(QTextOption::WordWrap);
        painter.drawText(
            QRectF(rect()).adjusted(kNoticePadding, kNoticePadding, -kNoticePadding, -kNoticePadding), m_text,
            option);
    }

private:
    const PinnedVideoView& m_view;
    const PinnedImageSessionController& m_session;
    QString m_text;
};

PinnedVideoView::Playback PinnedVideoView::makePlayback(const QString& path, MediaPlayerMaking* players,
                                                        const SecurityScopedFileAccess* fileAccess)
{
    // Looked at, never opened: the player opens it off this thread itself.
    if (!RegularFile::isRegular(path) || !QFileInfo(path).isReadable())
        return {nullptr, Problem::unreadableFile};
    std::unique_ptr<MediaPlayer> player = players && fileAccess ? players->makePlayer() : nullptr;
    if (!player) return {nullptr, Problem::noPlayer};
    return {std::make_unique<MediaPlayback>(path, /*autoplay*/ true, /*muted*/ true, /*loops*/ true,
                                            /*canMute*/ true, std::move(player), *fileAccess),
            Problem::none};
}

QString PinnedVideoView::messageKey(Problem problem)
{
    switch (problem) {
    case Problem::none: return {};
    case Problem::unreadableFile: return QStringLiteral("sticker.videoUnreadable");
    case Problem::noPlayer: return QStringLiteral("sticker.videoNoPlayer");
    }
    return {};
}

PinnedVideoView::PinnedVideoView(const QImage& poster, MediaPlayback* playback, Problem problem,
                                 bool showsShadow, PinnedImageSessionController& sessionController,
                                 const PinnedImageViewServices& services, Callbacks callbacks,
                                 QWidget* parent)
    : PinnedImageView(PinnedImagePicture::holding(poster), problem == Problem::none ? playback : nullptr,
                      showsShadow, sessionController, services, std::move(callbacks), parent),
      m_problem(problem == Problem::none && !playback ? Problem::noPlayer : problem)
{
    if (m_problem == Problem::none) return;
    m_notice = new Notice(services.texts.text(messageKey(m_problem)), sessionController, *this);
    using Session = PinnedImageSessionController;
    connect(&sessionController, &Session::opacityChanged, m_notice, qOverload<>(&QWidget::update));
    connect(&sessionController, &Session::isCommandRevealingTransparentStickerChanged, m_notice,
            qOverload<>(&QWidget::update));
    placeNotice();
}

PinnedVideoView::~PinnedVideoView() = default;

QString PinnedVideoView::message() const
{
    return m_notice ? m_notice->text() : QString();
}

void PinnedVideoView::resizeEvent(QResizeEvent* event)
{
    PinnedImageView::resizeEvent(event);
    placeNotice();
}

void PinnedVideoView::placeNotice()
{
    if (!m_notice) return;
    const int width = std::max(0, this->width() - 2 * kNoticeMargin);
    const int height = std::min(m_notice->heightFor(width), std::max(0, this->height() - 2 * kNoticeMargin));
    m_notice->setGeometry(kNoticeMargin, this->height() - kNoticeMargin - height, width, height);
    m_notice->raise();
}

} // namespace tulvo
