#include "snippetsettings/SnippetAddSheet.h"

#include "core/CaptureConfig.h"
#include "core/TitleHeuristic.h"
#include "expansion/TextExpansionSettings.h"
#include "localization/Localizer.h"
#include "panel/SnippetContentEditing.h"
#include "pasteboard/PasteboardReader.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "snippetsettings/SnippetSheetFields.h"
#include "snippetsettings/SnippetTextUtilities.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace tulvo {

using namespace settingskit;

namespace snippet_add_sheet {

enum ContentPage { editorPage, richPage, plainPage };

} // namespace snippet_add_sheet

using namespace snippet_add_sheet;

bool SnippetAddForm::isEditable(ClipKind kind)
{
    return kind == ClipKind::text || kind == ClipKind::color || kind == ClipKind::link;
}

void SnippetAddForm::editName(const QString& text)
{
    name = text;
    nameEdited = true;
}

void SnippetAddForm::editContent(const QString& text)
{
    content = text;
    if (isEditable(currentKind) && !nameEdited) name = TitleHeuristic::name(content);
}

void SnippetAddForm::load(const CapturedClip& clip)
{
    clipboardClip = clip;
    currentKind = clip.kind;
    convertedToText = false;
    content = clip.plainText.value_or(clip.preview);
    if (nameEdited) return;
    name = TitleHeuristic::name(content);
    if (name.isEmpty()) name = clip.preview.trimmed();
}

void SnippetAddForm::convertToText()
{
    if (!canConvertToText()) return;
    content = SnippetTextConversion::trimOuterBlankLines(content);
    currentKind = ClipKind::text;
    convertedToText = true;
    if (nameEdited) return;
    name = TitleHeuristic::name(content);
    if (name.isEmpty() && clipboardClip) name = clipboardClip->preview.trimmed();
}

bool SnippetAddForm::canSave() const
{
    return savesCapturedClip() || !content.trimmed().isEmpty();
}

std::optional<QString> SnippetAddForm::titleForSave() const
{
    if (name.trimmed().isEmpty()) return std::nullopt;
    return name;
}

std::optional<CapturedClip> SnippetAddForm::clipToSave(TimePoint now) const
{
    if (savesCapturedClip()) return clipboardClip;
    return SnippetContentEditing::snippetTextClip(content, now);
}

SnippetAddSheet::SnippetAddSheet(SnippetAddSheetDeps deps, bool loadClipboardOnAppear,
                                 std::optional<QString> folderID, QWidget* parent)
    : SettingsSheet(deps.texts.string(QStringLiteral("snippet.add.title")), parent), m_deps(std::move(deps)),
      m_loadClipboardOnAppear(loadClipboardOnAppear)
{
    setObjectName(QStringLiteral("snippetAddSheet"));
    setFixedSize(kWidth, kHeight);
    m_form.openedFolderID = std::move(folderID);
    const Localizer& texts = m_deps.texts;
    QVBoxLayout* layout = contentLayout();
    layout->setContentsMargins(16, 12, 16, 12);

    SnippetSettingsRequests& requests = m_deps.requests;
    QWidget* folderPicker =
        requests.offers(SnippetSettingsPart::folderPicker)
            ? requests.makeFolderPicker(
                  this, m_form.folderID(),
                  m_lifetime.bind([this](std::optional<QString> id) { m_form.pickFolder(id); }))
            : nullptr;
    m_fields = addSnippetSheetFields(
        *this, *layout, texts,
        {.name = {},
         .namePlaceholder = texts.string(QStringLiteral("snippet.name.placeholder")),
         .folderPicker = folderPicker,
         .abbreviation = m_deps.textExpansionOffered ? std::optional<QString>(QString()) : std::nullopt,
         .expansionPrefix = m_deps.settings.current<TextExpansionSettings>().prefix});
    connect(m_fields.name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.editName(text); });
    if (m_fields.abbreviation)
        connect(m_fields.abbreviation, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_form.abbreviation = text; });
    connect(m_fields.convert, &QAbstractButton::clicked, this, &SnippetAddSheet::convertToText);

    m_content = new QStackedWidget(this);
    m_editor = new QPlainTextEdit(m_content);
    m_editor->setFont(bodyFont());
    m_editor->setTabChangesFocus(true);
    m_editor->setAccessibleName(texts.string(QStringLiteral("snippet.content")));
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_refreshing) return;
        m_form.editContent(m_editor->toPlainText());
        refresh();
    });
    m_content->addWidget(m_editor);
    m_rich = addReadOnlyRichView(*m_content, m_emptyDocument);
    m_plain = addReadOnlyPlainView(*m_content, texts);
    layout->addWidget(m_content, 1);

    m_load = addLeadingFooterButton(texts.string(QStringLiteral("snippet.loadClipboard")));
    m_load->setToolTip(texts.string(QStringLiteral("snippet.loadClipboard.help")));
    m_load->setVisible(requests.offers(SnippetSettingsPart::clipboardRead));
    connect(m_load, &QPushButton::clicked, this, &SnippetAddSheet::loadClipboardDraft);
    m_cancel = addFooterButton(texts.string(QStringLiteral("common.cancel")));
    connect(m_cancel, &QPushButton::clicked, this, &SnippetAddSheet::reject);
    m_save = addFooterButton(texts.string(QStringLiteral("common.save")), true);
    connect(m_save, &QPushButton::clicked, this, &SnippetAddSheet::save);

    // Tab goes through what is typed first: name, abbreviation, the content; then the folder and the
    // footer. So a name, an abbreviation and a text typed with a Tab between each land in their
    // fields, and the keyboard never reaches Save before the fields (where a typed space would press
    // it).
    std::vector<QWidget*> order{m_fields.name};
    if (m_fields.abbreviation) order.push_back(m_fields.abbreviation);
    for (QWidget* next : {static_cast<QWidget*>(m_editor), static_cast<QWidget*>(m_rich),
                          static_cast<QWidget*>(m_plain), static_cast<QWidget*>(m_fields.convert)})
        order.push_back(next);
    // A picker made of a caption and a menu stands in the order as its menu.
    if (folderPicker) order.push_back(folderPicker->focusProxy() ? folderPicker->focusProxy() : folderPicker);
    for (QWidget* next :
         {static_cast<QWidget*>(m_load), static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_save)})
        order.push_back(next);
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    refresh();
}

