#include "snippetsettings/SnippetSheetFields.h"

#include "localization/Localizer.h"
#include "settingswindow/SettingsKit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace tulvo {

using namespace settingskit;

namespace snippet_sheet_fields {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = captionLabel(text, parent);
    label->setWordWrap(false);
    return label;
}

} // namespace snippet_sheet_fields

SnippetSheetFields addSnippetSheetFields(QWidget& sheet, QVBoxLayout& layout, const Localizer& texts,
                                         const SnippetSheetFieldValues& values)
{
    using snippet_sheet_fields::caption;
    SnippetSheetFields fields;

    // Name and folder.
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    nameColumn->addWidget(caption(texts.string(QStringLiteral("snippet.name")), &sheet));
    fields.name = new QLineEdit(values.name, &sheet);
    fields.name->setPlaceholderText(values.namePlaceholder);
    fields.name->setAccessibleName(texts.string(QStringLiteral("snippet.name")));
    nameColumn->addWidget(fields.name);
    nameRow->addLayout(nameColumn, 1);
    if (values.folderPicker) nameRow->addWidget(values.folderPicker, 0, Qt::AlignBottom);
    layout.addLayout(nameRow);

    // The abbreviation, typed after the expansion prefix.
    if (values.abbreviation) {
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(caption(texts.string(QStringLiteral("snippet.expansion")), &sheet));
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* prefix = new QLabel(values.expansionPrefix, &sheet);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(kBodyPixelSize);
        prefix->setFont(mono);
        prefix->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(prefix);
        fields.abbreviation = new QLineEdit(*values.abbreviation, &sheet);
        fields.abbreviation->setPlaceholderText(texts.string(QStringLiteral("snippet.abbreviation")));
        fields.abbreviation->setAccessibleName(texts.string(QStringLiteral("snippet.expansion")));
        line->addWidget(fields.abbreviation, 1);
        column->addLayout(line);
        column->addWidget(captionLabel(texts.string(QStringLiteral("snippet.expansion.hint")), &sheet));
        layout.addLayout(column);
    }

    // The content's header; the sheet puts the content below it.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    fields.contentCaption = caption({}, &sheet);
    header->addWidget(fields.contentCaption);
    fields.badge = new QLabel(texts.string(QStringLiteral("snippet.readonly")), &sheet);
    fields.badge->setFont(captionFont());
    {
        // Secondary text on a faint capsule, readable in both looks.
        const QColor ink = primary(sheet);
        fields.badge->setStyleSheet(
            QStringLiteral("QLabel { color: rgba(%1,%2,%3,150); background: rgba(%1,%2,%3,24); "
                           "border-radius: 7px; padding: 0px 5px; }")
                .arg(ink.red())
                .arg(ink.green())
                .arg(ink.blue()));
        fields.badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    header->addWidget(fields.badge);
    header->addStretch();
    fields.convert = new SettingsHoverButton(&sheet, 6);
    fields.convert->setText(texts.string(QStringLiteral("snippet.convertToText")));
    fields.convert->setSymbol(QStringLiteral("text.alignleft"));
    fields.convert->setToolTip(texts.string(QStringLiteral("snippet.convertToText.help")));
    fields.convert->setFocusPolicy(Qt::StrongFocus);
    header->addWidget(fields.convert);
    layout.addLayout(header);
    return fields;
}

QTextBrowser* addReadOnlyRichView(QStackedWidget& stack, QTextDocument*& emptyDocument)
{
    auto* rich = new QTextBrowser(&stack);
    rich->setOpenLinks(false);
    // Read-only content sits on the window's colour, editable text on the text field's.
    rich->viewport()->setBackgroundRole(QPalette::Window);
    emptyDocument = new QTextDocument(rich);
    rich->setDocument(emptyDocument);
    stack.addWidget(rich);
    return rich;
}

QPlainTextEdit* addReadOnlyPlainView(QStackedWidget& stack, const Localizer& texts)
{
    auto* plain = new QPlainTextEdit(&stack);
    plain->setReadOnly(true);
    plain->setFont(bodyFont());
    plain->viewport()->setBackgroundRole(QPalette::Window);
    plain->setForegroundRole(QPalette::PlaceholderText);
    plain->setPlaceholderText(texts.string(QStringLiteral("snippet.empty")));
    stack.addWidget(plain);
    return plain;
}

} // namespace tulvo
