#include "recordingsession/RecordingController.h"

#include "capture/CaptureFeedback.h"
#include "capture/CaptureFileSettings.h"
#include "capture/CaptureOutputSink.h"
#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "diagnostics/TulvoLog.h"
#include "localization/Localizer.h"
#include "platform/FileWorkspace.h"
#include "recordingsession/RecordingMedia.h"
#include "recordingsession/RecordingWindows.h"
#include "recordingtargets/RecordingDestination.h"
#include "settings/SettingsService.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulvo {

RecordingController::DeliveryRequest RecordingController::deliveryRequest() const
{
    DeliveryRequest request;
    request.format = m_format;
    request.gifSettings.fps = m_sessionSettings.gifFPS;
    // The recorded width in logical pixels: on a display of scale 2 the GIF comes out at one pixel
    // per logical pixel.
    request.gifSettings.maxWidthPixels =
        m_sessionTarget ? std::round(m_sessionTarget->screenRect().width()) : kUnboundedGIFWidth;
    request.gifSettings.highQualityPalette = true;
    request.gifSettings.container = GIFExporter::Container::gif;
    if (m_sessionPinGIF && m_sessionTarget) request.pinRect = m_sessionTarget->screenRect();
    return request;
}

RecordingDeliveryJob RecordingController::deliveryJob(const QString& movie,
                                                      const DeliveryRequest& request) const
{
    // The folder choice is read here, on the main thread.
    m_deps.saveFolder.migrateLegacyPathIfNeeded(m_deps.settings);
    return RecordingDeliveryJob{
        .movie = movie,
        .format = request.format,
        .gifSettings = request.gifSettings,
        .folder = m_deps.saveFolder,
        .bookmark = m_deps.settings.current<CaptureFileSettings>().saveFolderBookmark,
        .fileName =
            [clock = m_deps.clock, target = m_deps.target](const QString& extension) {
                const QDateTime date =
                    QDateTime::fromMSecsSinceEpoch(std::llround(clock->now() * 1000), QTimeZone::utc());
                return RecordingDestination::fileName(date, extension, QTimeZone::systemTimeZone(), target);
            },
        .progress = {},
    };
}

void RecordingController::finishBeforeQuitting()
{
    if (!m_engine) return;
    m_control.async([engine = std::exchange(m_engine, nullptr), job = deliveryJob({}, deliveryRequest()),
                     media = &m_deps.media]() mutable {
        auto movie = engine->stop();
        if (!movie) {
            TulvoLog::plain(QStringLiteral("[Tulvo] recording lost at quit: ") + movie.error().description());
            return;
        }
        job.movie = movie->path;
        const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job, *media);
        TulvoLog::plain(QString::fromLatin1(outcome.result == RecordingDeliveryOutcome::Result::failed
                                                ? "[Tulvo] recording not saved at quit, kept at "
                                                : "[Tulvo] recording saved at quit: ") +
                        outcome.file);
    });
}

void RecordingController::recoverInterruptedRecordings(CaptureOutputSink& history)
{
    if (m_deps.workingFolder.isEmpty()) return;
    RecordingDeliveryJob job = deliveryJob({}, DeliveryRequest{});
    auto recovered =
        m_lifetime.bind([this, bookmark = job.bookmark, &history](const RecoveredRecordings& found) {
            if (found.renewedBookmark && bookmark)
                CaptureSaveFolder::keepRenewed(*bookmark, *found.renewedBookmark, m_deps.settings);
            didRecover(found, history);
        });
    m_deps.executor.post([folder = m_deps.workingFolder, job = std::move(job), media = &m_deps.media,
                          recovered, mainQueue = m_deps.mainQueue] {
        RecoveredRecordings found = RecordingDelivery::recoverInterrupted(folder, job, *media);
        mainQueue->async([recovered, found = std::move(found)]() mutable { recovered(found); });
    });
}

