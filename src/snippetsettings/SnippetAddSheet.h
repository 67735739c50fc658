#pragma once

// The sheet in which the user makes one snippet: from typed text, or from what the clipboard holds
// (read when the sheet opens, if asked, and whenever the load button is pressed). Plain text, links
// and colours stay editable text; rich text, HTML, images, files and other content are shown
// read-only and stored as captured, and rich text and HTML can be turned into plain text first.
// Besides the content the user may give a name, an abbreviation (where the build offers text
// expansion) and a folder. Save hands the snippet to the panel's snippet library, which stores it in
// the background and tells the outcome in a toast; the sheet closes at once.
//
// Main thread only.

#include "core/ClipItem.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "pasteboard/PasteboardSource.h"

#include "settingswindow/SettingsSheet.h"
#include "snippetsettings/SnippetSettingsRequests.h"
#include "snippetsettings/SnippetSheetFields.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QTextDocument;

namespace tulvo {

class Localizer;
class SettingsHoverButton;
class SettingsService;

// The add form's state and its rules, apart from the widgets.
struct SnippetAddForm {
    // The folder the sheet was opened for (none: ungrouped).
    std::optional<QString> openedFolderID;
    // A folder picked in the sheet; picking "ungrouped" is a pick of none.
    std::optional<std::optional<QString>> pickedFolderID;
    QString name;
    bool nameEdited = false;
    QString content;
    std::optional<CapturedClip> clipboardClip;
    ClipKind currentKind = ClipKind::text;
    bool convertedToText = false;
    QString abbreviation;

    static bool isEditable(ClipKind kind);

    std::optional<QString> folderID() const { return pickedFolderID ? *pickedFolderID : openedFolderID; }
    void pickFolder(const std::optional<QString>& id) { pickedFolderID = id; }
    // The user's own name: it stops following the content for the rest of the sheet.
    void editName(const QString& text);
    // Typed content; the name follows it while the user has not named the snippet.
    void editContent(const QString& text);
    // A clip read from the clipboard becomes the form's content.
    void load(const CapturedClip& clip);
    // Rich text or HTML becomes editable plain text.
    void convertToText();

    bool isReadOnly() const { return !isEditable(currentKind); }
    // The captured clip itself is what Save stores.
    bool savesCapturedClip() const { return clipboardClip && !convertedToText && isReadOnly(); }
    bool canSave() const;
    bool canConvertToText() const
    {
        return currentKind == ClipKind::richText || currentKind == ClipKind::html;
    }
    // None for a blank name; else the name as typed.
    std::optional<QString> titleForSave() const;
    // What Save stores: the captured clip, or a clip of the content; none for blank content.
    std::optional<CapturedClip> clipToSave(TimePoint now) const;
};

struct SnippetAddSheetDeps {
    const Localizer& texts;
    // The text expansion prefix shown before the abbreviation.
    const SettingsService& settings;
    std::shared_ptr<const Clock> clock;
    // Whether the build offers text expansion (BuildTarget::textExpansionEnabled): else no
    // abbreviation row.
    bool textExpansionOffered = false;
    // Stores the snippet and tells the outcome; reads the clipboard (not offered: no load button, and
    // the sheet opens empty) and makes the folder chooser (not offered: the snippet goes into the
    // folder the sheet was opened for).
    SnippetSettingsRequests& requests;
};

class SnippetAddSheet : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 430;

    // `folderID`: the folder the snippets tab shows (none for all snippets or the ungrouped ones).
    SnippetAddSheet(SnippetAddSheetDeps deps, bool loadClipboardOnAppear, std::optional<QString> folderID,
                    QWidget* parent = nullptr);
    ~SnippetAddSheet() override;

    const SnippetAddForm& form() const { return m_form; }

    QLineEdit* nameField() const { return m_fields.name; }
    QLineEdit* abbreviationField() const { return m_fields.abbreviation; }
    QLabel* contentCaption() const { return m_fields.contentCaption; }
    QLabel* readOnlyBadge() const { return m_fields.badge; }
    SettingsHoverButton* convertButton() const { return m_fields.convert; }
    QPlainTextEdit* editor() const { return m_editor; }
    QTextBrowser* richPreview() const { return m_rich; }
    QPlainTextEdit* plainPreview() const { return m_plain; }
    QPushButton* loadButton() const { return m_load; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Reads the clipboard into the form.
    void loadClipboardDraft();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void convertToText();
    void save();
    void showDocument(std::unique_ptr<QTextDocument> document);
    // Shows the form's state in the widgets.
    void refresh();

    SnippetAddSheetDeps m_deps;
    bool m_loadClipboardOnAppear;
    bool m_didLoadInitialClipboard = false;
    SnippetAddForm m_form;
    std::unique_ptr<QTextDocument> m_document;
    // Set while the widgets are filled from the form, so their change signals are not edits.
    bool m_refreshing = false;

    SnippetSheetFields m_fields;
    QStackedWidget* m_content = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QTextBrowser* m_rich = nullptr;
    // What the browser shows while there is no document (it owns it).
    QTextDocument* m_emptyDocument = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
