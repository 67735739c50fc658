#pragma once

// The state and operations behind the clipboard panel, without any window: the panel's views draw
// what this object publishes and call its operations; the application builds one at start-up, once
// the history is open, and keeps it for the life of the process.
//
// State. Everything the panel shows or remembers lives in one PanelState record owned here, in
// groups: the window's flags (window), the listed clips and the paging (list), the
// selection and the keyboard and pointer state around it (selection). Nothing else keeps a copy.
//
// Behaviour is split into components that share that record, each owning the writes to its group:
//   - SelectionRules: the invariants of every selection write (used by all the others);
//   - HistoryList: the observed first page, the query restart with its debounce, paging, merging and
//     replacing, the id index, per-clip updates, the history snapshot;
//   - ListNavigation: keyboard and pointer selection, ranges, the load-more row, tab cycling;
//   - this class: construction, following the settings, panel show and dismissal, memory pressure,
//     and the Qt signals.
// Features that come later join the same way, as components over the same record: they read what
// they need, own their own group of fields, and plug in through the extension points below (memory
// relief, preview warming) and the requests they make of the application.
//
// Settings. The records are the settings service's: the panel reads them as they are and writes only
// its own (PanelSettings, through editPanelSettings); it follows the records it shows and announces
// each change of them as settingsChanged().
//
// Publishing. A component announces a change of its group through PanelPublisher; this object
// turns each topic into one Qt signal, emitted at once, after the state has changed.
//
// Threads. The object and its record live on the GUI thread and are touched nowhere else. Store
// calls run on the background executor; their answers come back through the main queue, tied to
// this object's Lifetime (declared last, so it ends first and no answer arrives during
// destruction). Answers of outdated requests are recognised by a generation number and dropped.
// Every delay runs on the injected clock.

#include "core/ClipStore.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "expansion/TextExpansionSettings.h"
#include "hotkeys/HotkeySettings.h"
#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"
#include "panel/CategoryEditing.h"
#include "panel/CleanupStatistics.h"
#include "panel/ClipDocuments.h"
#include "panel/ClipEditing.h"
#include "panel/ClipFileSaving.h"
#include "panel/ClipText.h"
#include "panel/ClipTranslation.h"
#include "panel/DeleteUndo.h"
#include "panel/DragOut.h"
#include "panel/HistoryArchiveRuns.h"
#include "panel/HistoryList.h"
#include "panel/ListNavigation.h"
#include "panel/PanelCommands.h"
#include "panel/PanelFileDialogs.h"
#include "panel/PanelImages.h"
#include "panel/PanelPaste.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelRequests.h"
#include "panel/PanelSettings.h"
#include "panel/PanelState.h"
#include "panel/PanelToasts.h"
#include "panel/PinRequests.h"
#include "panel/SelectionRules.h"
#include "panel/SnippetContentEditing.h"
#include "panel/SnippetLibrary.h"
#include "panel/SnippetTransfer.h"
#include "panel/SyncSituations.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class ClipTranslationHost;
class ClipSyncing;
class ImagePreviewDerivativeCache;
class LocalizationManager;
class Localizer;
class MainQueue;
class MemoryPressure;
class PanelFileDialogs;
class SecurityScopedFileAccess;
class SettingsService;

// What the view model works with. The settings service is required; the other raw pointers may be
// null (tests leave out what they do not look at) and must outlive the view model.
struct PanelServices {
    std::shared_ptr<ClipStore> store;
    SettingsService* settings = nullptr;
    // The texts in the interface language.
    LocalizationManager* localization = nullptr;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<MemoryPressure> memoryPressure;
    // How files that clips name are opened; none: the direct channel's plain access.
    std::shared_ptr<const SecurityScopedFileAccess> fileAccess;
    // The texts of toasts and labels; none: the localization above (the keys when that is none too).
    const Localizer* texts = nullptr;
    // Sync of the listed clips; none: the panel shows no sync state and transfers nothing.
    std::shared_ptr<ClipSyncing> sync;
    // The folder that holds the private folder of dragged-out image files; empty: the default
    // (DragTempFiles::defaultRoot()).
    QString dragFolderRoot;
    // The open and save dialogs shown over the panel; none: every dialog ends as cancelled.
    std::shared_ptr<PanelFileDialogs> fileDialogs;
    // The display-size image derivatives on disk, made once by the application; none: no disk cache.
    std::shared_ptr<const ImagePreviewDerivativeCache> previewDerivatives;
    // Hides the pointer while the keyboard drives the list; none: the application's override cursor.
    PointerHiding setPointerHidden;
    // The program's commands, where the panel registers its own while the model lives; none: a
    // registry of the panel's own (a panel shown without the rest of the program).
    CommandRegistry* commands = nullptr;
    // Translation of clips in the preview and in floating cards; none: translation is not offered.
    // Must outlive the view model.
    ClipTranslationHost* translation = nullptr;
};

