#pragma once

// The sheet in which the user edits one stored snippet: its name, its folder, its abbreviation (where
// the build offers text expansion) and, for plain text, links and colours, its text. Formatted text
// can be turned into plain text and edited from then on; images, files and other content are shown
// read-only, as is any text too long to load whole. Replace puts what the clipboard holds now in
// place of the content; a file snippet's paths can be copied one by one.
//
// The sheet never writes the store itself: Save, Replace and the folder move hand their work to the
// panel's snippet operations, which run it in the background and tell the outcome in a toast, and
// the sheet closes at once.
//
// Main thread only; every answer of its requests comes back on the main thread.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/PlainText.h"
#include "panel/PanelState.h"

#include "settingswindow/SettingsSheet.h"
#include "snippetsettings/SnippetSettingsRequests.h"
#include "snippetsettings/SnippetSheetFields.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QTextDocument;

namespace tulvo {

class Localizer;
class SettingsHoverButton;
class SettingsService;

// The edit form's state and its rules, apart from the widgets.
struct SnippetEditForm {
    // Text read for the editor is cut at this many UTF-8 bytes; a cut text is shown read-only.
    static constexpr std::int64_t kReadLimit = 200'000;

    // The snippet as the tab listed it when the sheet opened.
    ClipItem item;
    // The folders that exist; a snippet filed under another id counts as ungrouped.
    QSet<QString> knownFolderIDs;

    QString name;
    QString originalName;
    QString content;
    QString originalContent;
    bool truncated = false;
    bool loaded = false;
    bool convertingToText = false;
    bool convertedToText = false;
    ClipKind currentKind = ClipKind::other;
    QString abbreviation;
    // A folder picked in the sheet; picking "ungrouped" is a pick of none.
    std::optional<std::optional<QString>> pickedFolderID;

    // Plain text, links and colours are edited as text.
    static bool isTextKind(ClipKind kind);

    explicit SnippetEditForm(ClipItem snippet = {}, QSet<QString> folders = {});

    // The name the snippet is listed under becomes the form's name.
    void setLoadedName(const QString& title);
    // A text read from the store (none: the read failed or gave nothing).
    void setLoadedText(const std::optional<PlainTextPreview>& text);
    // The text of formatted content, read for conversion: a cut text only marks the content too large.
    void applyConvertedText(const std::optional<PlainTextPreview>& text);

    // The snippet's folder, when that folder still exists.
    std::optional<QString> currentFolder() const;
    // What the folder chooser shows.
    std::optional<QString> folderSelection() const
    {
        return pickedFolderID ? *pickedFolderID : currentFolder();
    }
    void pickFolder(const std::optional<QString>& id) { pickedFolderID = id; }
    // The folder to move the snippet to on Save or Replace; none when it stays where it is.
    std::optional<std::optional<QString>> folderMove() const;

    bool isEditableText() const { return isTextKind(currentKind) && !truncated; }
    bool showsReadOnlyBadge() const { return loaded && !isEditableText(); }
    bool canConvertToText() const
    {
        return currentKind == ClipKind::richText || currentKind == ClipKind::html;
    }
    bool contentChanged() const;
    bool canSave() const;
    // None leaves the stored content alone; else the text without its outer blank lines.
    std::optional<QString> contentForSave() const;
    // A custom title is always sent as typed; a listed title is sent only once the name differs from it.
    std::optional<QString> titleForSave() const;
    // The localization key of the content's caption.
    QString contentLabelKey() const;
};

struct SnippetEditDeps {
    const Localizer& texts;
    // The text expansion prefix shown before the abbreviation.
    const SettingsService& settings;
    // Whether the build offers text expansion (BuildTarget::textExpansionEnabled): else no
    // abbreviation row, and Save leaves the abbreviation alone.
    bool textExpansionOffered = false;
    // Answers the store reads, the snippet operations and the toasts; replaces from the clipboard (not
    // offered: no Replace button) and makes the folder chooser (not offered: the folder stays) and the
    // path list of a file snippet (not offered: the paths as read-only text).
    SnippetSettingsRequests& requests;
};

class SnippetEditView : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 560;
    static constexpr int kMaxImagePixel = 1600;

    SnippetEditView(SnippetEditDeps deps, ClipItem item, QWidget* parent = nullptr);
    ~SnippetEditView() override;

    const SnippetEditForm& form() const { return m_form; }

    QLineEdit* nameField() const { return m_fields.name; }
    QLineEdit* abbreviationField() const { return m_fields.abbreviation; }
    QLabel* contentCaption() const { return m_fields.contentCaption; }
    QLabel* readOnlyBadge() const { return m_fields.badge; }
    SettingsHoverButton* convertButton() const { return m_fields.convert; }
    QStackedWidget* contentStack() const { return m_content; }
    QPlainTextEdit* editor() const { return m_editor; }
    QTextBrowser* richPreview() const { return m_rich; }
    // The image of an image snippet, or of a file snippet that is one image file.
    QWidget* imagePreview() const { return m_image; }
    const std::optional<QImage>& previewImage() const { return m_previewImage; }
    QLabel* noImageLabel() const { return m_noImage; }
    QPlainTextEdit* plainPreview() const { return m_plain; }
    // The path list; null until a file snippet's paths are shown.
    QWidget* filePathsView() const { return m_filePaths; }
    QPushButton* replaceButton() const { return m_replace; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Reads the content for showing; runs once, when the sheet is first shown.
    void load();
    void convertToText();
    void copyPath(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadPlainText();
    void finishLoading();
    void save();
    void replaceFromClipboard();
    void applyFolderChoice();
    void showDocument(std::shared_ptr<QTextDocument> document);
    void showFilePaths(std::vector<QString> paths);
    // Shows the form's state in the widgets.
    void refresh();

    SnippetEditDeps m_deps;
    SnippetEditForm m_form;
    bool m_didLoad = false;
    std::shared_ptr<QTextDocument> m_document;
    std::optional<QImage> m_previewImage;
    std::vector<QString> m_filePathList;
    // Set while the widgets are filled from the form, so their change signals are not edits.
    bool m_refreshing = false;

    SnippetSheetFields m_fields;
    QStackedWidget* m_content = nullptr;
    QWidget* m_loading = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QWidget* m_image = nullptr;
    QTextBrowser* m_rich = nullptr;
    // What the browser shows while there is no document (it owns it).
    QTextDocument* m_emptyDocument = nullptr;
    QWidget* m_filePaths = nullptr;
    QLabel* m_noImage = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