SnippetAddSheet::~SnippetAddSheet()
{
    // The browser must not outlive the document it shows.
    m_rich->setDocument(m_emptyDocument);
}

void SnippetAddSheet::showDocument(std::unique_ptr<QTextDocument> document)
{
    // The browser lets go of the old document before it goes.
    m_rich->setDocument(document ? document.get() : m_emptyDocument);
    m_document = std::move(document);
}

void SnippetAddSheet::showEvent(QShowEvent* event)
{
    SettingsSheet::showEvent(event);
    if (m_loadClipboardOnAppear && !std::exchange(m_didLoadInitialClipboard, true)) loadClipboardDraft();
    // The keyboard starts in the content, what a new snippet is for; a kind shown read-only has no
    // editor, and there it starts at the top of the form.
    if (m_editor->isVisibleTo(this))
        m_editor->setFocus();
    else
        m_fields.name->setFocus();
}

void SnippetAddSheet::loadClipboardDraft()
{
    if (!m_deps.requests.offers(SnippetSettingsPart::clipboardRead)) return;
    m_deps.requests.readClipboard(m_lifetime.bind([this](RawPasteboard read) {
        // Under the default rules, not the user's application filter: what the user chose to add is
        // taken from any application. A copy marked not to be recorded still gives nothing.
        const TimePoint now = m_deps.clock ? m_deps.clock->now() : 0;
        std::optional<CapturedClip> clip = PasteboardReader().makeClip(read, CaptureConfig::defaults(), now);
        if (!clip) return;
        m_form.load(*clip);
        showDocument(SnippetPreview::attributedDocument(*clip));
        refresh();
    }));
}

void SnippetAddSheet::convertToText()
{
    if (!m_form.canConvertToText()) return;
    m_form.convertToText();
    showDocument(nullptr);
    refresh();
    m_editor->setFocus();
}

void SnippetAddSheet::save()
{
    if (!m_form.canSave()) return;
    const TimePoint now = m_deps.clock ? m_deps.clock->now() : 0;
    if (std::optional<CapturedClip> clip = m_form.clipToSave(now)) {
        const std::optional<QString> abbreviation =
            m_deps.textExpansionOffered ? std::optional<QString>(m_form.abbreviation) : std::nullopt;
        m_deps.requests.addSnippet(*clip, m_form.titleForSave(), abbreviation, m_form.folderID(),
                                   m_deps.texts.string(QStringLiteral("toast.addedToSnippets")));
    } else {
        m_deps.requests.showToast(m_deps.texts.string(QStringLiteral("toast.enterText")));
    }
    accept();
}

void SnippetAddSheet::refresh()
{
    const Localizer& texts = m_deps.texts;
    m_refreshing = true;
    const bool readOnly = m_form.isReadOnly();
    m_fields.contentCaption->setText(
        texts.string(readOnly ? QStringLiteral("snippet.preview") : QStringLiteral("snippet.content")));
    m_fields.badge->setVisible(readOnly);
    m_fields.convert->setVisible(m_form.canConvertToText());
    if (m_fields.name->text() != m_form.name) m_fields.name->setText(m_form.name);
    if (!readOnly) {
        m_content->setCurrentIndex(editorPage);
        if (m_editor->toPlainText() != m_form.content) m_editor->setPlainText(m_form.content);
    } else if (m_document) {
        m_content->setCurrentIndex(richPage);
    } else {
        m_content->setCurrentIndex(plainPage);
        m_plain->setPlainText(m_form.content);
    }
    m_save->setEnabled(m_form.canSave());
    m_refreshing = false;
}

} // namespace tulvo
