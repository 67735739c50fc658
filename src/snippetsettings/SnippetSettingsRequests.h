#pragma once

// What the snippets tab and its two sheets (adding a snippet, editing one) ask of the application:
// opening the sheets, the store reads a sheet shows, the snippet operations it hands its work to, the
// titles and folders snippets are shown under, the clipboard, and the toasts that tell the outcome.
// The application answers the parts it has; a part it does not offer shows no control (the tab's add
// or edit buttons, a sheet's clipboard button or folder chooser), and nothing asks for it.
//
// Every request is made on the main thread, and every read answers once, on the main thread. Clips
// are named by their ids.

#include "core/ClipItem.h"
#include "core/PlainText.h"
#include "pasteboard/PasteboardSource.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;
class QWidget;

namespace tulvo {

// What the add sheet starts from.
struct SnippetAddRequest {
    // Fill the sheet from the clipboard as it opens.
    bool loadClipboardOnAppear = false;
    // The folder the new snippet starts in; none: outside any.
    std::optional<QString> folderID;
};

// The parts of the snippet settings that the application may leave out.
enum class SnippetSettingsPart {
    // The tab's add buttons.
    addSheet,
    // The tab's edit button and double-click edit.
    editor,
    // The add sheet's filling from the clipboard.
    clipboardRead,
    // The edit view's replacing of the content by the clipboard's.
    replaceFromClipboard,
    // The folder chooser of both sheets (without it the folder stays as the sheet was opened).
    folderPicker,
    // The path list of a file snippet in the edit view (without it the paths show as read-only text).
    filePathsView,
};

class SnippetSettingsRequests {
public:
    template <typename T> using Done = std::function<void(T)>;
    // Reports each folder picked (none: ungrouped).
    using FolderPicked = std::function<void(std::optional<QString>)>;

    virtual ~SnippetSettingsRequests() = default;

    // Whether the application answers the part; the tab and the sheets ask only for parts offered.
    virtual bool offers(SnippetSettingsPart part) const = 0;

    // The tab's sheets, over the settings window.
    virtual void openAddSheet(const SnippetAddRequest& request) = 0;
    // Opens the edit view of the snippet; nothing for one not listed.
    virtual void openEditor(std::int64_t id) = 0;

    // The title a clip is listed under (ClipListTitle::title).
    virtual QString listTitle(const ClipItem& item) const = 0;
    // The ids of the existing snippet folders.
    virtual QSet<QString> knownFolderIDs() const = 0;
    // A folder chooser, made as a child of `parent`, showing `selection`.
    virtual QWidget* makeFolderPicker(QWidget* parent, const std::optional<QString>& selection,
                                      FolderPicked picked) = 0;
    // The paths of a file snippet, one row each, each with a button that calls `copyPath`.
    virtual QWidget* makeFilePathsView(QWidget* parent, const std::vector<QString>& paths,
                                       std::function<void(const QString&)> copyPath) = 0;

    // Store reads, in the background.
    // The clip's text up to `limit`; none when the read fails or there is no text.
    virtual void readPlainText(std::int64_t id, std::int64_t limit,
                               Done<std::optional<PlainTextPreview>> done) = 0;
    // The paths of a file clip; empty when the read fails.
    virtual void readFilePaths(std::int64_t id, Done<std::vector<QString>> done) = 0;
    // The clip's RTF or HTML as a document, or none.
    virtual void attributedDocument(std::int64_t id, Done<std::shared_ptr<QTextDocument>> done) = 0;
    // The clip's image at most maxPixel wide and high, or none.
    virtual void displayImage(const ClipItem& item, int maxPixel, Done<std::optional<QImage>> done) = 0;
    // Whether a file clip shows as the one image it names.
    virtual void fileClipShowsAsSingleImage(std::int64_t id, Done<bool> done) = 0;
    // What the clipboard holds now, whole.
    virtual void readClipboard(Done<RawPasteboard> done) = 0;

    // The snippet operations; each returns at once and tells its outcome in a toast.
    virtual void addSnippet(const CapturedClip& clip, const std::optional<QString>& title,
                            const std::optional<QString>& abbreviation,
                            const std::optional<QString>& folderID, const QString& successToast) = 0;
    virtual void saveSnippetEdits(std::int64_t id, const std::optional<QString>& title,
                                  const std::optional<QString>& content) = 0;
    virtual void saveSnippetEditsAndTextExpansion(std::int64_t id, const std::optional<QString>& title,
                                                  const std::optional<QString>& content,
                                                  const std::optional<QString>& abbreviation) = 0;
    virtual void replaceSnippetFromClipboard(std::int64_t id, const std::optional<QString>& title) = 0;
    virtual void moveSnippets(const std::vector<std::int64_t>& ids,
                              const std::optional<QString>& folderID) = 0;

    // Puts a path on the clipboard as the program's own (derived) write; true when the clipboard took it.
    virtual bool copyPath(const QString& path) = 0;
    // Shows a toast of already localized text.
    virtual void showToast(const QString& text) = 0;

protected:
    SnippetSettingsRequests() = default;
    SnippetSettingsRequests(const SnippetSettingsRequests&) = default;
    SnippetSettingsRequests& operator=(const SnippetSettingsRequests&) = default;
};

} // namespace tulvo
