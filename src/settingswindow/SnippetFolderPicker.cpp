#include "settingswindow/SnippetFolderPicker.h"

#include "localization/Localizer.h"
#include "settingswindow/SettingsKit.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace tulvo {

SnippetFolderPicker::SnippetFolderPicker(const Localizer& texts, std::vector<SnippetFolder> folders,
                                         const std::optional<QString>& selection,
                                         std::function<void(std::optional<QString>)> picked, QWidget* parent)
    : QWidget(parent), m_folders(std::move(folders)), m_picked(std::move(picked))
{
    const QString title = texts.string(QStringLiteral("snippet.folder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = settingskit::captionLabel(title, this);
    caption->setWordWrap(false);
    layout->addWidget(caption);
    m_popup = new QComboBox(this);
    m_popup->setAccessibleName(title);
    m_popup->setFixedWidth(kPopupWidth);
    // Item data: the folder id; none for ungrouped.
    m_popup->addItem(texts.string(QStringLiteral("snippets.folders.ungrouped")));
    if (!m_folders.empty()) m_popup->insertSeparator(1);
    for (const SnippetFolder& folder : m_folders)
        m_popup->addItem(folder.name, folder.id);
    if (selection) {
        const int index = m_popup->findData(*selection);
        m_popup->setCurrentIndex(index >= 0 ? index : 0);
    }
    layout->addWidget(m_popup);
    connect(m_popup, &QComboBox::activated, this, [this](int) {
        if (m_picked) m_picked(this->selection());
    });
}

std::optional<QString> SnippetFolderPicker::selection() const
{
    const QVariant id = m_popup->currentData();
    if (!id.isValid()) return std::nullopt;
    return id.toString();
}

} // namespace tulvo
