#pragma once

#include "annotation/AnnotationFileSaver.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

// A free-standing file dialog above other windows, with the PNG filter and suffix.
class QtAnnotationSaveDialog final : public AnnotationSaveDialog {
public:
    // `title` is the dialog's window title.
    explicit QtAnnotationSaveDialog(QString title);
    ~QtAnnotationSaveDialog() override;
    QtAnnotationSaveDialog(const QtAnnotationSaveDialog&) = delete;
    QtAnnotationSaveDialog& operator=(const QtAnnotationSaveDialog&) = delete;

    void askForPNGPath(const QString& folder, const QString& suggestedName,
                       std::function<void(std::optional<QString>)> done) override;

private:
    const QString m_title;
    struct Open;
    std::unique_ptr<Open> m_open;
};

} // namespace tulvo
