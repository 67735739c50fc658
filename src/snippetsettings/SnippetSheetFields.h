#pragma once

// The fields the snippet sheets (add and edit) share: the name beside the folder chooser, the
// abbreviation typed after the expansion prefix, and the content's header with its read-only badge
// and its convert-to-text button. The sheets connect the fields to their own forms.

#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTextBrowser;
class QTextDocument;
class QVBoxLayout;
class QWidget;

namespace tulvo {

class Localizer;
class SettingsHoverButton;

struct SnippetSheetFields {
    QLineEdit* name = nullptr;
    QLineEdit* abbreviation = nullptr; // none while text expansion is not offered
    QLabel* contentCaption = nullptr;
    QLabel* badge = nullptr;
    SettingsHoverButton* convert = nullptr;
};

struct SnippetSheetFieldValues {
    QString name;
    QString namePlaceholder;
    // Shown beside the name; none when the sheet offers no folders.
    QWidget* folderPicker = nullptr;
    // The abbreviation and the prefix it is typed after; no abbreviation field without them.
    std::optional<QString> abbreviation;
    QString expansionPrefix;
};

// Adds the fields to `layout` of `sheet`, in the sheets' order, and returns them.
SnippetSheetFields addSnippetSheetFields(QWidget& sheet, QVBoxLayout& layout, const Localizer& texts,
                                         const SnippetSheetFieldValues& values);

// The read-only views of content the sheets cannot edit, each added to `stack`: formatted text on
// the window's colour, showing an empty document of its own (`emptyDocument`, to show again before
// a shown document goes), and plain text.
QTextBrowser* addReadOnlyRichView(QStackedWidget& stack, QTextDocument*& emptyDocument);
QPlainTextEdit* addReadOnlyPlainView(QStackedWidget& stack, const Localizer& texts);

} // namespace tulvo
