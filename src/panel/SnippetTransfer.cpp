#include "panel/SnippetTransfer.h"

#include "core/BackgroundExecutor.h"
#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "core/SnippetFolder.h"
#include "core/TextRules.h"
#include "panel/ClipFileSaving.h"
#include "panel/ClipText.h"
#include "panel/HistoryList.h"
#include "panel/PanelFileDialogs.h"
#include "panel/PanelStoreCall.h"
#include "panel/SnippetFileImport.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tulvo {

namespace {

const QString kFileCouldNotSave = QStringLiteral("toast.couldNotSave");
const QString kTransferSaved = QStringLiteral("toast.saved");
const QString kTransferImportFailed = QStringLiteral("toast.importFailed");
const QString kTransferImportTooLarge = QStringLiteral("toast.importTooLarge");
const QString kTransferImportTooMany = QStringLiteral("toast.importTooManySnippets");
const QString kTransferImportTooDeep = QStringLiteral("toast.importTooDeep");
const QString kTransferImportedSnippets = QStringLiteral("toast.importedSnippets");

QStringList jsonFilters()
{
    return {QStringLiteral("JSON (*.json)")};
}

} // namespace

SnippetTransfer::SnippetTransfer(PanelState& state, HistoryList& list, const PanelRequests& requests,
                                 SnippetTransferServices services, const Lifetime& lifetime)
    : m_state(state), m_list(list), m_requests(requests), m_services(std::move(services)),
      m_lifetime(lifetime), m_work(*m_services.executor, "tulvo.snippets.transfer")
{
}

void SnippetTransfer::toastKey(const QString& key) const
{
    if (m_services.showToast) m_services.showToast(panelText(m_services.texts, key));
}

void SnippetTransfer::exportSnippets()
{
    // A deletion that can still be undone is not in the store's past yet, but gone for the user.
    std::unordered_set<ClipID> deleted(m_state.feedback.pendingDelete.begin(),
                                       m_state.feedback.pendingDelete.end());
    runStoreCall<std::optional<QByteArray>>(
        [this](std::function<void()> work) { m_work.async(std::move(work)); }, m_services.store,
        m_services.mainQueue, m_lifetime,
        [deleted = std::move(deleted)](ClipStore& store) -> std::optional<QByteArray> {
            // Read from the store: every snippet goes, not only those the list has loaded.
            auto snippets = HistoryList::allSnippets(store);
            if (!snippets) return std::nullopt;
            std::erase_if(*snippets,
                          [&deleted](const ClipItem& snippet) { return deleted.contains(snippet.id); });
            // Without the folders the entries go without folder names.
            std::unordered_map<QString, QString> folderNames;
            for (const SnippetFolder& folder : store.snippetFolders().value_or(std::vector<SnippetFolder>{}))
                folderNames.try_emplace(folder.id, folder.name);
            SnippetExportFile file;
            file.version = SnippetExportFile::kCurrentVersion;
            for (const ClipItem& snippet : *snippets) {
                QString text = ClipText::wholePlainText(store, snippet.id).value_or(QString());
                // A snippet without a text form has nothing to export.
                if (text.isEmpty()) continue;
                SnippetExportEntry entry;
                entry.title = snippet.customTitle;
                entry.abbreviation = snippet.snippetAbbreviation;
                entry.expansionEnabled = snippet.snippetExpansionEnabled;
                if (snippet.snippetFolderID)
                    if (const auto name = folderNames.find(*snippet.snippetFolderID);
                        name != folderNames.end())
                        entry.folder = name->second;
                entry.text = std::move(text);
                file.snippets.push_back(std::move(entry));
            }
            return file.encoded();
        },
        [this](std::optional<QByteArray> bytes) {
            if (!bytes) {
                toastKey(kFileCouldNotSave);
                return;
            }
            presentSnippetExportPanel(*bytes);
        });
}