class ClipboardPanelViewModel : public QObject, private PanelPublisher {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString selectedCategoryID READ selectedCategoryID WRITE setSelectedCategoryID NOTIFY
                   selectedCategoryChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY pagingChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY pagingChanged)
    Q_PROPERTY(bool isPinned READ isPinned WRITE setPinned NOTIFY windowFlagsChanged)
    Q_PROPERTY(bool isDraggingOut READ isDraggingOut NOTIFY dragOutChanged)
    Q_PROPERTY(bool hasInlineTextSession READ hasInlineTextSession NOTIFY inlineEditorsChanged)

public:
    // Starts following the settings and the history at once. The requests must be complete and agree
    // with their features (PanelRequests::inconsistency()): a model over incomplete requests is a
    // fault of the program, which stops with the reason.
    ClipboardPanelViewModel(PanelServices services, PanelRequests requests, QObject* parent = nullptr);
    ~ClipboardPanelViewModel() override;

    const PanelState& state() const { return m_state; }
    // What it was built with (the preview's loaders read the store, the queues and the clock).
    const PanelServices& services() const { return m_services; }
    // What the panel asks of the application, and which features the build has.
    const PanelRequests& requests() const { return m_requests; }
    bool hasFeature(Feature feature) const { return m_requests.features.has(feature); }
    HistoryList& list() { return m_list; }
    ListNavigation& navigation() { return m_navigation; }
    SelectionRules& selectionRules() { return m_selectionRules; }
    // The panel's commands, which its menus, bars and keys offer and run.
    PanelCommands& commands() { return *m_commands; }

    // The settings in effect (read-only: the settings service's record).
    const PanelSettings& settings() const;
    // Applies `edit` to the panel's settings (display, placement, sizes, categories).
    void editPanelSettings(std::function<void(PanelSettings&)> edit);
    // The look in effect (light or dark, the accent colour) and the interface language; a change of
    // either is announced as settingsChanged() too.
    const LookSettings& look() const;
    const LanguageSettings& language() const;
    // Applies `edit` to the look.
    void editLook(std::function<void(LookSettings&)> edit);
    // The text expansion settings and the shortcuts in effect (the settings service's records).
    const TextExpansionSettings& expansionSettings() const;
    const HotkeySettings& hotkeySettings() const;
    // A change of the panel's settings, of the look, of the language, of the text expansion settings or
    // of the shortcuts is announced as settingsChanged().

    const QString& query() const { return m_state.list.query; }
    void setQuery(const QString& query) { m_list.setQuery(query); }
    const QString& selectedCategoryID() const { return m_state.list.selectedCategoryID; }
    void setSelectedCategoryID(const QString& id) { m_list.setSelectedCategoryID(id); }
    bool canLoadMore() const { return m_state.list.canLoadMore; }
    bool isLoadingMore() const { return m_state.list.isLoadingMore; }
    const std::vector<ClipItem>& items() const { return m_state.list.items; }
    // Whether the store has answered the list once (see HistoryList::whenLoaded).
    bool isListLoaded() const { return m_state.list.loaded; }
    const PanelSelection& selection() const { return m_state.selection.selection; }
    // The selected clip (the first listed one when the selected id is not listed).
    std::optional<ClipItem> selected() const;

    bool isPinned() const { return m_state.window.isPinned; }
    void setPinned(bool pinned);
    // The gear and Ctrl+,: the settings window on its general page (a build with one).
    void openSettings();
    // Manage… of the category menus: the settings window on the clipboard section's categories (a
    // build with that page).
    void manageCategories();
    // Opens the preview window on the selected clip, or closes it (a build with one).
    void toggleQuickLook();
    bool savePanelOpen() const { return m_state.window.savePanelOpen; }
    void setSavePanelOpen(bool open);
    // The pointer is over the list (written by the list view).
    void setMouseInListPane(bool inside) { m_state.selection.isMouseInListPane = inside; }
    void setPointerOverSelectionBar(bool over);

    // Written by the application each time the panel has been hidden.
    void setHistorySnapshotAtLastPanelClose(std::optional<HistorySnapshot> snapshot);
    // Before the panel shows: when the history changed while it was hidden, the panel starts over at
    // the newest clips in the "all" category. `done` runs on the main thread when that is settled.
    void prepareForPanelShow(std::function<void()> done = {});
    // The panel was dismissed: unless the settings say otherwise, search and category start afresh.
    void resetSearchStateForPanelDismissal();

    // Extension points for the panel's other components.
    // Runs on every memory pressure warning: drop what can be loaded again.
    void addMemoryPressureRelief(std::function<void()> relief);
    // Started (not awaited) each time the panel prepares to show.
    void setPreviewWarmer(std::function<void()> warmer);

    // Paste, delete with undo, toasts, copy, pin, annotate and save.
    PanelToasts& toasts() { return m_toasts; }
    DeleteUndo& deletion() { return m_deleteUndo; }
    PanelPaste& paste() { return m_paste; }
    PinRequests& pins() { return m_pins; }
    const std::optional<QString>& toast() const { return m_state.feedback.toast; }
    void showToast(const QString& text) { m_toasts.showToast(text); }
    bool canUndoDelete() const { return !m_state.feedback.pendingDelete.empty(); }
    void pasteSelected(bool plainText) { m_paste.pasteSelected(plainText); }
    void pasteShortcut(int n) { m_paste.pasteShortcut(n); }
    void startPasteQueue() { m_paste.startPasteQueue(); }
    void requestPaste(const ClipItem& clip, bool plainText) { m_paste.requestPaste(clip, plainText); }
    void promoteAfterPaste(ClipID id) { m_paste.promoteAfterPaste(id); }
    void copyFromPointer(const ClipItem& clip) { m_paste.copyFromPointer(clip); }
    void deleteSelected() { m_deleteUndo.deleteSelected(); }
    void undoDelete() { m_deleteUndo.undoDelete(); }
    void commitPendingDelete() { m_deleteUndo.commitPendingDelete(); }
    void hardDeleteClips(std::vector<ClipID> ids, std::function<void()> done = {})
    {
        m_deleteUndo.hardDeleteClips(std::move(ids), std::move(done));
    }
    void requestPinFromClipboard() { m_pins.requestPinFromClipboard(); }
    void requestPinImage() { m_pins.requestPinImage(); }
    void pinClip(const ClipItem& clip) { m_pins.pinClip(clip); }
    void canPinToDesktop(const ClipItem& clip, std::function<void(bool)> answer)
    {
        m_pins.canPinToDesktop(clip, std::move(answer));
    }
    void requestAnnotateImage() { m_pins.requestAnnotateImage(); }
    void saveSelectedToFile() { m_pins.saveSelectedToFile(); }
    // Images, text and documents of clips, and the preview's content editor.
    PanelImages& images() { return m_images; }
    // Writes the missing display derivatives of the newest `limit` image clips in the background:
    // 8 when the panel prepares to show (the default preview warmer), 2 after each captured clip.
    void warmPreviewDerivatives(int limit) { m_images.warmPreviewDerivatives(limit); }
    ClipTextReader& textReader() { return m_textReader; }
    ClipDocuments& documents() { return m_documents; }
    bool isEditingPreviewContent() const { return m_state.content.isEditingPreviewContent; }
    void setEditingPreviewContent(bool editing) { m_documents.setEditingPreviewContent(editing); }
    int contentEditRequestToken() const { return m_state.content.contentEditRequestToken; }
    void requestContentEdit() { m_documents.requestContentEdit(); }
    int previewReloadToken() const { return m_state.content.previewReloadToken; }
    void requestPreviewReload() { m_documents.requestPreviewReload(); }
    // The panel was dismissed: the large images go, thumbnails stay.
    void releaseLargeImages() { m_images.releaseLargeImages(); }
    // Drag-out, categories and layout, in-place editing, sync state: the components, and the
    // operations the views and the application call most.
    DragOut& dragOut() { return m_dragOut; }
    CategoryEditing& categoryEditing() { return m_categoryEditing; }
    ClipEditing& clipEditing() { return m_clipEditing; }
    SyncSituations& syncSituations() { return m_syncSituations; }
    void prepareDragPayload(const ClipItem& clip) { m_dragOut.prepareDragPayload(clip); }
    void dragOutMoved(bool insidePanel) { m_dragOut.dragOutMoved(insidePanel); }
    void endDragOut(bool dropped) { m_dragOut.endDragOut(dropped); }
    bool isDraggingOut() const { return m_state.drag.isDraggingOut; }
    void selectCategory(const QString& id) { m_categoryEditing.selectCategory(id); }
    void setBarHeight(double height) { m_categoryEditing.setBarHeight(height); }
    void setListWidth(double width) { m_categoryEditing.setListWidth(width); }
    void togglePreviewVisible() { m_categoryEditing.togglePreviewVisible(); }
    void moveItems(const std::vector<ClipID>& ids, const std::optional<QString>& categoryID)
    {
        m_categoryEditing.moveItems(ids, categoryID);
    }
    void commitRename(ClipID id, const QString& title) { m_clipEditing.commitRename(id, title); }
    void toggleSnippetSelected() { m_clipEditing.toggleSnippetSelected(); }
    void setSyncStatusEnabled(bool enabled) { m_syncSituations.setSyncStatusEnabled(enabled); }
    bool refreshSyncSituations() { return m_syncSituations.refreshSyncSituations(); }
    // Switching between window and bars, and the bar to go back to.
    void setDisplayMode(PanelDisplayMode mode) { m_categoryEditing.setDisplayMode(mode); }
    PanelDisplayMode lastBarDisplayMode() const { return m_categoryEditing.lastBarDisplayMode(); }
    // The history archive's dialogs and runs, and the cleanup statistics of the settings.
    HistoryArchiveRuns& archiveRuns() { return m_archiveRuns; }
    CleanupStatistics& cleanup() { return m_cleanup; }
    // Saving clips to files and the panel's open and save dialogs; the snippet editor's saves.
    ClipFileSaving& fileSaving() { return m_fileSaving; }
    SnippetContentEditing& snippetEditing() { return m_snippetEditing; }
    void beginSaveDialog(const FileDialogRequest& request, ClipFileSaving::Answer done)
    {
        m_fileSaving.beginSaveDialog(request, std::move(done));
    }
    void beginOpenDialog(const FileDialogRequest& request, ClipFileSaving::Answer done)
    {
        m_fileSaving.beginOpenDialog(request, std::move(done));
    }
    void saveSnippetEdits(ClipID id, const std::optional<QString>& title,
                          const std::optional<QString>& content)
    {
        m_snippetEditing.saveSnippetEdits(id, title, content);
    }
    void saveSnippetEditsAndTextExpansion(ClipID id, const std::optional<QString>& title,
                                          const std::optional<QString>& content,
                                          const std::optional<QString>& abbreviation)
    {
        m_snippetEditing.saveSnippetEditsAndTextExpansion(id, title, content, abbreviation);
    }
    void replaceSnippetFromClipboard(ClipID id, const std::optional<QString>& title)
    {
        m_snippetEditing.replaceSnippetFromClipboard(id, title);
    }
    // The snippet pages: folders, managed snippets, the snippet export file.
    SnippetLibrary& snippets() { return m_snippets; }
    SnippetTransfer& snippetTransfer() { return m_snippetTransfer; }
    const std::vector<SnippetFolder>& snippetFolders() const { return m_state.snippets.folders; }
    const std::vector<ClipItem>& managedSnippets() const { return m_state.list.managedSnippets; }
    void deleteSnippets(const std::vector<ClipID>& ids) { m_snippets.deleteSnippets(ids); }
    void reloadManagedSnippets() { m_snippets.reloadManagedSnippets(); }
    void exportSnippets() { m_snippetTransfer.exportSnippets(); }
    void importSnippets(SnippetTransfer::ImportProgress onProgress = {}, std::function<void()> onEnded = {})
    {
        m_snippetTransfer.importSnippets(std::move(onProgress), std::move(onEnded));
    }
    void stopSnippetImport() { m_snippetTransfer.stopImport(); }
    void requestAbbreviationEdit(const ClipItem& clip) { m_clipEditing.requestAbbreviationEdit(clip); }
    void commitAbbreviationEdit(ClipID id, const QString& text, bool viaReturn)
    {
        m_clipEditing.commitAbbreviationEdit(id, text, viaReturn);
    }
    // An inline editor is open: a title, an abbreviation or a category.
    bool hasInlineTextSession() const;
    // The texts the panel shows; none: the keys themselves.
    const Localizer* texts() const;
    // Features only some builds offer, as this panel was built with them.
    bool pasteQueueEnabled() const { return hasFeature(Feature::pasteQueue); }
    // The main thread's queue, for the panel's views that schedule work of their own.
    const std::shared_ptr<MainQueue>& mainQueue() const { return m_services.mainQueue; }
    bool textExpansionEnabled() const { return hasFeature(Feature::textExpansion); }
    // The panel hid: the inline editors close without committing.
    void closeInlineEditors();

    // The translation of the selected clip (announced as clipTranslationChanged()).
    ClipTranslations& clipTranslations() { return m_clipTranslations; }
    const ClipTranslations& clipTranslations() const { return m_clipTranslations; }
    void translateSelected() { m_clipTranslations.translateSelected(); }

