#pragma once

// Previews the selected clip in the preview panel (the space-bar preview of the clip panel): a file
// clip's own files in place, any other content after writing it to a private temporary folder. It is
// the panel's data source and delegate, and cleans up the temporary files and the file access when
// the panel closes.
//
// Content is written on the background executor, never on the GUI thread; the panel opens once its
// file is there. A newer preview, or the panel closing, overtakes a write under way: its file is
// removed when it is done and nothing opens for it.
//
// Temporary files: the folder is made with mkdtemp (owner-only, 0700) under $XDG_RUNTIME_DIR, or the
// temporary folder when there is none, and named "tulvo-ql-" plus a random suffix, so no other user can
// have prepared it. Each file is created new (never through an existing name), owner-only, named
// "preview-<UUID>" and an extension of letters and digits only, so no payload can name a file outside
// the folder.
//
// Main thread only. Created once and kept for the life of the process; hold it in a shared_ptr (a
// pending preview keeps it alive until its payload arrives and its file is written).

#include "core/MainQueue.h"
#include "quicklook/QuickLookPanel.h"
#include "system/SecurityScopedFileAccess.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tulvo {

class BackgroundExecutor;

// What to preview.
struct QuickLookPayload {
    // Existing files, previewed in place.
    struct Files {
        std::vector<QUrl> urls;
        bool operator==(const Files&) const = default;
    };
    // Content without a file: written to a temporary file that ends in "." + ext, and shown by
    // `title` rather than by that file's made-up name (the file's name when empty).
    struct Data {
        QByteArray bytes;
        QString ext;
        QString title;
        bool operator==(const Data&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };

    std::variant<None, Files, Data> value;

    static QuickLookPayload files(std::vector<QUrl> urls) { return {Files{std::move(urls)}}; }
    static QuickLookPayload data(QByteArray bytes, QString ext, QString title = {})
    {
        return {Data{std::move(bytes), std::move(ext), std::move(title)}};
    }
    static QuickLookPayload none() { return {None{}}; }

    bool operator==(const QuickLookPayload&) const = default;
};

// Where the panel comes from: the one that exists (nothing before it was first made), and the
// application's one, made on first use.
struct QuickLookPanelAccess {
    std::function<QuickLookPanel*()> existing;
    std::function<QuickLookPanel&()> panel;
};

class QuickLookController final : public QuickLookPreviewDataSource,
                                  public QuickLookPreviewDelegate,
                                  public std::enable_shared_from_this<QuickLookController> {
public:
    // Hands the payload over, on any thread, exactly once.
    using PayloadCompletion = std::function<void(QuickLookPayload)>;
    // Produces the payload, now or later.
    using PayloadProvider = std::function<void(PayloadCompletion)>;

    static constexpr auto temporaryFolderPrefix = u"tulvo-ql";
    static constexpr auto temporaryFilePrefix = u"preview-";
    // Longer extensions are cut: no real file type needs more.
    static constexpr qsizetype maxExtensionLength = 16;

    // `temporaryRoot` is where the private folder is made (see defaultTemporaryRoot()); the files
    // shown are opened through `fileAccess`; content is written to its file on `executor`.
    QuickLookController(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor,
                        QuickLookPanelAccess panels,
                        std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                        QString temporaryRoot = defaultTemporaryRoot());
    ~QuickLookController() override;

    QuickLookController(const QuickLookController&) = delete;
    QuickLookController& operator=(const QuickLookController&) = delete;

    // $XDG_RUNTIME_DIR when it names a folder, otherwise the temporary folder.
    static QString defaultTemporaryRoot();
    // The extension with everything but ASCII letters and digits removed, at most maxExtensionLength.
    static QString sanitizedExtension(const QString& ext);

    // The panel exists and shows.
    bool isVisible() const;
    // Closes the panel when it shows (the provider is not asked); otherwise asks the provider for the
    // payload and opens the panel on it (content once its file is written). A payload without files,
    // or whose file cannot be written, leaves everything as it was.
    void toggle(PayloadProvider payloadProvider);
    // After the panel closed: removes the temporary folder, ends the file access, clears the items,
    // drops a write under way and calls onClose.
    void handleClose();

    qsizetype numberOfPreviewItems() const override;
    std::optional<QuickLookItem> previewItemAt(qsizetype index) const override;
    // The space bar closes the panel.
    bool handlePreviewPanelEvent(const QEvent& event) override;

    const std::vector<QuickLookItem>& items() const { return m_items; }
    const std::optional<SecurityScopedFileAccess::Handle>& access() const { return m_access; }
    // The private folder of the temporary files, while one exists.
    const std::optional<QString>& tempDir() const { return m_tempDir; }
    const QString& temporaryRoot() const { return m_temporaryRoot; }

    std::function<void()> onClose;

private:
    struct Written;

    void open(const QuickLookPayload& payload);
    // `title` names a single item; empty for files shown by their own names.
    void show(const std::vector<QUrl>& urls, const QString& title = {});
    void written(std::uint64_t generation, Written result, const QString& title);
    // Writes the file, in `folder` when it still exists, else in a new private folder under `root`.
    static Written writeTemporaryFile(const QString& root, const std::optional<QString>& folder,
                                      const QuickLookPayload::Data& data);
    static std::optional<QString> makeTemporaryFolder(const QString& root);
    void removeTemporaryFolder();
    // Removes the paths (files or folders) off the main thread.
    void removeLater(std::vector<QString> paths) const;

    const std::shared_ptr<MainQueue> m_mainQueue;
    const std::shared_ptr<BackgroundExecutor> m_executor;
    const QuickLookPanelAccess m_panels;
    const std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    const QString m_temporaryRoot;

    std::vector<QuickLookItem> m_items;
    std::optional<SecurityScopedFileAccess::Handle> m_access;
    std::optional<QString> m_tempDir;
    // Moves on with every preview opened and every close: a write's file is shown only while it
    // still matches.
    std::uint64_t m_generation = 0;
};

} // namespace tulvo
