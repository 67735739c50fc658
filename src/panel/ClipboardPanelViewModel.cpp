#include "panel/ClipboardPanelViewModel.h"

#include "core/Clock.h"
#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "localization/Localization.h"
#include "platform/MemoryPressure.h"
#include "settings/SettingsService.h"
#include "translation/TranslationSettings.h"

#include <QCursor>
#include <QGuiApplication>

#include <utility>

namespace tulvo {

namespace {

void hidePointerWithOverrideCursor(bool hidden)
{
    if (!qGuiApp) return;
    if (hidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

PanelServices withDefaultPointerHiding(PanelServices services)
{
    if (!services.setPointerHidden) services.setPointerHidden = &hidePointerWithOverrideCursor;
    return services;
}

PanelRequests checked(PanelRequests requests)
{
    if (const QString problem = requests.inconsistency(); !problem.isEmpty())
        qFatal("the panel's requests are miswired: %s", qPrintable(problem));
    return requests;
}

} // namespace

ClipboardPanelViewModel::ClipboardPanelViewModel(PanelServices services, PanelRequests requests,
                                                 QObject* parent)
    : QObject(parent), m_services(withDefaultPointerHiding(std::move(services))),
      m_requests(checked(std::move(requests))), m_selectionRules(m_state, *this),
      m_list(m_state, *this, m_selectionRules,
             {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor,
              &m_services.settings->current<PanelSettings>()},
             m_lifetime),
      m_navigation(m_state, *this, m_selectionRules, m_list, m_services.clock, m_services.setPointerHidden),
      m_toasts(m_state, *this, m_services.mainQueue, m_services.localization, m_lifetime),
      m_paste(m_state, m_selectionRules, m_list, m_navigation, m_toasts, m_requests,
              m_services.setPointerHidden, m_services.sync,
              {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor}, m_lifetime),
      m_pins(m_state, m_selectionRules, m_toasts, m_requests, m_fileSaving,
             {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor},
             m_services.fileAccess, m_lifetime),
      m_images({m_services.store, m_services.fileAccess, m_services.mainQueue, m_services.executor,
                m_services.previewDerivatives},
               m_lifetime),
      m_textReader({m_services.store, m_services.mainQueue, m_services.executor}, m_lifetime),
      m_documents(m_state, *this,
                  {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor,
                   m_services.localization, [this](const QString& text) { m_toasts.showToast(text); }},
                  m_lifetime),
      m_dragOut(m_state, *this, m_navigation,
                {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor,
                 std::make_shared<const DragTempFiles>(m_services.dragFolderRoot.isEmpty()
                                                           ? DragTempFiles::defaultRoot()
                                                           : m_services.dragFolderRoot)},
                *m_requests.window, m_lifetime),
      m_categoryEditing(
          m_state, *this, m_list, m_requests,
          {m_services.store, m_services.mainQueue, m_services.executor, texts(),
           [this](std::function<void(PanelSettings&)> edit) { editPanelSettings(std::move(edit)); },
           [this](const QString& text) { m_toasts.showToast(text); }},
          m_lifetime),
      m_clipEditing(m_state, *this, m_selectionRules, m_list, m_requests,
                    {m_services.store, m_services.mainQueue, m_services.executor, texts(),
                     m_requests.features.has(Feature::textExpansion),
                     &m_services.settings->current<TextExpansionSettings>(),
                     [this](const QString& text) { m_toasts.showToast(text); }},
                    m_lifetime),
      m_syncSituations(m_state, *this,
                       {m_services.sync, m_services.mainQueue, texts(),
                        [this](const QString& text) { m_toasts.showToast(text); }},
                       m_lifetime),
      m_cleanup([this] { return settings().categories; }, m_list,
                {m_services.store, m_services.mainQueue, m_services.executor, texts(),
                 [this](const QString& text) { m_toasts.showToast(text); }},
                m_lifetime),
      m_archiveRuns(m_requests,
                    {m_services.store, m_services.mainQueue, m_services.executor, texts(),
                     [this](const QString& text) { m_toasts.showToast(text); }, showFileDialog()}),
      m_fileSaving(m_state, *this, m_toasts, m_services.fileDialogs, m_lifetime),
      m_snippetEditing(m_toasts, m_list, m_requests,
                       {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor},
                       m_lifetime),
      m_snippets(m_state, *this, m_list, m_requests,
                 {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor, texts(),
                  [this](const QString& text) { m_toasts.showToast(text); },
                  [this](std::vector<ClipID> ids, std::vector<ClipItem> clips) {
                      m_deleteUndo.deleteClips(std::move(ids), std::move(clips));
                  }},
                 m_lifetime),
      m_snippetTransfer(m_state, m_list, m_requests,
                        {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor,
                         texts(), [this](const QString& text) { m_toasts.showToast(text); },
                         showFileDialog()},
                        m_lifetime),
      m_clipTranslations({m_services.translation, m_services.store, m_services.mainQueue, m_services.executor,
                          texts(), [this]() -> const PanelSettings& { return settings(); },
                          [this]() -> const TranslationSettings& {
                              return m_services.settings->current<TranslationSettings>();
                          },
                          [this] { return selected(); },
                          [this](std::int64_t id, std::function<void(std::optional<QImage>)> done) {
                              m_images.fullResolutionImage(id, std::move(done));
                          },
                          [this](const QString& text) { m_toasts.showToast(text); },
                          [this] { Q_EMIT clipTranslationChanged(); }},
                         m_lifetime),
      m_deleteUndo(m_state, *this, m_selectionRules, m_list, m_toasts,
                   {m_services.store, m_services.clock, m_services.mainQueue, m_services.executor},
                   m_lifetime)
{
    // Decoded full-size and display images are what memory pressure gives back first.
    addMemoryPressureRelief([this] { m_images.releaseLargeImages(); });
    rememberBarDisplayMode();
    followSettings();
    if (!m_services.commands) {
        m_ownCommands = std::make_unique<CommandRegistry>();
        m_services.commands = m_ownCommands.get();
    }
    m_commands = std::make_unique<PanelCommands>(*this, *m_services.commands);
    m_list.restartObservation();
    if (m_services.previewDerivatives) {
        // Derivatives older than a month go once per start; the newest image clips are warmed each
        // time the panel prepares to show (unless the application installs another warmer).
        if (m_services.clock) m_images.pruneStaleDerivatives(m_services.clock->now());
        m_previewWarmer = [this] { m_images.warmPreviewDerivatives(8); };
    }
    if (m_services.memoryPressure) {
        m_memoryPressureSubscription =
            m_services.memoryPressure->observe(m_lifetime.bind([this] { relieveMemoryPressure(); }));
    }
}

ShowFileDialog ClipboardPanelViewModel::showFileDialog()
{
    return [this](bool save, const FileDialogRequest& request,
                  std::function<void(std::optional<QString>)> done) {
        if (save)
            m_fileSaving.beginSaveDialog(request, std::move(done));
        else
            m_fileSaving.beginOpenDialog(request, std::move(done));
    };
}

ClipboardPanelViewModel::~ClipboardPanelViewModel()
{
    m_lifetime.end();
}

void ClipboardPanelViewModel::publish(PanelTopic topic)
{
    switch (topic) {
    case PanelTopic::settings: Q_EMIT settingsChanged(); break;
    case PanelTopic::windowFlags: Q_EMIT windowFlagsChanged(); break;
    case PanelTopic::items: Q_EMIT itemsChanged(); break;
    case PanelTopic::paging: Q_EMIT pagingChanged(); break;
    case PanelTopic::query: Q_EMIT queryChanged(); break;
    case PanelTopic::category: Q_EMIT selectedCategoryChanged(); break;
    case PanelTopic::managedSnippets: Q_EMIT managedSnippetsChanged(); break;
    case PanelTopic::selection: Q_EMIT selectionChanged(); break;
    case PanelTopic::reveal: Q_EMIT revealRequested(); break;
    case PanelTopic::scrollIntent: Q_EMIT listScrollRequested(); break;
    case PanelTopic::searchFocus: Q_EMIT searchFocusRequested(); break;
    case PanelTopic::pointer: Q_EMIT pointerOverSelectionBarChanged(); break;
    case PanelTopic::toast: Q_EMIT toastChanged(); break;
    case PanelTopic::pendingDelete: Q_EMIT pendingDeleteChanged(); break;
    case PanelTopic::contentEditing: Q_EMIT contentEditingChanged(); break;
    case PanelTopic::contentEditRequest: Q_EMIT contentEditRequested(); break;
    case PanelTopic::previewReload: Q_EMIT previewReloadRequested(); break;
    case PanelTopic::dragOut: Q_EMIT dragOutChanged(); break;
    case PanelTopic::dragPayload: Q_EMIT dragPayloadChanged(); break;
    case PanelTopic::categoryPrompt: Q_EMIT categoryPromptChanged(); break;
    case PanelTopic::inlineEditors: Q_EMIT inlineEditorsChanged(); break;
    case PanelTopic::snippetFolders: Q_EMIT snippetFoldersChanged(); break;
    case PanelTopic::syncState: Q_EMIT syncStateChanged(); break;
    }
}

void ClipboardPanelViewModel::followSettings()
{
    m_settingsSubscriptions.push_back(m_services.settings->subscribe<PanelSettings>(
        [this](const PanelSettings& previous, const PanelSettings& current) {
            rememberBarDisplayMode();
            m_categoryEditing.notifyManualCategoryChanges(previous.categories, current.categories);
            publish(PanelTopic::settings);
        }));
    m_settingsSubscriptions.push_back(m_services.settings->subscribe<TextExpansionSettings>(
        [this](const TextExpansionSettings&, const TextExpansionSettings&) {
            publish(PanelTopic::settings);
        }));
    m_settingsSubscriptions.push_back(m_services.settings->subscribe<HotkeySettings>(
        [this](const HotkeySettings&, const HotkeySettings&) { publish(PanelTopic::settings); }));
    m_settingsSubscriptions.push_back(m_services.settings->subscribe<LookSettings>(
        [this](const LookSettings&, const LookSettings&) { publish(PanelTopic::settings); }));
    m_settingsSubscriptions.push_back(m_services.settings->subscribe<LanguageSettings>(
        [this](const LanguageSettings&, const LanguageSettings&) {
            m_clipTranslations.languageChanged();
            publish(PanelTopic::settings);
        }));
}

const PanelSettings& ClipboardPanelViewModel::settings() const
{
    return m_services.settings->current<PanelSettings>();
}

const TextExpansionSettings& ClipboardPanelViewModel::expansionSettings() const
{
    return m_services.settings->current<TextExpansionSettings>();
}

const HotkeySettings& ClipboardPanelViewModel::hotkeySettings() const
{
    return m_services.settings->current<HotkeySettings>();
}

void ClipboardPanelViewModel::editPanelSettings(std::function<void(PanelSettings&)> edit)
{
    m_services.settings->update<PanelSettings>(std::move(edit));
}

const LookSettings& ClipboardPanelViewModel::look() const
{
    return m_services.settings->current<LookSettings>();
}

const LanguageSettings& ClipboardPanelViewModel::language() const
{
    return m_services.settings->current<LanguageSettings>();
}

void ClipboardPanelViewModel::editLook(std::function<void(LookSettings&)> edit)
{
    m_services.settings->update<LookSettings>(std::move(edit));
}

void ClipboardPanelViewModel::rememberBarDisplayMode()
{
    // The bar used last is the one the display-mode toggle goes back to.
    if (isBar(settings().panelDisplayMode))
        m_state.categories.lastBarDisplayMode = settings().panelDisplayMode;
}

std::optional<ClipItem> ClipboardPanelViewModel::selected() const
{
    if (const ClipItem* clip = m_selectionRules.selected()) return *clip;
    return std::nullopt;
}

void ClipboardPanelViewModel::setPinned(bool pinned)
{
    if (m_state.window.isPinned == pinned) return;
    m_state.window.isPinned = pinned;
    publish(PanelTopic::windowFlags);
}

void ClipboardPanelViewModel::openSettings()
{
    if (m_requests.settings) m_requests.settings->openSettings(SettingsTarget{});
}

void ClipboardPanelViewModel::manageCategories()
{
    if (!m_requests.settings || !hasFeature(Feature::clipboardSettings)) return;
    SettingsTarget categories;
    categories.section = SettingsSection::clipboard;
    categories.clipboardSubTab = ClipboardSubTab::categories;
    m_requests.settings->openSettings(categories);
}

void ClipboardPanelViewModel::toggleQuickLook()
{
    if (!m_requests.quickLook) return;
    const std::optional<ClipItem> clip = selected();
    if (!clip) return;
    m_requests.quickLook->toggleQuickLook(
        m_lifetime.bind([this, clip = *clip](QuickLookController::PayloadCompletion done) {
            m_documents.quickLookPayload(clip, std::move(done));
        }));
}

void ClipboardPanelViewModel::setSavePanelOpen(bool open)
{
    if (m_state.window.savePanelOpen == open) return;
    m_state.window.savePanelOpen = open;
    publish(PanelTopic::windowFlags);
}

void ClipboardPanelViewModel::setPointerOverSelectionBar(bool over)
{
    if (m_state.selection.pointerOverSelectionBar == over) return;
    m_state.selection.pointerOverSelectionBar = over;
    publish(PanelTopic::pointer);
}

void ClipboardPanelViewModel::setHistorySnapshotAtLastPanelClose(std::optional<HistorySnapshot> snapshot)
{
    m_state.window.historySnapshotAtLastPanelClose = snapshot;
}

void ClipboardPanelViewModel::prepareForPanelShow(std::function<void()> done)
{
    if (m_previewWarmer) m_previewWarmer();
    m_list.fetchGlobalHistorySnapshot([this, done = std::move(done)](HistorySnapshot current) mutable {
        const auto& recorded = m_state.window.historySnapshotAtLastPanelClose;
        if (!recorded || *recorded == current) {
            // Nothing changed while the panel was hidden: list, category and selection stay.
            if (done) done();
            return;
        }
        startOverAtNewestClips(std::move(done));
    });
}

void ClipboardPanelViewModel::startOverAtNewestClips(std::function<void()> done)
{
    m_list.setSelectedCategoryID(FilterCategory::BuiltinID::all.toString());
    const int generation = m_state.list.listGeneration;
    m_list.fetchNewestPage([this, generation, done = std::move(done)](std::optional<ClipPage> page) {
        // A list rebuilt since the request (a new query or category) is newer than this page.
        if (page && generation == m_state.list.listGeneration) m_list.replaceList(std::move(page->items));
        m_state.list.resetListOnNextItemsUpdate = false;
        m_selectionRules.jumpToTop();
        if (done) done();
    });
}

void ClipboardPanelViewModel::resetSearchStateForPanelDismissal()
{
    if (!settings().resetSearchOnPanelHide) return;
    if (!m_state.list.query.isEmpty()) m_list.setQuery(QString());
    if (m_state.list.selectedCategoryID != FilterCategory::BuiltinID::all)
        m_list.setSelectedCategoryID(FilterCategory::BuiltinID::all.toString());
}

void ClipboardPanelViewModel::addMemoryPressureRelief(std::function<void()> relief)
{
    m_memoryReliefs.push_back(std::move(relief));
}

void ClipboardPanelViewModel::setPreviewWarmer(std::function<void()> warmer)
{
    m_previewWarmer = std::move(warmer);
}

void ClipboardPanelViewModel::relieveMemoryPressure()
{
    for (const auto& relief : m_memoryReliefs)
        if (relief) relief();
}

const Localizer* ClipboardPanelViewModel::texts() const
{
    if (m_services.texts) return m_services.texts;
    return m_services.localization;
}

bool ClipboardPanelViewModel::hasInlineTextSession() const
{
    return m_state.editing.renamingItemID || m_state.editing.abbreviationEditingItemID ||
           m_state.categories.categoryCreatePrompt || m_state.content.isEditingPreviewContent;
}

void ClipboardPanelViewModel::closeInlineEditors()
{
    m_clipEditing.dismissInlineEditors();
    m_categoryEditing.dismissCategoryPrompt();
}

} // namespace tulvo