Q_SIGNALS:
    void settingsChanged();
    void windowFlagsChanged();
    void itemsChanged();
    void pagingChanged();
    void queryChanged();
    void selectedCategoryChanged();
    void managedSnippetsChanged();
    // selectedID, multi-selection or load-more row.
    void selectionChanged();
    // The list should scroll the selection into view (at selectionScrollAnchor).
    void revealRequested();
    void listScrollRequested();
    void searchFocusRequested();
    void pointerOverSelectionBarChanged();
    void toastChanged();
    // Whether a deletion can be undone changed.
    void pendingDeleteChanged();
    void contentEditingChanged();
    void contentEditRequested();
    void previewReloadRequested();
    void dragOutChanged();
    void dragPayloadChanged();
    void categoryPromptChanged();
    void inlineEditorsChanged();
    void syncStateChanged();
    void snippetFoldersChanged();
    // The clip translation's state, engine selection, streamed text or dictionary entry.
    void clipTranslationChanged();

private:
    // The panel's dialogs for its components, through the one routine that keeps the panel up.
    ShowFileDialog showFileDialog();
    void rememberBarDisplayMode();
    void publish(PanelTopic topic) override;
    void followSettings();
    void relieveMemoryPressure();
    void startOverAtNewestClips(std::function<void()> done);

    PanelState m_state;
    PanelServices m_services;
    PanelRequests m_requests;
    std::vector<std::function<void()>> m_memoryReliefs;
    std::function<void()> m_previewWarmer;
    SelectionRules m_selectionRules;
    HistoryList m_list;
    ListNavigation m_navigation;
    PanelToasts m_toasts;
    PanelPaste m_paste;
    PinRequests m_pins;
    PanelImages m_images;
    ClipTextReader m_textReader;
    ClipDocuments m_documents;
    DragOut m_dragOut;
    CategoryEditing m_categoryEditing;
    ClipEditing m_clipEditing;
    SyncSituations m_syncSituations;
    CleanupStatistics m_cleanup;
    HistoryArchiveRuns m_archiveRuns;
    ClipFileSaving m_fileSaving;
    SnippetContentEditing m_snippetEditing;
    SnippetLibrary m_snippets;
    SnippetTransfer m_snippetTransfer;
    ClipTranslations m_clipTranslations;
    // After the others: its end commits a pending deletion.
    DeleteUndo m_deleteUndo;
    Subscription m_memoryPressureSubscription;
    std::vector<Subscription> m_settingsSubscriptions;
    std::unique_ptr<CommandRegistry> m_ownCommands;
    // After the components its commands run: it ends before them.
    std::unique_ptr<PanelCommands> m_commands;
    // Last: it ends first, so no deferred work reaches a half-destroyed object.
    Lifetime m_lifetime;
};

} // namespace tulvo
