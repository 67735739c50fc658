#pragma once

// The preview panel: one window of its own that shows a file the way its type allows: images, text
// (plain, rich text and HTML as text), the first pages of a PDF document, audio and video with a
// play button, and for anything else the file's icon and a line that describes it. Several items are
// stepped through with the arrow keys.
//
// Main thread only.

#include "quicklook/QuickLookPanel.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QStackedLayout;

namespace tulvo {

class Localizer;
class MediaPlayer;
class SecurityScopedFileAccess;

enum class QuickLookPreviewKind { image, text, richText, html, pdf, media, file };

// How the file at `path` is previewed, by its name and first bytes; anything but a regular file
// (as RegularFile::isRegular decides) only by its icon and description.
QuickLookPreviewKind quickLookPreviewKind(const QString& path);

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

    // A player of one audio or video file; none: such files are shown as other files are.
    using MakePlayer = std::function<std::unique_ptr<MediaPlayer>()>;

    // Files are read through `fileAccess` and texts come from `texts`; both must outlive the window.
    // Audio and video play through the players `makePlayer` makes. The application makes one window,
    // on first use, and hands it to the preview controllers.
    QuickLookWindow(const SecurityScopedFileAccess& fileAccess, const Localizer& texts,
                    MakePlayer makePlayer = {}, QWidget* parent = nullptr);
    ~QuickLookWindow() override;

    // Who takes control of the panel while it shows.
    void setPresenter(std::weak_ptr<QuickLookPresenter> presenter) { m_presenter = std::move(presenter); }

    bool isPanelVisible() const override;
    void orderOut() override;
    void makeKeyAndOrderFront() override;
    void reloadData() override;
    void setDataSource(std::weak_ptr<QuickLookPreviewDataSource> dataSource) override;
    void setDelegate(std::weak_ptr<QuickLookPreviewDelegate> delegate) override;

    // What the window shows now, for the tests and the accessibility name.
    qsizetype currentIndex() const { return m_currentIndex; }
    std::optional<QuickLookPreviewKind> currentKind() const { return m_currentKind; }
    QWidget* currentPreview() const { return m_preview; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showItem(qsizetype index);
    void clearPreview();
    void endControl();

    const SecurityScopedFileAccess& m_fileAccess;
    const Localizer& m_texts;
    MakePlayer m_makePlayer;
    std::weak_ptr<QuickLookPresenter> m_presenter;
    std::shared_ptr<QuickLookPresenter> m_controllingPresenter;
    std::weak_ptr<QuickLookPreviewDataSource> m_dataSource;
    std::weak_ptr<QuickLookPreviewDelegate> m_delegate;

    QLabel* m_title = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_preview = nullptr;
    qsizetype m_currentIndex = 0;
    std::optional<QuickLookPreviewKind> m_currentKind;
};

} // namespace tulvo
