#pragma once

// The translation history page: the remembered translations newest first, a search field over their
// texts and engines, the counts and retention in the subtitle, and Clear (after a confirmation). Each
// row shows the source, the translation and a meta line (pair, engine, time); its hover buttons open
// the translation in a card, copy the translation and delete the entry; a double click opens the card
// and the context menu also copies the source, on the texts as anywhere else on the row (the texts
// can still be selected by dragging). Each text shows at most four lines as laid out, the rest cut
// with an ellipsis. A copy shows a check mark for 1.2 s.
//
// Main thread. The list is read from the store off the GUI thread (TranslationHistoryModel).

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "translation/TranslationHistoryEntry.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translationsettings/TranslationHistoryModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tulvo {

class LineClampedLabel;
class LocalizationManager;
class SettingsHoverButton;

// What the history page asks of the rest of the program.
class TranslationHistoryRequests {
public:
    virtual ~TranslationHistoryRequests() = default;
    // Shows a translation card with these ready texts near the pointer, kept on screen when the user
    // clicks elsewhere; nothing is recognised or translated again. False when no card can be shown.
    virtual bool presentCard(const QString& source, const QString& translation,
                             const TranslationLanguagePair& pair, const QString& engine) = 0;
    // Puts the text on the clipboard as the program's own (derived) write.
    virtual void copyText(const QString& text) = 0;

protected:
    TranslationHistoryRequests() = default;
    TranslationHistoryRequests(const TranslationHistoryRequests&) = default;
    TranslationHistoryRequests& operator=(const TranslationHistoryRequests&) = default;
};

class TranslationHistoryRow final : public QWidget {
    Q_OBJECT
public:
    // How long the copied mark stays.
    static constexpr double kCopiedSeconds = 1.2;
    static constexpr int kMaximumLines = 4;

    TranslationHistoryRow(TranslationHistoryEntry entry, TranslationHistoryRequests& requests,
                          const LocalizationManager& localization, std::shared_ptr<MainQueue> mainQueue,
                          QWidget* parent = nullptr);
    ~TranslationHistoryRow() override;

    const TranslationHistoryEntry& entry() const { return m_entry; }
    // Delete, from the button or the menu.
    std::function<void()> onDelete;

    // The meta line: "<pair> · <engine> · <time>".
    static QString meta(const TranslationHistoryEntry& entry, const LocalizationManager& localization);

    void openCard();
    void copy(const QString& text);
    bool isHovering() const { return m_hovering; }
    bool showsCopiedMark() const { return m_copied; }
    // The hover buttons are shown (hovering, or just copied).
    bool showsActions() const;
    LineClampedLabel* sourceLabel() const { return m_source; }
    LineClampedLabel* translationLabel() const { return m_translation; }
    QLabel* metaLabel() const { return m_meta; }
    QLabel* wordSymbol() const { return m_wordSymbol; }
    SettingsHoverButton* openButton() const { return m_open; }
    SettingsHoverButton* copyButton() const { return m_copy; }
    SettingsHoverButton* deleteButton() const { return m_delete; }
    // The context menu's actions in order (dividers included).
    QMenu* makeContextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshActions();

    TranslationHistoryEntry m_entry;
    TranslationHistoryRequests& m_requests;
    const LocalizationManager& m_localization;
    std::shared_ptr<MainQueue> m_mainQueue;
    bool m_hovering = false;
    bool m_copied = false;
    LineClampedLabel* m_source = nullptr;
    LineClampedLabel* m_translation = nullptr;
    QLabel* m_meta = nullptr;
    QLabel* m_wordSymbol = nullptr;
    QWidget* m_actions = nullptr;
    SettingsHoverButton* m_open = nullptr;
    SettingsHoverButton* m_copy = nullptr;
    SettingsHoverButton* m_delete = nullptr;
    std::vector<Cancellable> m_clears;
    // Last: ends first.
    Lifetime m_lifetime;
};

class TranslationHistorySubPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchWidth = 180;

    TranslationHistorySubPage(TranslationHistoryModel::Deps modelDeps, TranslationHistoryRequests& requests,
                              const LocalizationManager& localization, QWidget* parent = nullptr);
    ~TranslationHistorySubPage() override;

    TranslationHistoryModel& model() const { return *m_model; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLineEdit* searchField() const { return m_search; }
    SettingsHoverButton* clearButton() const { return m_clear; }
    // The placeholder's text while one shows (empty history or no matches); empty otherwise.
    QString placeholderText() const;
    QString placeholderSymbol() const { return m_placeholderSymbolName; }
    // The rows shown, in order.
    std::vector<TranslationHistoryRow*> rows() const;
    // The confirmation of Clear while it shows.
    QMessageBox* clearConfirmation() const { return m_confirmation; }

private:
    void refresh();
    void rebuildRows();
    void askToClear();

    std::unique_ptr<TranslationHistoryModel> m_model;
    TranslationHistoryRequests& m_requests;
    const LocalizationManager& m_localization;
    std::shared_ptr<MainQueue> m_mainQueue;
    QLabel* m_subtitle = nullptr;
    QLineEdit* m_search = nullptr;
    SettingsHoverButton* m_clear = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_placeholder = nullptr;
    QLabel* m_placeholderSymbol = nullptr;
    QLabel* m_placeholderText = nullptr;
    QString m_placeholderSymbolName;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::vector<TranslationHistoryRow*> m_rows;
    // The ids the rows show, to rebuild them only when the filtered list changes.
    QStringList m_shownIDs;
    QMessageBox* m_confirmation = nullptr;
};

} // namespace tulvo
