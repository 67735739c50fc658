#pragma once

#include "annotation/AnnotationFileSaver.h"
#include "ui/PanelTheme.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

// A free-standing file dialog above other windows, with the PNG filter and suffix, in the program's
// look.
class QtAnnotationSaveDialog final : public AnnotationSaveDialog {
public:
    // `title` is the dialog's window title; `theme` gives the program's look as each dialog opens
    // (without it, the desktop's).
    explicit QtAnnotationSaveDialog(QString title, std::function<PanelTheme()> theme = {});
    ~QtAnnotationSaveDialog() override;
    QtAnnotationSaveDialog(const QtAnnotationSaveDialog&) = delete;
    QtAnnotationSaveDialog& operator=(const QtAnnotationSaveDialog&) = delete;

    void askForPNGPath(const QString& folder, const QString& suggestedName,
                       std::function<void(std::optional<QString>)> done) override;

private:
    const QString m_title;
    const std::function<PanelTheme()> m_theme;
    struct Open;
    std::unique_ptr<Open> m_open;
};

} // namespace tulvo