void SnippetTransfer::presentSnippetExportPanel(const QByteArray& bytes)
{
    if (!m_services.showDialog) return;
    FileDialogRequest request;
    request.suggestedName = SnippetExportFile::defaultFileName();
    request.nameFilters = jsonFilters();
    m_services.showDialog(true, request, m_lifetime.bind([this, bytes](std::optional<QString> path) {
        if (!path) return;
        runStoreCall<bool>([this](std::function<void()> work) { m_work.async(std::move(work)); },
                           m_services.store, m_services.mainQueue, m_lifetime,
                           [bytes, path = *path](ClipStore&) {
                               // A failed write leaves whatever was there before.
                               return ClipFileSaving::writeData(bytes, path).has_value();
                           },
                           [this](bool written) { toastKey(written ? kTransferSaved : kFileCouldNotSave); });
    }));
}

void SnippetTransfer::importSnippets(ImportProgress onProgress, std::function<void()> onEnded)
{
    if (!m_services.showDialog) {
        if (onEnded) onEnded();
        return;
    }
    FileDialogRequest request;
    request.nameFilters = jsonFilters();
    m_services.showDialog(
        false, request,
        m_lifetime.bind([this, onProgress = std::move(onProgress),
                         onEnded = std::move(onEnded)](std::optional<QString> path) mutable {
            if (!path) {
                if (onEnded) onEnded();
                return;
            }
            runFileImport(*path, std::move(onProgress), std::move(onEnded));
        }));
}

void SnippetTransfer::stopImport()
{
    m_importStop.request_stop();
}

void SnippetTransfer::runFileImport(const QString& path, ImportProgress onProgress,
                                    std::function<void()> onEnded)
{
    const TimePoint now = m_services.clock ? m_services.clock->now() : 0;
    m_importStop = std::stop_source();
    if (onProgress) onProgress(0, 0);
    SnippetFileImport::Run run;
    run.stop = m_importStop.get_token();
    if (onProgress)
        // Bound here, on the main thread; called from the import's.
        run.progress = [report = m_lifetime.bind(std::move(onProgress)),
                        mainQueue = m_services.mainQueue](std::int64_t done, std::int64_t total) {
            mainQueue->async([report, done, total]() mutable { report(done, total); });
        };
    const auto ended = [onEnded = std::move(onEnded)] {
        if (onEnded) onEnded();
    };
    using Imported = std::expected<std::int64_t, SnippetFileImport::Failure>;
    runStoreCall<Imported>([this](std::function<void()> work) { m_work.async(std::move(work)); },
                           m_services.store, m_services.mainQueue, m_lifetime,
                           [path, now, run = std::move(run)](ClipStore& store) {
                               return SnippetFileImport::importFile(path, store, now, run);
                           },
                           [this, ended](Imported imported) {
                               if (imported) {
                                   finishImport(*imported, ended);
                                   return;
                               }
                               switch (imported.error()) {
                               case SnippetFileImport::Failure::tooLarge:
                                   toastKey(kTransferImportTooLarge);
                                   break;
                               case SnippetFileImport::Failure::tooManyEntries:
                                   toastKey(kTransferImportTooMany);
                                   break;
                               case SnippetFileImport::Failure::tooDeep:
                                   toastKey(kTransferImportTooDeep);
                                   break;
                               case SnippetFileImport::Failure::unreadable:
                               case SnippetFileImport::Failure::invalid:
                                   toastKey(kTransferImportFailed);
                                   break;
                               }
                               ended();
                           });
}

void SnippetTransfer::importSnippetEntries(std::vector<SnippetExportEntry> entries,
                                           std::function<void()> completion)
{
    const TimePoint now = m_services.clock ? m_services.clock->now() : 0;
    runStoreCall<std::int64_t>([this](std::function<void()> work) { m_work.async(std::move(work)); },
                               m_services.store, m_services.mainQueue, m_lifetime,
                               [entries = std::move(entries), now](ClipStore& store) mutable {
                                   return SnippetFileImport::importEntries(std::move(entries), store, now);
                               },
                               [this, completion = std::move(completion)](std::int64_t imported) {
                                   finishImport(imported, completion);
                               });
}

void SnippetTransfer::finishImport(std::int64_t imported, std::function<void()> completion)
{
    m_list.reloadManagedSnippets(m_lifetime.bind([this, imported, completion = std::move(completion)] {
        m_requests.textExpansion->rulesChanged();
        if (m_services.showToast)
            m_services.showToast(panelText(m_services.texts, kTransferImportedSnippets, imported));
        if (completion) completion();
    }));
}

} // namespace tulvo
