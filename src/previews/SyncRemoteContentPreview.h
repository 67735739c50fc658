#pragma once

// The preview of a clip that came through sync and whose content is still on another device: what
// is known about it (title, note, size, a local thumbnail when there is one) and a button that
// downloads the original, which turns into the download's progress while it runs.
//
// The view keeps no state of its own: the download runs in the panel view model, which publishes
// which clip downloads and how far it got; the view redraws from that on every change, so leaving
// the clip and coming back during a download shows the progress again. Without a sync engine the
// model downloads nothing: the button (shown only when the clip says its original can be fetched)
// then does nothing, and no progress ever shows. Main thread.

#include "core/ClipItem.h"
#include "panel/PanelState.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QAbstractButton;

namespace tulvo {

class ClipboardPanelViewModel;
struct PreviewServices;

struct SyncRemoteContentInput {
    ClipItem item;
    // A short text from the sync side about where the content is.
    QString note;
    // The clip's local thumbnail; null when there is none.
    QImage thumbnail;
    // The original can be fetched now.
    bool downloadable = false;
    // The size of the remote original, when known.
    std::optional<std::int64_t> remoteByteSize;
};

namespace SyncRemoteContent {

enum class Control { none, button, progress };

// An image clip's own size when known (above 0), else the remote size when above 0, formatted; none
// otherwise.
std::optional<QString> sizeText(const ClipItem& item, std::optional<std::int64_t> remoteByteSize);
// This clip's original is downloading: the model's downloading id is the clip's and a progress is
// published.
bool isDownloading(const PanelSyncState& sync, ClipID id);
// The custom title when not empty, else the preview text.
QString title(const ClipItem& item);
// The progress as a whole percentage, cut (never rounded up): 0.999 gives "99%".
QString percentText(double progress);
// What the download control shows, in this order: the progress, the button, nothing.
Control control(bool isDownloading, bool downloadable);

} // namespace SyncRemoteContent

class SyncRemoteContentPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCompactThumbnailPadding = 16;
    static constexpr int kCompactBarHorizontalPadding = 16;
    static constexpr int kCompactBarVerticalPadding = 10;
    static constexpr int kLargePadding = 24;
    static constexpr int kLargeSpacing = 14;
    static constexpr double kLargeSymbolSize = 46;
    static constexpr int kLargeProgressWidth = 180;

    SyncRemoteContentPreview(ClipboardPanelViewModel& model, PreviewServices& services,
                             QWidget* parent = nullptr);
    ~SyncRemoteContentPreview() override;

    using QWidget::update;
    void update(const SyncRemoteContentInput& input);
    void setTheme(const PanelTheme& theme);

    const SyncRemoteContentInput& input() const { return m_input; }
    // The download button; hidden unless the control is the button.
    QAbstractButton* downloadButton() const;
    SyncRemoteContent::Control control() const;
    // With a thumbnail: the thumbnail above a bar of facts.
    bool isCompact() const { return !m_input.thumbnail.isNull(); }
    // Where the progress bar is drawn (empty unless downloading).
    QRectF progressBarRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class DownloadButton;
    struct Layout;

    Layout arrangement() const;
    void refresh();

    ClipboardPanelViewModel& m_model;
    PreviewServices& m_services;
    SyncRemoteContentInput m_input;
    PanelTheme m_theme;
    DownloadButton* m_button = nullptr;
};

} // namespace tulvo