void RecordingController::didRecover(const RecoveredRecordings& found, CaptureOutputSink& history)
{
    if (!found.saved.empty()) {
        // Into the history like a stopped recording's file; a movie kept after a failed GIF is not.
        for (const RecoveredRecordings::Saved& saved : found.saved)
            if (saved.handOn) history.deliver(QUrl::fromLocalFile(saved.file));
        // Where the default folder took one, if it did.
        const auto defaultFolder = [&found](auto&& which) -> std::optional<QString> {
            const auto saved =
                std::ranges::find_if(found.saved, [&which](const RecoveredRecordings::Saved& one) {
                    return one.defaultFolder && which(one);
                });
            return saved == found.saved.end() ? std::nullopt : saved->defaultFolder;
        };
        showSavedToast({QStringLiteral("record.toast.recovered"), QStringLiteral("record.toast.recoveredIn")},
                       defaultFolder([](const auto&) { return true; }), {}, kKeptToastSeconds);
        if (std::ranges::any_of(found.saved, [](const auto& saved) { return !saved.handOn; }))
            showSavedToast(
                {QStringLiteral("record.toast.gifFailed"), QStringLiteral("record.toast.gifFailedIn")},
                defaultFolder([](const auto& saved) { return !saved.handOn; }), {}, kKeptToastSeconds);
        std::vector<QUrl> files;
        for (const RecoveredRecordings::Saved& saved : found.saved)
            files.push_back(QUrl::fromLocalFile(saved.file));
        m_deps.workspace.showItemsInFileManager(files);
    }
    if (found.removed > 0)
        m_deps.feedback.showToast(m_deps.texts.string(QStringLiteral("record.toast.recoveryRemoved")),
                                  kKeptToastSeconds);
    if (!found.kept.empty())
        m_deps.feedback.showToast(
            m_deps.texts.text(QStringLiteral("record.toast.keptAt"), QFileInfo(found.kept.front()).path()),
            kKeptToastSeconds);
}

void RecordingController::deliver(std::shared_ptr<ScreenRecordingEngine> engine, DeliveryRequest request)
{
    auto finished =
        m_lifetime.bind([this, request](const std::expected<RecordedMovie, RecordingError>& movie) {
            didFinishMovie(movie, request);
        });
    // After everything posted for this engine before (its start, pauses and moves).
    m_control.async([engine = std::move(engine), finished, mainQueue = m_deps.mainQueue] {
        auto movie = engine->stop();
        mainQueue->async([finished, movie]() mutable { finished(movie); });
    });
}

void RecordingController::didFinishMovie(const std::expected<RecordedMovie, RecordingError>& movie,
                                         const DeliveryRequest& request)
{
    if (!movie) {
        TulvoLog::plain(QStringLiteral("[Tulvo] recording finish failed: ") + movie.error().description());
        m_deps.feedback.beep();
        m_deps.feedback.showToast(m_deps.texts.string(QStringLiteral("record.toast.failed")), kToastSeconds);
        endSession(false);
        return;
    }

    // A renewed bookmark is kept back on the main thread too.
    RecordingDeliveryJob job = deliveryJob(movie->path, request);
    const std::optional<QByteArray> bookmark = job.bookmark;
    if (request.format == RecordingFormat::gif) {
        m_progressHUD =
            m_deps.windows.makeProgressHUD(m_deps.texts.string(QStringLiteral("record.toast.gifExporting")));
        m_progressHUD->show();
        job.progress = [mainQueue = m_deps.mainQueue, update = m_lifetime.bind([this](double fraction) {
            if (m_progressHUD) m_progressHUD->update(fraction);
        })](double fraction) { mainQueue->async([update, fraction]() mutable { update(fraction); }); };
    }

    auto delivered = m_lifetime.bind([this, duration = movie->durationSeconds, cutShort = movie->cutShort,
                                      request, bookmark](const RecordingDeliveryOutcome& outcome) {
        didDeliver(outcome, duration, cutShort, request, bookmark);
    });
    m_deps.executor.post(
        [job = std::move(job), media = &m_deps.media, delivered, mainQueue = m_deps.mainQueue] {
            RecordingDeliveryOutcome outcome = RecordingDelivery::run(job, *media);
            mainQueue->async([delivered, outcome = std::move(outcome)]() mutable { delivered(outcome); });
        });
}

