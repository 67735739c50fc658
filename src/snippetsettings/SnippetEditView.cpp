#include "snippetsettings/SnippetEditView.h"

#include "expansion/TextExpansionSettings.h"
#include "localization/Localizer.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "snippetsettings/SnippetSheetFields.h"
#include "snippetsettings/SnippetTextUtilities.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

namespace tulvo {

using namespace settingskit;

namespace snippet_edit_view {

// An image scaled to fit, its aspect kept, centred, with a margin.
class FittedImage final : public QWidget {
public:
    using QWidget::QWidget;
    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull()) return;
        const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -8);
        QSizeF size = QSizeF(m_image.size()) / m_image.devicePixelRatio();
        size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

} // namespace snippet_edit_view

using namespace snippet_edit_view;

bool SnippetEditForm::isTextKind(ClipKind kind)
{
    return kind == ClipKind::text || kind == ClipKind::color || kind == ClipKind::link;
}

SnippetEditForm::SnippetEditForm(ClipItem snippet, QSet<QString> folders)
    : item(std::move(snippet)), knownFolderIDs(std::move(folders)), currentKind(item.kind),
      abbreviation(item.snippetAbbreviation.value_or(QString()))
{
}

void SnippetEditForm::setLoadedName(const QString& title)
{
    name = title;
    originalName = title;
}

void SnippetEditForm::setLoadedText(const std::optional<PlainTextPreview>& text)
{
    content = text ? text->text : QString();
    originalContent = content;
    truncated = text && text->isTruncated;
}

void SnippetEditForm::applyConvertedText(const std::optional<PlainTextPreview>& text)
{
    convertingToText = false;
    if (text && text->isTruncated) {
        // Too large to edit: the formatted preview stays, read-only.
        truncated = true;
        return;
    }
    content = SnippetTextConversion::trimOuterBlankLines(text ? text->text : QString());
    originalContent.clear();
    truncated = false;
    convertedToText = true;
    currentKind = ClipKind::text;
}

std::optional<QString> SnippetEditForm::currentFolder() const
{
    if (item.snippetFolderID && knownFolderIDs.contains(*item.snippetFolderID)) return item.snippetFolderID;
    return std::nullopt;
}

std::optional<std::optional<QString>> SnippetEditForm::folderMove() const
{
    if (!pickedFolderID || *pickedFolderID == currentFolder()) return std::nullopt;
    return pickedFolderID;
}

bool SnippetEditForm::contentChanged() const
{
    if (!isEditableText()) return false;
    return convertedToText || content != originalContent;
}

bool SnippetEditForm::canSave() const
{
    if (!loaded) return false;
    return !contentChanged() || !content.trimmed().isEmpty();
}

std::optional<QString> SnippetEditForm::contentForSave() const
{
    if (!contentChanged()) return std::nullopt;
    return SnippetTextConversion::trimOuterBlankLines(content);
}

std::optional<QString> SnippetEditForm::titleForSave() const
{
    if (item.customTitle) return name;
    if (name.trimmed() == originalName) return std::nullopt;
    return name;
}

QString SnippetEditForm::contentLabelKey() const
{
    if (isEditableText()) return QStringLiteral("snippet.content");
    if (truncated) return QStringLiteral("snippet.preview.tooLarge");
    return QStringLiteral("snippet.preview");
}

