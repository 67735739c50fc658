#pragma once

// Which content view shows a preview snapshot, and with what. previewContent() tests the snapshot in
// a fixed order and answers with one route: a plain record per content view holding the values that
// view is built with. The preview body turns the route into a widget; the callbacks every path and
// colour view shares (copy a path, close the panel, copy a colour notation) are PreviewActions, made
// once per body.
//
// Pure apart from the injected "is there a file at this path" question; any thread.

#include "core/ClipColor.h"
#include "core/ClipItem.h"
#include "panel/PreviewSnapshot.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QTextDocument;

namespace tulvo {

class ClipboardPanelViewModel;

// How the path list is laid out: one row per path, or a single line under a media view.
enum class FilePathsStyle { list, inlined };

// The values a dispatch needs besides the snapshot: they change without the snapshot changing.
struct PreviewContentInputs {
    // Free-text terms of the search box, joined with single spaces (see searchNeedle()).
    QString searchNeedle;
    bool isDark = false;
    // Whether a file exists at a path; none: every path counts as missing.
    std::function<bool(const QString& path)> fileExists;
};

namespace preview_route {

// Paths in the list or inline style (the footer under media views).
struct FilePaths {
    std::vector<QString> paths;
    FilePathsStyle style = FilePathsStyle::list;
    bool operator==(const FilePaths&) const = default;
};

// A synced clip whose content is still on another device.
struct SyncRemote {
    ClipItem item;
    QString note;
    std::optional<SizedImage> thumbnail;
    bool downloadable = false;
    std::optional<std::int64_t> remoteByteSize;
};

// A video file, over the path footer.
struct VideoFile {
    QString path;
    std::optional<FilePaths> footer;
    bool operator==(const VideoFile&) const = default;
};

// An audio file, over the path footer.
struct AudioFile {
    QString path;
    std::optional<FilePaths> footer;
    bool operator==(const AudioFile&) const = default;
};

// An animated image, padded 12 on all edges, over the path footer.
struct AnimatedImage {
    QByteArray data;
    std::optional<FilePaths> footer;
    bool operator==(const AnimatedImage&) const = default;
};

// An image or a file clip's image. The full-resolution image comes from
// PreviewActions::loadFullResolution(itemID).
struct Image {
    SizedImage image;
    std::vector<QString> filePaths;
    std::int64_t itemID = 0;
    int downsampleMaxPixel = 2560;
    // The clip's content hash when the image is the clip's own picture (an image clip): what is read
    // of it is shared with the history's text recognition. Empty for a file's image.
    QString pictureHash;
};

// A colour with its notations; copying one goes through PreviewActions::copyColorFormat.
struct Color {
    ClipColor color;
    bool operator==(const Color&) const = default;
};

struct RichText {
    std::shared_ptr<const QTextDocument> attributed;
    // The view starts over (scroll, selection) when this changes: the clip id.
    std::int64_t resetToken = 0;
    QString searchNeedle;
    bool isDark = false;
    bool operator==(const RichText&) const = default;
};

// A web link: page title and site icon.
struct LinkDetail {
    QUrl url;
    QString displayText;
    bool operator==(const LinkDetail&) const = default;
};

// A link of any other scheme: its selectable text over the open-in-browser control.
struct BrowserLink {
    QString text;
    QUrl url;
    bool operator==(const BrowserLink&) const = default;
};

// "Loaded X of Y" under a text that is still streaming or was cut short.
struct TextLoadFooter {
    std::int64_t loadedBytes = 0;
    std::int64_t totalBytes = 0;
    // A small busy indicator while more text is arriving.
    bool showsProgress = false;
    bool operator==(const TextLoadFooter&) const = default;
};

// Plain text (the fallback of every kind).
struct LargeText {
    QString text;
    bool isCode = false;
    bool isDark = false;
    std::int64_t resetToken = 0;
    QString searchNeedle;
    std::optional<TextLoadFooter> footer;
    bool operator==(const LargeText&) const = default;
};

} // namespace preview_route

// One alternative per row of the dispatch, in the order of the tests.
using PreviewRoute =
    std::variant<preview_route::SyncRemote, preview_route::VideoFile, preview_route::AudioFile,
                 preview_route::AnimatedImage, preview_route::Image, preview_route::FilePaths,
                 preview_route::Color, preview_route::RichText, preview_route::LinkDetail,
                 preview_route::BrowserLink, preview_route::LargeText>;

// The content view for the snapshot: the first of these that holds decides.
//  1 remote note and no GIF data: SyncRemote; 2 video file: VideoFile; 3 audio file: AudioFile;
//  4 GIF data: AnimatedImage; 5 image or file clip with an image: Image; 6 file clip with paths and no
//  image: FilePaths (list); 7 colour clip whose colour resolves: Color; 8 rich text or HTML with a
//  document: RichText; 9 link (kind or subkind) whose URL resolves: LinkDetail for http and https,
//  else BrowserLink; 10 otherwise LargeText.
PreviewRoute previewContent(const PreviewSnapshot& snapshot, const PreviewContentInputs& inputs);

// The inline path list under media views; none without paths.
std::optional<preview_route::FilePaths> filePathFooter(const PreviewSnapshot& snapshot);
// The text's load footer: present while text streams or when the loaded part is short of the total.
std::optional<preview_route::TextLoadFooter> textLoadFooter(const PreviewSnapshot& snapshot);

// A file clip of a video (audio) file with a path at whose first entry a file exists.
bool showsVideoPreview(const PreviewSnapshot& snapshot,
                       const std::function<bool(const QString&)>& fileExists);
bool showsAudioPreview(const PreviewSnapshot& snapshot,
                       const std::function<bool(const QString&)>& fileExists);
// A file clip with paths and no image.
bool showsFilePathsPreview(const PreviewSnapshot& snapshot);
// The colour of the loaded text, else of the clip's text, else of its preview line.
std::optional<ClipColor> resolvedColor(const PreviewSnapshot& snapshot);
// The link of the loaded text (else the preview line) when it is a single link, else the clip's own
// link.
std::optional<QUrl> resolvedLinkURL(const PreviewSnapshot& snapshot);
// The free-text terms of the search box joined with single spaces.
QString searchNeedle(const QString& query);

// The callbacks the path, image and colour views share.
struct PreviewActions {
    // Puts the path on the clipboard as plain text and says so in a toast ("toast.pathCopied").
    std::function<void(const QString& path)> copyPath;
    // Asks the application to hide the panel.
    std::function<void()> closePanel;
    // Puts a colour notation on the clipboard and shows the given (localized) toast text.
    std::function<void(const QString& value, const QString& toast)> copyColorFormat;
    // The clip's image at full resolution, handed to `done` on the main thread (none on failure).
    std::function<void(std::int64_t itemID, std::function<void(std::optional<QImage>)> done)>
        loadFullResolution;
};

// The actions over the panel's model. `writeText` writes a text to the clipboard as the program's
// own derived write and answers whether the clipboard took it; none: nothing is written. The toasts
// show after a successful write only.
PreviewActions makePreviewActions(ClipboardPanelViewModel& model,
                                  std::function<bool(const QString&)> writeText);

} // namespace tulvo
