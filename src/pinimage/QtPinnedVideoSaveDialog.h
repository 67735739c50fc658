#pragma once

// The video save dialog of the desktop: a Qt file dialog above the pins, proposing the movie's own
// name in its own folder and, when the movie has an extension, only files of that extension. One at
// a time: a new request closes an older dialog unanswered. Main thread only.

#include "pinimage/PinnedContentSaver.h"

#include <QFileDialog>
#include <QPointer>

namespace tulvo {

class QtPinnedVideoSaveDialog final : public PinnedVideoSaveDialog {
public:
    explicit QtPinnedVideoSaveDialog(QString title);
    ~QtPinnedVideoSaveDialog() override;

    void askForVideoPath(const QString& suggestedPath, const QString& extension,
                         std::function<void(std::optional<QString>)> done) override;

    // The dialog that is open, if any.
    QFileDialog* openDialog() const { return m_dialog; }

private:
    QString m_title;
    QPointer<QFileDialog> m_dialog;
};

} // namespace tulvo
