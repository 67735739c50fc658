#include "panelview/PreviewContentViews.h"

#include "panel/ClipboardPanelViewModel.h"
#include "previews/AudioFilePreview.h"
#include "previews/ColorPreviewPane.h"
#include "previews/ImagePreviewPane.h"
#include "previews/LargeTextPreview.h"
#include "previews/LinkPreview.h"
#include "previews/LocalFilePathsPreview.h"
#include "previews/PreviewServices.h"
#include "previews/RichTextPreview.h"
#include "previews/SyncRemoteContentPreview.h"
#include "previews/VideoFilePreview.h"

namespace tulvo {

namespace {

using namespace preview_route;

LocalFilePathsPreviewInput pathsInput(const FilePaths& route, const PreviewActions& actions)
{
    return {route.paths,
            route.style == FilePathsStyle::list ? LocalFilePathsStyle::list : LocalFilePathsStyle::inlined,
            actions.copyPath, actions.closePanel};
}

ImagePreviewInput imageInput(const Image& route, const PreviewActions& actions)
{
    ImagePreviewInput input;
    input.image = route.image.image;
    input.pixelSize = route.image.size;
    input.placeholder = route.image.placeholder;
    input.pictureHash = route.pictureHash;
    input.filePaths = route.filePaths;
    input.onCopyPath = actions.copyPath;
    input.onNavigate = actions.closePanel;
    if (actions.loadFullResolution)
        input.loadFullResolution = [load = actions.loadFullResolution, id = route.itemID](auto done) {
            load(id, std::move(done));
        };
    input.downsampleMaxPixel = route.downsampleMaxPixel;
    return input;
}

SyncRemoteContentInput remoteInput(const SyncRemote& route)
{
    return {route.item, route.note, route.thumbnail ? route.thumbnail->image : QImage(), route.downloadable,
            route.remoteByteSize};
}

// Feeds `route` to `view` when the view is of the route's kind; false otherwise.
bool feed(QWidget* view, const PreviewRoute& route, const PreviewActions& actions, const PanelTheme& theme)
{
    return std::visit(
        [&](const auto& r) -> bool {
            using R = std::decay_t<decltype(r)>;
            const auto fed = [&](auto* shown, const auto& input) {
                if (!shown) return false;
                shown->update(input);
                shown->setTheme(theme);
                return true;
            };
            if constexpr (std::is_same_v<R, SyncRemote>)
                return fed(qobject_cast<SyncRemoteContentPreview*>(view), remoteInput(r));
            else if constexpr (std::is_same_v<R, VideoFile>)
                return fed(qobject_cast<VideoFilePreview*>(view), VideoFilePreviewInput{r.path});
            else if constexpr (std::is_same_v<R, AudioFile>)
                return fed(qobject_cast<AudioFilePreview*>(view), AudioFilePreviewInput{r.path});
            else if constexpr (std::is_same_v<R, AnimatedImage>)
                return fed(qobject_cast<AnimatedGIFPreview*>(view), AnimatedGIFPreviewInput{r.data});
            else if constexpr (std::is_same_v<R, Image>)
                return fed(qobject_cast<ImagePreviewPane*>(view), imageInput(r, actions));
            else if constexpr (std::is_same_v<R, FilePaths>)
                return fed(qobject_cast<LocalFilePathsPreview*>(view), pathsInput(r, actions));
            else if constexpr (std::is_same_v<R, Color>)
                return fed(qobject_cast<ColorPreviewPane*>(view),
                           ColorPreviewInput{r.color, actions.copyColorFormat});
            else if constexpr (std::is_same_v<R, RichText>)
                return fed(qobject_cast<RichTextPreview*>(view),
                           RichTextPreviewInput{r.attributed, {}, {}, r.resetToken, r.searchNeedle});
            else if constexpr (std::is_same_v<R, LinkDetail>)
                return fed(qobject_cast<LinkDetailPreview*>(view),
                           LinkDetailPreviewInput{r.url, r.displayText});
            else if constexpr (std::is_same_v<R, BrowserLink>)
                return fed(qobject_cast<BrowserOpenLink*>(view), BrowserOpenLinkInput{r.url});
            else
                return fed(qobject_cast<LargeTextPreview*>(view),
                           LargeTextPreviewInput{r.text, r.isCode, r.resetToken, r.searchNeedle});
        },
        route);
}

// A new, empty view of the route's kind.
QWidget* emptyView(const PreviewRoute& route, ClipboardPanelViewModel& model, PreviewServices& services,
                   const PreviewActions& actions, QWidget* parent)
{
    return std::visit(
        [&](const auto& r) -> QWidget* {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, SyncRemote>)
                return new SyncRemoteContentPreview(model, services, parent);
            else if constexpr (std::is_same_v<R, VideoFile>)
                return new VideoFilePreview(services, parent);
            else if constexpr (std::is_same_v<R, AudioFile>)
                return new AudioFilePreview(services, parent);
            else if constexpr (std::is_same_v<R, AnimatedImage>)
                return new AnimatedGIFPreview(services, parent);
            else if constexpr (std::is_same_v<R, Image>) {
                auto* pane = new ImagePreviewPane(services, parent);
                // The paths of a file clip's image, in one line under the picture.
                pane->setFilePathsFooterMaker([&services, actions](const ImagePreviewInput& input,
                                                                   QWidget* host) {
                    auto* paths = new LocalFilePathsPreview(services, host);
                    paths->update(LocalFilePathsPreviewInput{input.filePaths, LocalFilePathsStyle::inlined,
                                                             actions.copyPath, actions.closePanel});
                    return static_cast<QWidget*>(paths);
                });
                return pane;
            } else if constexpr (std::is_same_v<R, FilePaths>)
                return new LocalFilePathsPreview(services, parent);
            else if constexpr (std::is_same_v<R, Color>)
                return new ColorPreviewPane(services, parent);
            else if constexpr (std::is_same_v<R, RichText>)
                return new RichTextPreview(services, parent);
            else if constexpr (std::is_same_v<R, LinkDetail>)
                return new LinkDetailPreview(services, parent);
            else if constexpr (std::is_same_v<R, BrowserLink>)
                return new BrowserOpenLink(services, parent);
            else
                return new LargeTextPreview(services, parent);
        },
        route);
}

} // namespace

void PreviewContentViews::install(PreviewBody& body, ClipboardPanelViewModel& model,
                                  PreviewServices& services, const PreviewActions& actions)
{
    body.setContentMaker(
        [&body, &model, &services, actions](const PreviewRoute& route, QWidget* parent) {
            QWidget* view = emptyView(route, model, services, actions, parent);
            feed(view, route, actions, body.theme());
            return view;
        },
        [&body, actions](QWidget* view, const PreviewRoute& route) {
            return feed(view, route, actions, body.theme());
        });
}

} // namespace tulvo
