#include "panel/SnippetLibrary.h"

#include "core/BackgroundExecutor.h"
#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "panel/HistoryList.h"
#include "panel/PanelStoreCall.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tulvo {

namespace {

const QString kLibraryCouldNotSave = QStringLiteral("toast.couldNotSave");
const QString kLibraryCouldNotSaveOrder = QStringLiteral("toast.couldNotSaveOrder");
const QString kLibraryCouldNotAdd = QStringLiteral("toast.couldNotAdd");
const QString kLibraryAddedAbbrevTaken = QStringLiteral("toast.addedAbbrevTaken");
const QString kLibraryAddedAbbrevFailed = QStringLiteral("toast.addedAbbrevFailed");
const QString kLibraryUntitledFolder = QStringLiteral("snippets.folders.untitled");

QSet<QString> idsOf(const std::vector<SnippetFolder>& folders)
{
    QSet<QString> ids;
    for (const SnippetFolder& folder : folders)
        ids.insert(folder.id);
    return ids;
}

} // namespace

SnippetLibrary::SnippetLibrary(PanelState& state, PanelPublisher& publisher, HistoryList& list,
                               const PanelRequests& requests, SnippetLibraryServices services,
                               const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_list(list), m_requests(requests),
      m_services(std::move(services)), m_lifetime(lifetime), m_writes(*m_services.executor, "tulvo.snippets")
{
}

SnippetLibrary::~SnippetLibrary()
{
    m_orderSaveTimer.cancel();
    m_foldersObservation.cancel();
}

template <typename Result>
void SnippetLibrary::write(std::function<Result(ClipStore&)> call, std::function<void(Result)> apply)
{
    runStoreCall<Result>([this](std::function<void()> work) { m_writes.async(std::move(work)); },
                         m_services.store, m_services.mainQueue, m_lifetime, std::move(call),
                         std::move(apply));
}

void SnippetLibrary::toastKey(const QString& key) const
{
    if (m_services.showToast) m_services.showToast(panelText(m_services.texts, key));
}

void SnippetLibrary::publishFolders()
{
    m_publisher.publish(PanelTopic::snippetFolders);
}

QSet<QString> SnippetLibrary::knownSnippetFolderIDs() const
{
    return idsOf(m_state.snippets.folders);
}

std::vector<ClipItem> SnippetLibrary::managedSnippets(const SnippetFolderFilter& filter) const
{
    return SnippetFolderLayout::items(m_state.list.managedSnippets, filter, knownSnippetFolderIDs());
}

void SnippetLibrary::observeSnippetFolders()
{
    if (m_observing) return;
    m_observing = true;
    m_foldersObservation = m_services.store->observeSnippetFolders(
        *m_services.mainQueue,
        m_lifetime.bind([this](std::vector<SnippetFolder> folders) { foldersObserved(std::move(folders)); }));
}

void SnippetLibrary::foldersObserved(std::vector<SnippetFolder> folders)
{
    const QSet<QString> ids = idsOf(folders);
    // While a new order waits to be written, the order the user set stays on screen.
    if (!m_state.snippets.folderOrderSavePending) {
        m_state.snippets.folders = std::move(folders);
        publishFolders();
    }
    // A rename or a new order keeps the same folders: the snippets stay as they are.
    if (m_reloadedFolderIDs == ids) return;
    m_reloadedFolderIDs = ids;
    m_list.reloadManagedSnippets();
}

void SnippetLibrary::createSnippetFolder(const std::optional<QString>& name,
                                         std::function<void(std::optional<SnippetFolder>)> done)
{
    const QString untitled = panelText(m_services.texts, kLibraryUntitledFolder);
    QString folderName = (name ? SnippetFolder::normalizedName(*name) : std::nullopt).value_or(untitled);
    if (!name) {
        // Only a folder the user has not named yet is numbered: U, U 2, U 3...
        const auto taken = [this](const QString& candidate) {
            return std::ranges::any_of(m_state.snippets.folders,
                                       [&](const SnippetFolder& folder) { return folder.name == candidate; });
        };
        const QString base = folderName;
        for (int number = 2; taken(folderName); ++number)
            folderName = base + QLatin1Char(' ') + QString::number(number);
    }
    write<StoreResult<SnippetFolder>>(
        [folderName](ClipStore& store) { return store.createSnippetFolder(folderName); },
        [this, done = std::move(done)](StoreResult<SnippetFolder> created) {
            if (!created) {
                toastKey(kLibraryCouldNotSave);
                if (done) done(std::nullopt);
                return;
            }
            // The observation may have brought it already.
            auto& folders = m_state.snippets.folders;
            if (std::ranges::none_of(folders, [&](const SnippetFolder& f) { return f.id == created->id; })) {
                folders.push_back(*created);
                publishFolders();
            }
            if (done) done(*created);
        });
}

void SnippetLibrary::renameSnippetFolder(const QString& id, const QString& name)
{
    const auto normalized = SnippetFolder::normalizedName(name);
    if (!normalized) return;
    auto& folders = m_state.snippets.folders;
    if (const auto found = std::ranges::find(folders, id, &SnippetFolder::id); found != folders.end()) {
        found->name = *normalized;
        publishFolders();
    }
    write<bool>([id, name = *normalized](
                    ClipStore& store) { return store.renameSnippetFolder(id, name).has_value(); },
                [this](bool stored) {
                    if (!stored) toastKey(kLibraryCouldNotSave);
                });
}

void SnippetLibrary::moveSnippetFolders(const std::set<int>& from, int to, std::optional<double> persistAfter)
{
    auto& folders = m_state.snippets.folders;
    const int count = static_cast<int>(folders.size());
    if (std::ranges::any_of(from, [count](int position) { return position < 0 || position >= count; }) ||
        to < 0 || to > count)
        return;
    std::vector<SnippetFolder> moved = movedElements(folders, from, to);
    if (std::ranges::equal(moved, folders, {}, &SnippetFolder::id, &SnippetFolder::id)) return;
    folders = std::move(moved);
    publishFolders();

    // This move replaces a save still waiting for its delay.
    m_orderSaveTimer.cancel();
    const int generation = ++m_orderSaveGeneration;
    m_state.snippets.folderOrderSavePending = true;
    if (!persistAfter || *persistAfter <= 0) {
        saveFolderOrder(generation);
        return;
    }
    m_orderSaveTimer = m_services.mainQueue->after(*persistAfter, m_lifetime,
                                                   [this, generation] { saveFolderOrder(generation); });
}

void SnippetLibrary::saveFolderOrder(int generation)
{
    if (generation != m_orderSaveGeneration) return;
    std::vector<QString> ids;
    for (const SnippetFolder& folder : m_state.snippets.folders)
        ids.push_back(folder.id);
    write<bool>([ids](ClipStore& store) { return store.setSnippetFolderOrder(ids).has_value(); },
                [this, generation](bool stored) {
                    if (!stored) toastKey(kLibraryCouldNotSaveOrder);
                    // A newer order that is still waiting keeps the store's lists off the screen.
                    if (generation == m_orderSaveGeneration) m_state.snippets.folderOrderSavePending = false;
                });
}

void SnippetLibrary::deleteSnippetFolder(const QString& id)
{
    auto& folders = m_state.snippets.folders;
    if (std::erase_if(folders, [&](const SnippetFolder& folder) { return folder.id == id; }) > 0)
        publishFolders();
    write<bool>([id](ClipStore& store) { return store.deleteSnippetFolder(id).has_value(); },
                [this](bool deleted) {
                    if (!deleted) {
                        toastKey(kLibraryCouldNotSave);
                        return;
                    }
                    m_list.reloadManagedSnippets();
                });
}

void SnippetLibrary::moveSnippets(const std::vector<ClipID>& ids, const std::optional<QString>& folderID)
{
    if (ids.empty()) return;
    write<bool>(
        [ids, folderID](ClipStore& store) { return store.setSnippetFolder(ids, folderID).has_value(); },
        [this](bool moved) {
            if (!moved) {
                toastKey(kLibraryCouldNotSave);
                return;
            }
            m_list.reloadManagedSnippets();
        });
}

void SnippetLibrary::moveManagedSnippets(const SnippetFolderFilter& filter, const std::set<int>& from, int to)
{
    auto& snippets = m_state.list.managedSnippets;
    const auto order = SnippetFolderLayout::reorder(snippets, filter, knownSnippetFolderIDs(), from, to);
    if (!order) return;
    std::unordered_map<ClipID, ClipItem> byID;
    for (ClipItem& clip : snippets)
        byID.emplace(clip.id, std::move(clip));
    std::vector<ClipItem> reordered;
    for (const ClipID id : *order)
        reordered.push_back(std::move(byID.at(id)));
    snippets = std::move(reordered);
    m_publisher.publish(PanelTopic::managedSnippets);
    write<bool>([ids = *order](ClipStore& store) { return store.setSnippetOrder(ids).has_value(); },
                [this](bool stored) {
                    if (!stored) toastKey(kLibraryCouldNotSaveOrder);
                });
}

void SnippetLibrary::enqueueAddSnippetClip(const CapturedClip& clip, const std::optional<QString>& title,
                                           const std::optional<QString>& abbreviation,
                                           const std::optional<QString>& folderID,
                                           const QString& successToast)
{
    enum class Outcome { added, addedWithAbbreviation, notAdded, abbreviationTaken, abbreviationFailed };
    write<Outcome>(
        [clip, title, abbreviation, folderID](ClipStore& store) {
            const auto added = store.addSnippet(clip, title);
            if (!added) return Outcome::notAdded;
            // The snippet stays added in any folder it could be filed in.
            if (folderID) (void)store.setSnippetFolder({added->id}, folderID);
            if (!abbreviation || abbreviation->trimmed().isEmpty()) return Outcome::added;
            if (const auto set = store.setTextExpansion(added->id, abbreviation, true); !set)
                return set.error().is(ClipStoreError::duplicateSnippetAbbreviation)
                           ? Outcome::abbreviationTaken
                           : Outcome::abbreviationFailed;
            return Outcome::addedWithAbbreviation;
        },
        [this, successToast](Outcome outcome) {
            switch (outcome) {
            case Outcome::notAdded: toastKey(kLibraryCouldNotAdd); return;
            case Outcome::abbreviationTaken:
                m_list.reloadManagedSnippets(m_lifetime.bind([this] { toastKey(kLibraryAddedAbbrevTaken); }));
                return;
            case Outcome::abbreviationFailed:
                // The snippet is stored; only its abbreviation is missing, and the toast says so.
                m_list.reloadManagedSnippets(
                    m_lifetime.bind([this] { toastKey(kLibraryAddedAbbrevFailed); }));
                return;
            case Outcome::addedWithAbbreviation: m_requests.textExpansion->rulesChanged(); break;
            case Outcome::added: break;
            }
            m_list.reloadManagedSnippets(m_lifetime.bind([this, successToast] {
                if (m_services.showToast) m_services.showToast(successToast);
            }));
        });
}

void SnippetLibrary::deleteSnippets(const std::vector<ClipID>& ids)
{
    if (ids.empty()) return;
    const std::unordered_set<ClipID> deleted(ids.begin(), ids.end());
    // The clips as they were, for the undo: the managed snippets first, then listed clips.
    std::vector<ClipItem> clips;
    std::unordered_set<ClipID> collected;
    const auto collect = [&](const std::vector<ClipItem>& from) {
        for (const ClipItem& clip : from)
            if (deleted.contains(clip.id) && collected.insert(clip.id).second) clips.push_back(clip);
    };
    collect(m_state.list.managedSnippets);
    collect(m_state.list.items);
    if (std::erase_if(m_state.list.managedSnippets,
                      [&](const ClipItem& clip) { return deleted.contains(clip.id); }) > 0)
        m_publisher.publish(PanelTopic::managedSnippets);
    if (m_services.deleteWithUndo) m_services.deleteWithUndo(ids, std::move(clips));
}

void SnippetLibrary::reloadManagedSnippets()
{
    m_list.reloadManagedSnippets();
}

} // namespace tulvo
