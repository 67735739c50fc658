#pragma once

// The preview panel: one window of its own that shows a file the way its type allows: images, text
// (plain, rich text and HTML as text), the first pages of a PDF document, audio and video with a
// play button, and for anything else the file's icon and a line that describes it. Several items are
// stepped through with the arrow keys.
//
// The file shown is read and decoded on the background executor, never on the GUI thread (HTML is
// parsed there too): until its content arrives the window shows the file's icon and name. Content that
// arrives after the window moved on (another item, closed, destroyed) is dropped.
//
// Main thread only, except loadQuickLookContent().

#include "core/Lifetime.h"
#include "quicklook/QuickLookPanel.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedLayout;
class QTextDocument;

namespace tulvo {

class BackgroundExecutor;
class Localizer;
class MainQueue;
class MediaPlayer;
class MediaPlayerMaking;
class SecurityScopedFileAccess;

enum class QuickLookPreviewKind { image, text, richText, html, pdf, media, file };

// How the file at `path` is previewed, by its name and first bytes; anything but a regular file
// (as RegularFile::isRegular decides) only by its icon and description.
QuickLookPreviewKind quickLookPreviewKind(const QString& path);

// What the window shows of one file, read and decoded.
struct QuickLookContent {
    QuickLookContent();
    ~QuickLookContent();
    QuickLookContent(QuickLookContent&&) noexcept;
    QuickLookContent& operator=(QuickLookContent&&) noexcept;

    // `file` also when the file could not be read as its type says.
    QuickLookPreviewKind kind = QuickLookPreviewKind::file;
    QImage image;
    // The decoded text of text and rich text.
    QString text;
    // HTML, parsed. It belongs to the application's main thread (whichever thread parsed it), so the
    // window can show it as it is, and it loads nothing the markup names (images, style sheets).
    std::unique_ptr<QTextDocument> html;
    std::vector<QImage> pdfPages;
    // The line that describes a file (and audio or video, in case no player plays it).
    std::optional<QString> description;
};

// Reads and decodes the file at `url` for the window: the picture bounded to maxImagePixel, at most
// maxTextBytes of text (HTML parsed), at most maxPDFPages pages. Any thread; the caller's is held up by
// the file.
QuickLookContent loadQuickLookContent(const SecurityScopedFileAccess& fileAccess, const Localizer& texts,
                                      const QUrl& url);

class QuickLookWindow final : public QWidget, public QuickLookPanel {
    Q_OBJECT

public:
    // The most bytes of a text file shown.
    static constexpr qint64 maxTextBytes = 4 * 1024 * 1024;
    // The most pages of a PDF document shown.
    static constexpr int maxPDFPages = 20;
    // The width PDF pages are rendered at, in pixels.
    static constexpr int pdfPageWidth = 900;
    // The longest side an image is decoded at.
    static constexpr int maxImagePixel = 4096;

    // Files are read through `fileAccess` and texts come from `texts`. Files are read on `executor`, their
    // content comes back through `mainQueue`. Audio and video play through the players `players` makes;
    // without it such files are shown as other files are.
    // The application makes one window, on first use, and hands it to the preview controllers.
    QuickLookWindow(std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                    std::shared_ptr<const Localizer> texts, std::shared_ptr<MainQueue> mainQueue,
                    std::shared_ptr<BackgroundExecutor> executor,
                    std::shared_ptr<MediaPlayerMaking> players = nullptr, QWidget* parent = nullptr);
    ~QuickLookWindow() override;

    // Who takes control of the panel while it shows.
    void setPresenter(std::weak_ptr<QuickLookPresenter> presenter) { m_presenter = std::move(presenter); }

    bool isPanelVisible() const override;
    void orderOut() override;
    void makeKeyAndOrderFront() override;
    void reloadData() override;
    void setDataSource(std::weak_ptr<QuickLookPreviewDataSource> dataSource) override;
    void setDelegate(std::weak_ptr<QuickLookPreviewDelegate> delegate) override;

    // What the window shows now, for the tests and the accessibility name. While the item's content
    // is being read the preview is its icon and name, and there is no kind yet.
    qsizetype currentIndex() const { return m_currentIndex; }
    std::optional<QuickLookPreviewKind> currentKind() const { return m_currentKind; }
    QWidget* currentPreview() const { return m_preview; }
    bool isLoading() const { return m_loading; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showItem(qsizetype index);
    void showContent(const QUrl& url, QuickLookContent&& content);
    void setPreview(QWidget* view, std::optional<QuickLookPreviewKind> kind);
    void clearPreview();
    void endControl();

    const std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    const std::shared_ptr<const Localizer> m_texts;
    const std::shared_ptr<MainQueue> m_mainQueue;
    const std::shared_ptr<BackgroundExecutor> m_executor;
    std::shared_ptr<MediaPlayerMaking> m_players;
    std::weak_ptr<QuickLookPresenter> m_presenter;
    std::shared_ptr<QuickLookPresenter> m_controllingPresenter;
    std::weak_ptr<QuickLookPreviewDataSource> m_dataSource;
    std::weak_ptr<QuickLookPreviewDelegate> m_delegate;

    QLabel* m_title = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_preview = nullptr;
    qsizetype m_currentIndex = 0;
    std::optional<QuickLookPreviewKind> m_currentKind;
    bool m_loading = false;
    // Moves on with every item shown and every clearing: a load's content is shown only while it
    // still matches.
    std::uint64_t m_generation = 0;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
