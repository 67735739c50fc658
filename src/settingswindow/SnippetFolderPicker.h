#pragma once

// The compact chooser of one snippet folder, or none ("Ungrouped"), that the snippet add and edit
// sheets embed: a caption over a pop-up of the folders in their order. A selection naming a folder
// that no longer exists shows as Ungrouped. Main thread.

#include "core/SnippetFolder.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;

namespace tulvo {

class Localizer;

class SnippetFolderPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPopupWidth = 150;

    // `picked` is called with each choice of the user (none: ungrouped).
    SnippetFolderPicker(const Localizer& texts, std::vector<SnippetFolder> folders,
                        const std::optional<QString>& selection,
                        std::function<void(std::optional<QString>)> picked, QWidget* parent = nullptr);

    std::optional<QString> selection() const;
    QComboBox* popup() const { return m_popup; }

private:
    std::vector<SnippetFolder> m_folders;
    std::function<void(std::optional<QString>)> m_picked;
    QComboBox* m_popup = nullptr;
};

} // namespace tulvo
