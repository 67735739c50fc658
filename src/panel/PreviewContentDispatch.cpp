#include "panel/PreviewContentDispatch.h"

#include "core/SearchQuery.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelTexts.h"

#include <QStringList>

namespace tulvo {

namespace {

bool fileExistsAtFirstPath(const PreviewSnapshot& snapshot,
                           const std::function<bool(const QString&)>& fileExists)
{
    return !snapshot.previewFilePaths.empty() && fileExists && fileExists(snapshot.previewFilePaths.front());
}

// The loaded text, else the clip's one-line preview.
const QString& shownText(const PreviewSnapshot& snapshot)
{
    return snapshot.previewText.isEmpty() ? snapshot.item.preview : snapshot.previewText;
}

PreviewRoute linkRoute(const PreviewSnapshot& snapshot, const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == u"http" || scheme == u"https") return preview_route::LinkDetail{url, shownText(snapshot)};
    return preview_route::BrowserLink{shownText(snapshot), url};
}

} // namespace

bool showsVideoPreview(const PreviewSnapshot& snapshot, const std::function<bool(const QString&)>& fileExists)
{
    return snapshot.item.kind == ClipKind::fileURL && isVideoFile(snapshot.item.subkind) &&
           fileExistsAtFirstPath(snapshot, fileExists);
}

bool showsAudioPreview(const PreviewSnapshot& snapshot, const std::function<bool(const QString&)>& fileExists)
{
    return snapshot.item.kind == ClipKind::fileURL && isAudioFile(snapshot.item.subkind) &&
           fileExistsAtFirstPath(snapshot, fileExists);
}

bool showsFilePathsPreview(const PreviewSnapshot& snapshot)
{
    return snapshot.item.kind == ClipKind::fileURL && !snapshot.previewImage &&
           !snapshot.previewFilePaths.empty();
}

std::optional<ClipColor> resolvedColor(const PreviewSnapshot& snapshot)
{
    if (!snapshot.previewText.isEmpty()) {
        if (auto color = ClipColor::parse(snapshot.previewText)) return color;
    }
    if (snapshot.item.plainText && !snapshot.item.plainText->isEmpty()) {
        if (auto color = ClipColor::parse(*snapshot.item.plainText)) return color;
    }
    return ClipColor::parse(snapshot.item.preview);
}

std::optional<QUrl> resolvedLinkURL(const PreviewSnapshot& snapshot)
{
    if (auto url = linkURL(shownText(snapshot))) return url;
    return snapshot.item.navigableURL();
}

QString searchNeedle(const QString& query)
{
    const SearchQuery parsed = SearchQueryParser::parse(query);
    return QStringList(parsed.terms.begin(), parsed.terms.end()).join(u' ');
}

std::optional<preview_route::FilePaths> filePathFooter(const PreviewSnapshot& snapshot)
{
    if (snapshot.previewFilePaths.empty()) return std::nullopt;
    return preview_route::FilePaths{snapshot.previewFilePaths, FilePathsStyle::inlined};
}

std::optional<preview_route::TextLoadFooter> textLoadFooter(const PreviewSnapshot& snapshot)
{
    if (!snapshot.isLoadingMoreText && snapshot.previewLoadedBytes >= snapshot.previewTotalBytes)
        return std::nullopt;
    return preview_route::TextLoadFooter{snapshot.previewLoadedBytes, snapshot.previewTotalBytes,
                                         snapshot.isLoadingMoreText};
}

PreviewRoute previewContent(const PreviewSnapshot& snapshot, const PreviewContentInputs& inputs)
{
    const ClipItem& item = snapshot.item;
    const auto& paths = snapshot.previewFilePaths;
    if (snapshot.remoteNote && !snapshot.previewGIFData)
        return preview_route::SyncRemote{item, *snapshot.remoteNote, snapshot.previewImage,
                                         snapshot.remoteDownloadable, snapshot.remoteByteSize};
    if (showsVideoPreview(snapshot, inputs.fileExists))
        return preview_route::VideoFile{paths.front(), filePathFooter(snapshot)};
    if (showsAudioPreview(snapshot, inputs.fileExists))
        return preview_route::AudioFile{paths.front(), filePathFooter(snapshot)};
    if (snapshot.previewGIFData)
        return preview_route::AnimatedImage{*snapshot.previewGIFData, filePathFooter(snapshot)};
    if ((item.kind == ClipKind::image || item.kind == ClipKind::fileURL) && snapshot.previewImage)
        return preview_route::Image{*snapshot.previewImage, paths, item.id, 2560,
                                    item.kind == ClipKind::image ? item.contentHash : QString()};
    if (showsFilePathsPreview(snapshot)) return preview_route::FilePaths{paths, FilePathsStyle::list};
    if (item.showsColorTile()) {
        if (auto color = resolvedColor(snapshot)) return preview_route::Color{*color};
    }
    if ((item.kind == ClipKind::richText || item.kind == ClipKind::html) && snapshot.previewAttributed)
        return preview_route::RichText{snapshot.previewAttributed, item.id, inputs.searchNeedle,
                                       inputs.isDark};
    if (item.kind == ClipKind::link || item.subkind == ClipSubkind::link) {
        if (auto url = resolvedLinkURL(snapshot)) return linkRoute(snapshot, *url);
    }
    return preview_route::LargeText{snapshot.previewText, item.subkind == ClipSubkind::code,
                                    inputs.isDark,        item.id,
                                    inputs.searchNeedle,  textLoadFooter(snapshot)};
}

PreviewActions makePreviewActions(ClipboardPanelViewModel& model,
                                  std::function<bool(const QString&)> writeText)
{
    // A toast that claims a copy is shown only when the clipboard took the text.
    auto copy = [&model, writeText](const QString& value, const QString& toast) {
        if (writeText && writeText(value))
            model.showToast(toast);
        else
            model.showToast(panelText(model.texts(), QStringLiteral("toast.couldNotCopy")));
    };
    PreviewActions actions;
    actions.copyPath = [&model, copy](const QString& path) {
        copy(path, panelText(model.texts(), QStringLiteral("toast.pathCopied")));
    };
    actions.closePanel = [&model] { model.requests().window->closePanel(false); };
    actions.copyColorFormat = copy;
    actions.loadFullResolution = [&model](std::int64_t id, std::function<void(std::optional<QImage>)> done) {
        model.images().fullResolutionImage(id, std::move(done));
    };
    return actions;
}

} // namespace tulvo