SnippetEditView::SnippetEditView(SnippetEditDeps deps, ClipItem item, QWidget* parent)
    : SettingsSheet(deps.texts.string(QStringLiteral("snippet.edit.title")), parent), m_deps(std::move(deps)),
      m_form(std::move(item), m_deps.requests.knownFolderIDs())
{
    setObjectName(QStringLiteral("snippetEditView"));
    setFixedSize(kWidth, kHeight);
    const Localizer& texts = m_deps.texts;
    QVBoxLayout* layout = contentLayout();
    layout->setContentsMargins(16, 12, 16, 12);
    SnippetSettingsRequests& requests = m_deps.requests;
    m_form.setLoadedName(requests.listTitle(m_form.item));

    QWidget* folderPicker =
        requests.offers(SnippetSettingsPart::folderPicker)
            ? requests.makeFolderPicker(
                  this, m_form.folderSelection(),
                  m_lifetime.bind([this](std::optional<QString> id) { m_form.pickFolder(id); }))
            : nullptr;
    // Expansion is on exactly when the abbreviation is not blank.
    m_fields = addSnippetSheetFields(
        *this, *layout, texts,
        {.name = m_form.name,
         .namePlaceholder = m_form.item.preview,
         .folderPicker = folderPicker,
         .abbreviation =
             m_deps.textExpansionOffered ? std::optional<QString>(m_form.abbreviation) : std::nullopt,
         .expansionPrefix = m_deps.settings.current<TextExpansionSettings>().prefix});
    connect(m_fields.name, &QLineEdit::textEdited, this, [this](const QString& text) { m_form.name = text; });
    if (m_fields.abbreviation)
        connect(m_fields.abbreviation, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_form.abbreviation = text; });
    connect(m_fields.convert, &QAbstractButton::clicked, this, &SnippetEditView::convertToText);

    m_content = new QStackedWidget(this);
    m_loading = new QWidget(m_content);
    {
        auto* box = new QVBoxLayout(m_loading);
        auto* spinner = new QProgressBar(m_loading);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(80, 6);
        box->addWidget(spinner, 0, Qt::AlignCenter);
    }
    m_content->addWidget(m_loading);
    m_editor = new QPlainTextEdit(m_content);
    m_editor->setFont(bodyFont());
    m_editor->setTabChangesFocus(true);
    m_editor->setAccessibleName(texts.string(QStringLiteral("snippet.content")));
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_refreshing) return;
        m_form.content = m_editor->toPlainText();
        refresh();
    });
    m_content->addWidget(m_editor);
    m_image = new FittedImage(m_content);
    m_content->addWidget(m_image);
    m_rich = addReadOnlyRichView(*m_content, m_emptyDocument);
    m_noImage = new QLabel(texts.string(QStringLiteral("snippet.noImagePreview")), m_content);
    m_noImage->setAlignment(Qt::AlignCenter);
    m_noImage->setFont(bodyFont());
    m_noImage->setForegroundRole(QPalette::PlaceholderText);
    m_content->addWidget(m_noImage);
    m_plain = addReadOnlyPlainView(*m_content, texts);
    layout->addWidget(m_content, 1);

    m_replace = addLeadingFooterButton(texts.string(QStringLiteral("snippet.replaceClipboard")));
    m_replace->setToolTip(texts.string(QStringLiteral("snippet.replaceClipboard.help")));
    m_replace->setVisible(requests.offers(SnippetSettingsPart::replaceFromClipboard));
    connect(m_replace, &QPushButton::clicked, this, &SnippetEditView::replaceFromClipboard);
    m_cancel = addFooterButton(texts.string(QStringLiteral("common.cancel")));
    connect(m_cancel, &QPushButton::clicked, this, &SnippetEditView::reject);
    m_save = addFooterButton(texts.string(QStringLiteral("common.save")), true);
    connect(m_save, &QPushButton::clicked, this, &SnippetEditView::save);
    refresh();
}

SnippetEditView::~SnippetEditView()
{
    // The browser must not outlive the document it shows.
    m_rich->setDocument(m_emptyDocument);
}

void SnippetEditView::showEvent(QShowEvent* event)
{
    SettingsSheet::showEvent(event);
    if (!std::exchange(m_didLoad, true)) load();
    m_fields.name->setFocus();
}

void SnippetEditView::load()
{
    m_form.currentKind = m_form.item.kind;
    m_form.convertedToText = false;
    const ClipItem& item = m_form.item;
    switch (item.kind) {
    case ClipKind::richText:
    case ClipKind::html:
        m_deps.requests.attributedDocument(item.id,
                                           m_lifetime.bind([this](std::shared_ptr<QTextDocument> document) {
                                               if (!document) return loadPlainText();
                                               showDocument(std::move(document));
                                               finishLoading();
                                           }));
        return;
    case ClipKind::image:
        m_deps.requests.displayImage(item, kMaxImagePixel,
                                     m_lifetime.bind([this](std::optional<QImage> image) {
                                         m_previewImage = std::move(image);
                                         finishLoading();
                                     }));
        return;
    case ClipKind::fileURL: {
        auto afterPaths = [this](std::vector<QString> paths) {
            m_filePathList = std::move(paths);
            m_deps.requests.fileClipShowsAsSingleImage(m_form.item.id, m_lifetime.bind([this](bool single) {
                if (!single) return finishLoading();
                m_deps.requests.displayImage(m_form.item, kMaxImagePixel,
                                             m_lifetime.bind([this](std::optional<QImage> image) {
                                                 m_previewImage = std::move(image);
                                                 finishLoading();
                                             }));
            }));
        };
        m_deps.requests.readFilePaths(item.id, m_lifetime.bind(afterPaths));
        return;
    }
    default: return loadPlainText();
    }
}

void SnippetEditView::loadPlainText()
{
    m_deps.requests.readPlainText(m_form.item.id, SnippetEditForm::kReadLimit,
                                  m_lifetime.bind([this](std::optional<PlainTextPreview> text) {
                                      m_form.setLoadedText(text);
                                      finishLoading();
                                  }));
}

