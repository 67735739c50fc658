#include "panel/PasteRoad.h"

#include "core/BackgroundExecutor.h"
#include "core/ClipKind.h"
#include "core/ClipStore.h"
#include "core/FileURLPathDecoder.h"
#include "core/MainQueue.h"
#include "core/NameTable.h"
#include "core/PlainText.h"
#include "core/UTI.h"
#include "diagnostics/TulvoLog.h"
#include "localization/Localizer.h"
#include "panel/OffMainThread.h"
#include "paste/PasteEngine.h"
#include "system/SecurityScopedFileAccess.h"

namespace tulvo {

namespace paste_road_detail {

const QString kFileNoAccess = QStringLiteral("paste.fileNoAccess");
const QString kContentOnOtherDevice = QStringLiteral("sync.toast.contentOnOtherDevice");
constexpr auto kCopiedPressPasteKey = "toast.copiedPressCommandV";

std::vector<Representation> plainTextRepresentations(const QString& text)
{
    return {Representation{QString(UTI::plainText), text.toUtf8()}};
}

// What a paste put on the clipboard, for the log: never the text itself.
QString previewLine(const QString& subject, const std::vector<Representation>& representations)
{
    const std::optional<QString> text = PlainTextDecoding::text(representations);
    if (!text) return QStringLiteral("pasteboard preview: ") + subject + QStringLiteral(" (no plain text)");
    return QStringLiteral("pasteboard preview: ") + subject + QStringLiteral(" length=") +
           QString::number(text->size());
}

QString clipSubject(const ClipItem& item)
{
    return QStringLiteral("id=") + QString::number(item.id) + QStringLiteral(" kind=") + rawName(item.kind);
}

} // namespace paste_road_detail

// The segments of one multi-paste, as they come back from the history.
struct PasteRoad::Loaded {
    std::vector<PasteEngine::Clip> sequence;
    std::vector<QString> paths;
    int missing = 0;
};

PasteRoad::PasteRoad(Services services, Surface& surface)
    : m_services(std::move(services)), m_surface(surface)
{
}

PasteRoad::~PasteRoad() = default;

std::optional<RunningApplication> PasteRoad::target() const
{
    return m_surface.pasteTarget();
}

QString PasteRoad::targetDescription(const std::optional<RunningApplication>& target)
{
    return TulvoLog::runningAppDescription(target, m_services.applications);
}

void PasteRoad::showFloatingToastKey(const char* key)
{
    m_surface.showFloatingToast(m_services.texts.text(QString::fromLatin1(key)), kFloatingToastDuration);
}

void PasteRoad::checkFileAccess(const std::vector<QString>& paths)
{
    if (paths.empty() || m_services.fileAccess.inaccessible(paths).empty()) return;
    m_surface.showPanelToast(m_services.texts.text(paste_road_detail::kFileNoAccess));
}

void PasteRoad::checkFileAccess(const std::vector<Representation>& representations)
{
    checkFileAccess(FileURLPathDecoder::paths(representations));
}

void PasteRoad::paste(const ClipItem& item, bool plainText)
{
    TulvoLog::paste(QStringLiteral("paste requested id=") + QString::number(item.id) +
                    QStringLiteral(" captured=") + targetDescription(target()));
    const std::int64_t id = item.id;
    runOffMain<StoreResult<std::vector<Representation>>>(
        m_services.executor, m_services.mainQueue, m_services.store, m_lifetime,
        [id](ClipStore& store) { return store.representations(id); },
        [this, item, plainText](StoreResult<std::vector<Representation>> loaded) {
            std::vector<Representation> representations;
            if (loaded) {
                representations = std::move(*loaded);
                TulvoLog::paste(QStringLiteral("loaded ") + QString::number(representations.size()) +
                                QStringLiteral(" representation(s) for id=") + QString::number(item.id));
            } else {
                TulvoLog::paste(QStringLiteral("failed to load representations for id=") +
                                QString::number(item.id) + QStringLiteral(": ") +
                                loaded.error().description());
            }
            pasteLoaded(item, plainText, std::move(representations));
        });
}

void PasteRoad::pasteLoaded(const ClipItem& item, bool plainText, std::vector<Representation> representations)
{
    checkFileAccess(representations);
    const std::optional<RunningApplication> app = target();
    TulvoLog::paste(QStringLiteral("start plainText=") + TulvoLog::boolText(plainText) +
                    QStringLiteral(" reps=") + QString::number(representations.size()) +
                    QStringLiteral(" target=") + targetDescription(app));
    PasteEngine::writeToPasteboard(representations, plainText, OwnPasteboardWrite::alreadyRecorded,
                                   m_services.pasteboard, &m_services.ownWrites, m_services.fileAccess);
    TulvoLog::paste(paste_road_detail::previewLine(paste_road_detail::clipSubject(item), representations));

    const std::int64_t id = item.id;
    m_services.engine.returnFocusAndPaste(
        app, m_lifetime.bind([this] { m_surface.closePanelForPaste(); }), {},
        m_lifetime.bind([this, id](const PasteEngine::Result& result) {
            switch (result.kind) {
            case PasteEngine::Result::Kind::pasted: TulvoLog::paste(QStringLiteral("result=pasted")); break;
            case PasteEngine::Result::Kind::copiedAwaitingManualPaste:
                TulvoLog::paste(QStringLiteral("result=copiedAwaitingManualPaste"));
                showFloatingToastKey(paste_road_detail::kCopiedPressPasteKey);
                break;
            case PasteEngine::Result::Kind::copiedOnly:
                TulvoLog::paste(QStringLiteral("result=copiedOnly reason=") + result.reason);
                return; // neither toast nor promotion
            }
            m_surface.promoteAfterPaste(id);
        }));
}

void PasteRoad::pasteCombinedText(const QString& text)
{
    const std::vector<Representation> representations = paste_road_detail::plainTextRepresentations(text);
    const std::optional<RunningApplication> app = target();
    TulvoLog::paste(QStringLiteral("start plainText=true reps=1 target=") + targetDescription(app));
    PasteEngine::writeToPasteboard(representations, true, OwnPasteboardWrite::alreadyRecorded,
                                   m_services.pasteboard, &m_services.ownWrites, m_services.fileAccess);
    TulvoLog::paste(paste_road_detail::previewLine(QStringLiteral("combined text"), representations));
    // Reported like a single clip, so a paste left to the user is told as such; there is no clip to
    // promote.
    m_services.engine.returnFocusAndPaste(
        app, m_lifetime.bind([this] { m_surface.closePanelForPaste(); }), {},
        m_lifetime.bind([this](const PasteEngine::Result& result) {
            switch (result.kind) {
            case PasteEngine::Result::Kind::pasted:
                TulvoLog::paste(QStringLiteral("combined result=pasted"));
                break;
            case PasteEngine::Result::Kind::copiedAwaitingManualPaste:
                TulvoLog::paste(QStringLiteral("combined result=copiedAwaitingManualPaste"));
                showFloatingToastKey(paste_road_detail::kCopiedPressPasteKey);
                break;
            case PasteEngine::Result::Kind::copiedOnly:
                TulvoLog::paste(QStringLiteral("combined result=copiedOnly reason=") + result.reason);
                break;
            }
        }));
}

void PasteRoad::pasteSegments(const std::vector<MultiPasteSegment>& segments)
{
    // The clips' contents are loaded in order, one call for all, beside the main thread.
    std::vector<std::optional<std::int64_t>> plan;
    std::vector<QString> texts;
    for (const MultiPasteSegment& segment : segments) {
        if (const auto* text = std::get_if<MultiPasteSegment::Text>(&segment.value)) {
            plan.push_back(std::nullopt);
            texts.push_back(text->text);
        } else {
            plan.push_back(std::get<MultiPasteSegment::Clip>(segment.value).clip.id);
            texts.emplace_back();
        }
    }
    const std::size_t count = segments.size();
    runOffMain<std::shared_ptr<Loaded>>(
        m_services.executor, m_services.mainQueue, m_services.store, m_lifetime,
        [plan = std::move(plan), texts = std::move(texts)](ClipStore& store) {
            auto loaded = std::make_shared<Loaded>();
            for (std::size_t index = 0; index < plan.size(); ++index) {
                if (!plan[index]) {
                    loaded->sequence.push_back(paste_road_detail::plainTextRepresentations(texts[index]));
                    continue;
                }
                auto representations = store.representations(*plan[index]);
                if (!representations || representations->empty()) {
                    ++loaded->missing;
                    continue;
                }
                for (QString& path : FileURLPathDecoder::paths(*representations))
                    loaded->paths.push_back(std::move(path));
                loaded->sequence.push_back(std::move(*representations));
            }
            return loaded;
        },
        [this, count](std::shared_ptr<Loaded> loaded) { pasteSequence(std::move(loaded), count); });
}

void PasteRoad::pasteSequence(std::shared_ptr<Loaded> loaded, std::size_t segmentCount)
{
    TulvoLog::paste(QStringLiteral("paste segments=") + QString::number(segmentCount) +
                    QStringLiteral(" loaded=") + QString::number(loaded->sequence.size()) +
                    QStringLiteral(" missing=") + QString::number(loaded->missing));
    if (loaded->missing == 0) {
        checkFileAccess(loaded->paths);
    } else {
        m_surface.showPanelToast(m_services.texts.text(paste_road_detail::kContentOnOtherDevice));
    }
    if (loaded->sequence.empty()) return;
    m_services.engine.paste(
        std::move(loaded->sequence), target(), m_lifetime.bind([this] { m_surface.closePanelForPaste(); }),
        m_lifetime.bind([this](const PasteEngine::Result& result) {
            switch (result.kind) {
            case PasteEngine::Result::Kind::pasted:
                TulvoLog::paste(QStringLiteral("sequence result=pasted"));
                break;
            case PasteEngine::Result::Kind::copiedAwaitingManualPaste:
                TulvoLog::paste(QStringLiteral("sequence result=copiedAwaitingManualPaste"));
                showFloatingToastKey(paste_road_detail::kCopiedPressPasteKey);
                break;
            case PasteEngine::Result::Kind::copiedOnly:
                TulvoLog::paste(QStringLiteral("sequence result=copiedOnly reason=") + result.reason);
                break;
            }
        }));
}

} // namespace tulvo