void RecordingController::didDeliver(const RecordingDeliveryOutcome& outcome, double duration,
                                     const std::optional<RecordingError>& cutShort,
                                     const DeliveryRequest& request,
                                     const std::optional<QByteArray>& openedBookmark)
{
    if (outcome.renewedBookmark && openedBookmark)
        CaptureSaveFolder::keepRenewed(*openedBookmark, *outcome.renewedBookmark, m_deps.settings);
    if (m_progressHUD) {
        m_progressHUD->close();
        m_progressHUD.reset();
    }

    switch (outcome.result) {
    case RecordingDeliveryOutcome::Result::delivered:
        finalizeDelivery(outcome, duration, cutShort);
        if (request.format == RecordingFormat::gif)
            m_deps.diagnostics.write(QStringLiteral("gifPin animated delivered: ") +
                                     QFileInfo(outcome.file).fileName() + QStringLiteral(" onDelivered=") +
                                     TulvoLog::boolText(request.pinRect.has_value()));
        if (request.pinRect && m_capture)
            m_capture->pinCapture(QUrl::fromLocalFile(outcome.file), *request.pinRect);
        break;
    case RecordingDeliveryOutcome::Result::keptMovieAfterFailedGIF:
        m_deps.feedback.beep();
        showSavedToast({QStringLiteral("record.toast.gifFailed"), QStringLiteral("record.toast.gifFailedIn")},
                       outcome.defaultFolder, {}, kToastSeconds);
        revealFile(outcome.file);
        break;
    case RecordingDeliveryOutcome::Result::failed:
        m_deps.feedback.beep();
        if (outcome.file.isEmpty()) {
            m_deps.feedback.showToast(m_deps.texts.string(QStringLiteral("record.toast.failed")),
                                      kToastSeconds);
        } else {
            // Not saved, not lost: the user is told where the movie is, and shown it.
            m_deps.feedback.showToast(
                m_deps.texts.text(QStringLiteral("record.toast.keptAt"), QFileInfo(outcome.file).path()),
                kKeptToastSeconds);
            revealFile(outcome.file);
        }
        endSession(false);
        return;
    }
    endSession(true);
}

RecordingController::SavedToastKeys
RecordingController::savedToastKeys(bool mixFailed, const std::optional<RecordingError>& cutShort)
{
    if (cutShort)
        return cutShort->kind == RecordingError::Kind::diskFull
                   ? SavedToastKeys{QStringLiteral("record.toast.savedDiskFull"),
                                    QStringLiteral("record.toast.savedDiskFullIn")}
                   : SavedToastKeys{QStringLiteral("record.toast.savedWriteFailed"),
                                    QStringLiteral("record.toast.savedWriteFailedIn")};
    return mixFailed
               ? SavedToastKeys{QStringLiteral("record.toast.savedUnmixed"),
                                QStringLiteral("record.toast.savedUnmixedIn")}
               : SavedToastKeys{QStringLiteral("record.toast.saved"), QStringLiteral("record.toast.savedIn")};
}

void RecordingController::showSavedToast(const SavedToastKeys& keys,
                                         const std::optional<QString>& defaultFolder, const QString& suffix,
                                         double seconds)
{
    // The user chose another folder: without the path they would look for the file there.
    if (defaultFolder)
        m_deps.feedback.showToast(m_deps.texts.text(keys.inFolder, *defaultFolder) + suffix,
                                  std::max(seconds, kKeptToastSeconds));
    else
        m_deps.feedback.showToast(m_deps.texts.string(keys.plain) + suffix, seconds);
}

void RecordingController::finalizeDelivery(const RecordingDeliveryOutcome& outcome, double duration,
                                           const std::optional<RecordingError>& cutShort)
{
    if (m_capture) m_capture->deliverFile(QUrl::fromLocalFile(outcome.file));
    showSavedToast(savedToastKeys(outcome.mixFailed, cutShort), outcome.defaultFolder,
                   QString::fromUtf16(kToastSeparator) + RecordingDestination::durationString(duration),
                   kToastSeconds);
    revealFile(outcome.file);
}

void RecordingController::revealFile(const QString& file)
{
    m_deps.workspace.showItemsInFileManager({QUrl::fromLocalFile(file)});
}

} // namespace tulvo
