#pragma once

// The row that chooses where captures, recordings and audio recordings are saved: a menu button with
// a folder symbol and the folder's name (its full path in the tooltip) offering to choose another
// folder, to show the folder in the file manager and to go back to the default folder. The folder
// shown is read from the setting when the row is made and after each choose or reset; changes made
// elsewhere meanwhile are not followed. Main thread.

#include <QToolButton>
#include <QUrl>

#include <cstdint>

class QAction;

namespace tulvo {

class CaptureSettingsRequests;
class SettingsRootView;
class SettingsRow;

// The control of the save folder row.
class CaptureSaveFolderPicker final : public QToolButton {
    Q_OBJECT
public:
    // The widest the folder's name is shown before it is elided in the middle, in pixels.
    static constexpr int kMaximumLabelWidth = 220;

    CaptureSaveFolderPicker(SettingsRootView& root, CaptureSettingsRequests& requests,
                            QWidget* parent = nullptr);

    // The folder shown.
    QUrl folder() const { return m_folder; }
    QAction* chooseAction() const { return m_choose; }
    QAction* revealAction() const { return m_reveal; }
    QAction* resetAction() const { return m_reset; }
    // The last refusal of a chosen folder, as shown to the user; empty when there is none.
    QString problem() const { return m_problem; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A chosen folder could not be used; `message` says why (it is also shown to the user).
    void folderRefused(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();
    void reveal();
    void reset();
    void refresh();
    void refuse(const QString& message);
    QString elidedName() const;

    SettingsRootView& m_root;
    CaptureSettingsRequests& m_requests;
    QUrl m_folder;
    QAction* m_choose = nullptr;
    QAction* m_reveal = nullptr;
    QAction* m_reset = nullptr;
    QString m_problem;
    // Each choose counts up; an answer to an older one is dropped.
    std::uint64_t m_generation = 0;
};

// The "capture.saveFolder" row with a CaptureSaveFolderPicker as its control.
SettingsRow* captureSaveFolderRow(SettingsRootView& root, CaptureSettingsRequests& requests,
                                  QWidget* parent = nullptr);

} // namespace tulvo
