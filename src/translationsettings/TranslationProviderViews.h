#pragma once

// The engine list's row and the engine editor of the translation settings page.
//
// A row shows one engine: the drag grip, its name with the default marker on the first engine, a
// one-line summary, the badge of its last test, a Test button (disabled while any test runs) and,
// for cloud engines, Edit and Remove. Everything it changes goes through the list model. From the
// keyboard, Alt+Up and Alt+Down move the engine whose row has the focus, as a drag would.
//
// The editor is a sheet over the settings window on a copy of a draft: name, kind, endpoint and model
// (for the kinds that use them), the document translation plan and the API key. Save hands the
// edited draft back and is enabled only while the draft can be saved; an endpoint the engine would
// refuse says why under the fields.
//
// Main thread. Every control is reached with Tab.

#include "settingswindow/SettingsSheet.h"
#include "translationsettings/TranslationProviderListModel.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tulvo {

class Localizer;
class SettingsHoverButton;

class TranslationProviderRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLineSpacing = 4;
    static constexpr int kItemSpacing = 8;
    static constexpr int kVerdictIndent = 24;

    TranslationProviderRow(TranslationProviderConfiguration provider, int index, int count,
                           TranslationProviderListModel& model, const Localizer& texts,
                           QWidget* parent = nullptr);

    const TranslationProviderConfiguration& provider() const { return m_provider; }
    // Shows the model's current verdicts, running test and key state.
    void refresh();

    QWidget* grip() const { return m_grip; }
    QLabel* nameLabel() const { return m_name; }
    // None on every row but the first.
    QLabel* defaultMarker() const { return m_marker; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* badge() const { return m_badge; }
    QLabel* verdictLabel() const { return m_verdict; }
    QPushButton* testButton() const { return m_test; }
    // None for the on-device engine.
    SettingsHoverButton* editButton() const { return m_edit; }
    SettingsHoverButton* removeButton() const { return m_remove; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applySummary();
    // Alt+Up or Alt+Down: moves the engine one place; false for any other key.
    bool moveByKey(const QKeyEvent& event);

    TranslationProviderConfiguration m_provider;
    int m_index;
    int m_count;
    TranslationProviderListModel& m_model;
    const Localizer& m_texts;
    QWidget* m_grip = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_marker = nullptr;
    QLabel* m_summary = nullptr;
    QString m_summaryText;
    QLabel* m_badge = nullptr;
    QLabel* m_verdict = nullptr;
    QPushButton* m_test = nullptr;
    SettingsHoverButton* m_edit = nullptr;
    SettingsHoverButton* m_remove = nullptr;
};

class TranslationProviderEditor final : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    // Shown in empty fields, never saved.
    static constexpr auto kOpenAIEndpointPlaceholder = u"https://api.openai.com/v1";
    static constexpr auto kAnthropicEndpointPlaceholder = u"https://api.anthropic.com/v1";
    static constexpr auto kOpenAIModelPlaceholder = u"gpt-4o-mini";
    static constexpr auto kAnthropicModelPlaceholder = u"claude-haiku-4-5-20251001";
    static constexpr auto kKeyPlaceholder = u"sk-…";

    TranslationProviderEditor(TranslationProviderDraft draft, const Localizer& texts,
                              QWidget* parent = nullptr);

    const TranslationProviderDraft& draft() const { return m_draft; }

    // Save, with the edited draft.
    std::function<void(const TranslationProviderDraft&)> onSave;
    // Cancel, Escape or closing the sheet.
    std::function<void()> onCancel;

    QLineEdit* nameField() const { return m_name; }
    QComboBox* kindPicker() const { return m_kind; }
    QLineEdit* endpointField() const { return m_endpoint; }
    QLineEdit* modelField() const { return m_model; }
    QCheckBox* freePlanSwitch() const { return m_freePlan; }
    QLineEdit* keyField() const { return m_key; }
    QLabel* endpointProblemLabel() const { return m_problem; }
    QLabel* footnote() const { return m_footnote; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The kinds offered, in order (every kind but the on-device one).
    static std::vector<TranslationProviderKind> offeredKinds();

protected:
    void reject() override;

private:
    void refresh();

    TranslationProviderDraft m_draft;
    const Localizer& m_texts;
    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QWidget* m_endpointRow = nullptr;
    QLineEdit* m_endpoint = nullptr;
    QWidget* m_modelRow = nullptr;
    QLineEdit* m_model = nullptr;
    QWidget* m_freePlanRow = nullptr;
    QCheckBox* m_freePlan = nullptr;
    QLineEdit* m_key = nullptr;
    QLabel* m_problem = nullptr;
    QLabel* m_footnote = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_finished = false;
};

} // namespace tulvo