void SnippetEditView::finishLoading()
{
    m_form.loaded = true;
    if (m_form.currentKind == ClipKind::fileURL && !m_previewImage && !m_filePathList.empty())
        showFilePaths(m_filePathList);
    refresh();
}

void SnippetEditView::convertToText()
{
    if (!m_form.loaded || !m_form.canConvertToText() || m_form.convertingToText) return;
    m_form.convertingToText = true;
    refresh();
    auto converted = m_lifetime.bind([this](std::optional<PlainTextPreview> text) {
        m_form.applyConvertedText(text);
        if (m_form.convertedToText) {
            showDocument(nullptr);
            m_previewImage.reset();
            m_filePathList.clear();
        }
        refresh();
        if (m_form.convertedToText) m_editor->setFocus();
    });
    m_deps.requests.readPlainText(m_form.item.id, SnippetEditForm::kReadLimit, std::move(converted));
}

void SnippetEditView::save()
{
    if (!m_form.canSave()) return;
    const std::optional<QString> content = m_form.contentForSave();
    const std::optional<QString> title = m_form.titleForSave();
    if (m_deps.textExpansionOffered)
        m_deps.requests.saveSnippetEditsAndTextExpansion(m_form.item.id, title, content, m_form.abbreviation);
    else
        m_deps.requests.saveSnippetEdits(m_form.item.id, title, content);
    applyFolderChoice();
    accept();
}

void SnippetEditView::replaceFromClipboard()
{
    if (!m_form.loaded || !m_deps.requests.offers(SnippetSettingsPart::replaceFromClipboard)) return;
    m_deps.requests.replaceSnippetFromClipboard(m_form.item.id, m_form.titleForSave());
    applyFolderChoice();
    accept();
}

void SnippetEditView::applyFolderChoice()
{
    const std::optional<std::optional<QString>> move = m_form.folderMove();
    if (move) m_deps.requests.moveSnippets({m_form.item.id}, *move);
}

void SnippetEditView::copyPath(const QString& path)
{
    // The toast claims a copy only when the clipboard took the path.
    const bool copied = m_deps.requests.copyPath(path);
    m_deps.requests.showToast(m_deps.texts.string(copied ? QStringLiteral("toast.pathCopied")
                                                         : QStringLiteral("toast.couldNotCopy")));
}

void SnippetEditView::showDocument(std::shared_ptr<QTextDocument> document)
{
    // The browser lets go of the old document before it goes.
    m_rich->setDocument(document ? document.get() : m_emptyDocument);
    m_document = std::move(document);
}

void SnippetEditView::showFilePaths(std::vector<QString> paths)
{
    if (!m_deps.requests.offers(SnippetSettingsPart::filePathsView)) return;
    m_filePaths = m_deps.requests.makeFilePathsView(
        m_content, paths, m_lifetime.bind([this](const QString& path) { copyPath(path); }));
    if (m_filePaths) m_content->addWidget(m_filePaths);
}

void SnippetEditView::refresh()
{
    const Localizer& texts = m_deps.texts;
    m_refreshing = true;
    m_fields.contentCaption->setText(texts.string(m_form.contentLabelKey()));
    m_fields.badge->setVisible(m_form.showsReadOnlyBadge());
    m_fields.convert->setVisible(m_form.loaded && m_form.canConvertToText());
    m_fields.convert->setEnabled(!m_form.convertingToText);
    QWidget* page = m_plain;
    if (!m_form.loaded) {
        page = m_loading;
    } else if (m_form.isEditableText()) {
        page = m_editor;
        if (m_editor->toPlainText() != m_form.content) m_editor->setPlainText(m_form.content);
    } else if (m_previewImage) {
        static_cast<FittedImage*>(m_image)->setImage(*m_previewImage);
        page = m_image;
    } else if (m_document) {
        page = m_rich;
    } else if (m_form.currentKind == ClipKind::fileURL && !m_filePathList.empty()) {
        if (m_filePaths) {
            page = m_filePaths;
        } else {
            QStringList lines;
            for (const QString& path : m_filePathList)
                lines << path;
            m_plain->setPlainText(lines.join(QLatin1Char('\n')));
        }
    } else if (m_form.currentKind == ClipKind::image) {
        page = m_noImage;
    } else {
        m_plain->setPlainText(m_form.content);
    }
    m_content->setCurrentWidget(page);
    m_replace->setEnabled(m_form.loaded);
    m_save->setEnabled(m_form.canSave());
    m_refreshing = false;
}

} // namespace tulvo
