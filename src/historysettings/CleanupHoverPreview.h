#pragma once

// The floating preview beside the cleanup sheet's list of large clips: while the pointer rests on a
// row, a borderless window next to the sheet shows what the clip holds (its image, its rich text,
// the names of its files or the beginning of its text), so that large clips can be told apart
// before they are deleted.
//
// CleanupPreviewController owns the one window and debounces it: a show waits kShowDelay (so that
// crossing rows builds nothing), a hide kHideDelay (so that moving to the next row keeps the old
// window until the new one replaces it). The window never takes focus, clicks or activation.
// CleanupHoverPreview is the view inside it; it loads the content through the panel's image, text
// and document services, whose store work runs on the background executor.
//
// Main thread only.

#include "core/BackgroundExecutor.h"
#include "core/ClipItem.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"

#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace tulvo {

class ClipDocuments;
class ClipStore;
class ClipTextReader;
class ClipboardPanelViewModel;
class MainQueue;
class PanelImages;

// Where the preview window goes, in screen coordinates with y growing downwards.
namespace CleanupPreviewPlacement {
inline constexpr int kWidth = 320;
inline constexpr int kHeight = 360;
// Between the window and the side of the window it stands beside.
inline constexpr int kGap = 12;
// Kept free at the edges of the screen's usable area.
inline constexpr int kScreenMargin = 4;

struct Screen {
    QRect frame;
    // The part not taken by panels and docks.
    QRect available;
};

// The window's top-left corner for a row at `anchor`: beside the narrowest of `windows` that holds
// the row's centre (the row itself when none does), centred on the row, on the other side when it
// would leave the screen on the right, and kept inside the usable area of the first of `screens`
// that meets the row (else of `primary`; with neither, not kept anywhere).
QPoint origin(const QRect& anchor, const std::vector<QRect>& windows, const std::vector<Screen>& screens,
              const std::optional<Screen>& primary);
} // namespace CleanupPreviewPlacement

// What the preview reads a clip through: the panel's existing services.
struct CleanupPreviewDeps {
    ClipDocuments& documents;
    PanelImages& images;
    ClipTextReader& textReader;
    // A file clip's representations are read from here, on the executor.
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<MainQueue> mainQueue;

    // The services of the application's panel view model.
    static CleanupPreviewDeps of(ClipboardPanelViewModel& model);
};

// The content of the preview window for one clip. Starts loading when made.
class CleanupHoverPreview : public QWidget {
    Q_OBJECT
public:
    // Display images are asked for at most this many pixels on their longer side.
    static constexpr int kImagePixels = 640;
    static constexpr int kInset = 10;
    static constexpr int kTextPixelSize = 12;

    enum class Content { loading, image, document, paths, text };

    CleanupHoverPreview(const ClipItem& item, const CleanupPreviewDeps& deps, QWidget* parent = nullptr);
    ~CleanupHoverPreview() override;

    std::int64_t clipID() const { return m_item.id; }
    Content content() const;
    const QImage& image() const { return m_image; }
    const QStringList& paths() const { return m_paths; }
    // The text shown by the text view: the first piece of the clip's text, else its preview.
    QString shownText() const;
    const QTextDocument* document() const { return m_document.get(); }

private:
    void load();
    void loadImage();
    void loadFirstTextChunk();
    void finish();
    void rebuild();

    ClipItem m_item;
    const CleanupPreviewDeps& m_deps;
    QImage m_image;
    std::shared_ptr<QTextDocument> m_document;
    QString m_text;
    QStringList m_paths;
    bool m_loaded = false;
    QWidget* m_view = nullptr;
    Cancellable m_documentRequest;
    Subscription m_chunks;
    // Last: it ends first, so no answer reaches a half-destroyed view.
    Lifetime m_lifetime;
};

class CleanupPreviewController {
public:
    static constexpr double kShowDelay = 0.18;
    static constexpr double kHideDelay = 0.12;

    explicit CleanupPreviewController(CleanupPreviewDeps deps);
    ~CleanupPreviewController();
    CleanupPreviewController(const CleanupPreviewController&) = delete;
    CleanupPreviewController& operator=(const CleanupPreviewController&) = delete;

    // The pointer entered the row of `item`, at `anchor` in screen coordinates. The window takes
    // `palette` (the sheet's light or dark look).
    void requestShow(const ClipItem& item, const QRect& anchor, const QPalette& palette);
    // The pointer left the row.
    void requestHide();
    // Removes the window at once and drops whatever is pending.
    void cancel();

    // The window on screen, if any, and the clip it shows.
    QWidget* panel() const { return m_panel.get(); }
    std::optional<std::int64_t> currentID() const { return m_currentID; }
    CleanupHoverPreview* preview() const { return m_preview; }

private:
    void present(const ClipItem& item, const QRect& anchor, const QPalette& palette);

    CleanupPreviewDeps m_deps;
    std::unique_ptr<QWidget> m_panel;
    QPointer<CleanupHoverPreview> m_preview;
    std::optional<std::int64_t> m_currentID;
    Cancellable m_showWork;
    Cancellable m_hideWork;
    // Last: it ends first, so no delayed show or hide runs on a half-destroyed controller.
    Lifetime m_lifetime;
};

// The small spinning wheel shown while something loads.
class CleanupLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit CleanupLoadingIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = 0;
    int m_step = 0;
};

} // namespace tulvo
