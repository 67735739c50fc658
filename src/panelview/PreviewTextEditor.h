#pragma once

// The plain-text editor that takes the place of the preview while the selected clip's text is edited
// in place. Whatever the clip's kind, the text is edited as plain text, and saving replaces the
// clip's content with a plain-text clip (through the view model, which says how it went in a toast).
//
// States: closed; loading (the clip's whole text is read, at most 200,000 characters: a longer text
// closes the editor again with the too-large toast); editing; saving. Cancel (or Escape) and a change
// of the selected clip close it from any state without saving; Save (or Ctrl+Return) is allowed only
// when the text holds more than white space and differs from what was loaded. A successful save
// closes the editor and hands the updated clip to `onSaved`; a refused one keeps the editor open
// with the typed text. Answers that arrive after the editor was closed or moved on are dropped.
//
// The editor follows the view model by itself: an edit request (the strip's edit button) opens it
// for the selected clip, and a change of the selection closes it. The model's
// isEditingPreviewContent mirrors whether it is open. The host shows the editor in place of the
// preview from `onOpened` until `onClosed`.
//
// Main thread.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "ui/PanelTheme.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tulvo {

class ClipboardPanelViewModel;
class EditorBusyIndicator;
class EditorNote;

class PreviewTextEditor final : public QWidget {
    Q_OBJECT

public:
    enum class State { closed, loading, editing, saving };

    static constexpr double kPadding = 12;
    static constexpr double kSpacing = 8;
    static constexpr double kFontSize = 13;
    static constexpr double kNoteFontSize = 11;
    static constexpr double kBoxCornerRadius = 8;
    static constexpr double kBoxFillOpacity = 0.04;
    static constexpr double kBoxBorderOpacity = 0.25;

    explicit PreviewTextEditor(ClipboardPanelViewModel& model, QWidget* parent = nullptr);
    ~PreviewTextEditor() override;

    // Opens the editor for the clip and loads its text; ignored while the editor is open.
    void open(const ClipItem& clip);
    // Opens the editor with the clip's whole text already at hand (no load); the same limit applies.
    void open(const ClipItem& clip, const QString& text);
    // Closes without saving.
    void cancel();
    // Saves the typed text when that is allowed.
    void save();

    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::closed; }
    bool canSave() const;
    // The clip being edited.
    const std::optional<ClipItem>& clip() const { return m_clip; }
    // The note that formatting is dropped shows (rich text and HTML).
    bool showsPlainTextNote() const { return m_flattened; }
    QString text() const;
    QString originalText() const { return m_original; }
    QPlainTextEdit* textEdit() const { return m_edit; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    void setTheme(const PanelTheme& theme);

    // The editor opened (show it in place of the preview).
    std::function<void()> onOpened;
    // A save went through: the clip with its new content (show it).
    std::function<void(const ClipItem& updated)> onSaved;
    // The editor closed, saved or not (show the preview again).
    std::function<void()> onClosed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Escape cancels and Ctrl+Return saves, wherever the focus is inside the editor.
    bool handleKey(QKeyEvent* event);
    void begin(const ClipItem& clip);
    void finishLoad(const QString& text, bool truncated);
    void close(bool saved);
    void applyState();
    void applyTheme();

    QPointer<ClipboardPanelViewModel> m_model;
    PanelTheme m_theme;
    State m_state = State::closed;
    std::optional<ClipItem> m_clip;
    QString m_original;
    bool m_flattened = false;
    // Each opening carries its number; a load or save answer of an earlier one is dropped.
    int m_generation = 0;
    EditorNote* m_note = nullptr;
    QWidget* m_box = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    EditorBusyIndicator* m_busy = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    Lifetime m_lifetime;
};

} // namespace tulvo
