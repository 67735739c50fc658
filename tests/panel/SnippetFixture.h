#pragma once

// The view model over a real, migrated SQLite history for the snippet pages' tests. The store is
// wrapped so that chosen calls can fail, every call is counted, and observations are delivered by
// hand: the folder observation hands the store's current folders to the main queue each time a
// folder changes through the wrapper (or the test asks for it), and the history's first page is
// handed over once. Background work runs at once on the test thread; the main queue and every
// delay wait for settle() and the manual clock.

#include "PanelFeatureFixture.h"
#include "core/ContentHash.h"
#include "core/UTI.h"
#include "panel/PanelFileDialogs.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tulvo::panel_testing {

class SnippetTestStore final : public ClipStore {
public:
    explicit SnippetTestStore(std::shared_ptr<ClipStoreSQLite> real) : m_real(std::move(real)) {}

    ClipStoreSQLite& real() { return *m_real; }

    // The named call ("createSnippetFolder", "setTextExpansion"...) fails from now on, until cleared.
    void setFailing(const std::string& call, bool failing = true)
    {
        std::lock_guard lock(m_mutex);
        if (failing)
            m_failing.insert(call);
        else
            m_failing.erase(call);
    }
    int calls(const std::string& call) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_calls.find(call);
        return found == m_calls.end() ? 0 : found->second;
    }
    // Hands the store's folders to every folder observation, as the store does after a change.
    void announceFolders()
    {
        const auto folders = m_real->snippetFolders().value_or(std::vector<SnippetFolder>{});
        std::vector<std::pair<MainQueue*, std::function<void(std::vector<SnippetFolder>)>>> observers;
        {
            std::lock_guard lock(m_mutex);
            observers = m_folderObservers;
        }
        for (auto& [queue, onFolders] : observers)
            queue->async([onFolders, folders] { onFolders(folders); });
    }
    // Folder changes are announced after each write (true) or only when the test asks (false).
    void setAnnouncesFolderChanges(bool announces) { m_announces = announces; }

    StoreResult<ClipItem> ingest(const CapturedClip& clip) override { return m_real->ingest(clip); }
    StoreResult<ClipItem> addSnippet(const CapturedClip& clip, const std::optional<QString>& title) override
    {
        if (failing("addSnippet")) return failure();
        return m_real->addSnippet(clip, title);
    }
    StoreResult<ClipItem> replaceContent(ClipID id, const CapturedClip& clip) override
    {
        return m_real->replaceContent(id, clip);
    }
    StoreResult<ImportOutcome> importHistory(const CapturedClip& clip, TimePoint createdAt,
                                             TimePoint lastUsedAt, bool isSnippet,
                                             const std::optional<QString>& customTitle) override
    {
        return m_real->importHistory(clip, createdAt, lastUsedAt, isSnippet, customTitle);
    }
    StoreResult<std::optional<ClipItem>> item(ClipID id) override { return m_real->item(id); }
    StoreResult<ClipPage> page(const SearchQuery& query, const std::optional<CategoryRule>& category,
                               bool manualSnippetOrder, int limit,
                               const std::optional<ClipPage::Cursor>& after) override
    {
        if (failing("page")) return failure();
        return m_real->page(query, category, manualSnippetOrder, limit, after);
    }
    StoreResult<std::int64_t> count(const std::optional<CategoryRule>& rule) override
    {
        return m_real->count(rule);
    }
    StoreResult<ClipStoreStats> stats(const std::optional<CategoryRule>& rule) override
    {
        return m_real->stats(rule);
    }
    StoreResult<std::vector<Representation>> representations(ClipID id) override
    {
        return m_real->representations(id);
    }
    StoreResult<std::optional<PlainTextPreview>> plainText(ClipID id, std::int64_t limit) override
    {
        return m_real->plainText(id, limit);
    }
    StoreResult<std::optional<PlainTextChunk>> plainTextChunk(ClipID id, std::int64_t byteOffset,
                                                              std::int64_t maxBytes) override
    {
        if (failing("plainTextChunk")) return failure();
        return m_real->plainTextChunk(id, byteOffset, maxBytes);
    }
    StoreResult<void> setSnippet(ClipID id, bool isSnippet) override
    {
        return m_real->setSnippet(id, isSnippet);
    }
    StoreResult<void> setSnippetOrder(const ClipIDs& ids) override
    {
        if (failing("setSnippetOrder")) return failure();
        return m_real->setSnippetOrder(ids);
    }
    StoreResult<void> setCustomTitle(ClipID id, const std::optional<QString>& title) override
    {
        return m_real->setCustomTitle(id, title);
    }
    StoreResult<void> setManualCategory(const ClipIDs& ids, const std::optional<QString>& categoryID) override
    {
        return m_real->setManualCategory(ids, categoryID);
    }
    StoreResult<void> clearManualCategory(const QString& categoryID) override
    {
        return m_real->clearManualCategory(categoryID);
    }
    StoreResult<std::vector<SnippetFolder>> snippetFolders() override
    {
        if (failing("snippetFolders")) return failure();
        return m_real->snippetFolders();
    }
    Subscription observeSnippetFolders(MainQueue& mainQueue,
                                       std::function<void(std::vector<SnippetFolder>)> onFolders) override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_calls["observeSnippetFolders"];
            m_folderObservers.emplace_back(&mainQueue, std::move(onFolders));
        }
        announceFolders();
        return {};
    }
    StoreResult<SnippetFolder> createSnippetFolder(const QString& name) override
    {
        if (failing("createSnippetFolder")) return failure();
        return announced(m_real->createSnippetFolder(name));
    }
    StoreResult<void> renameSnippetFolder(const QString& id, const QString& name) override
    {
        if (failing("renameSnippetFolder")) return failure();
        return announced(m_real->renameSnippetFolder(id, name));
    }
    StoreResult<void> setSnippetFolderOrder(const std::vector<QString>& ids) override
    {
        if (failing("setSnippetFolderOrder")) return failure();
        {
            std::lock_guard lock(m_mutex);
            m_folderOrders.push_back(ids);
        }
        return announced(m_real->setSnippetFolderOrder(ids));
    }
    StoreResult<void> deleteSnippetFolder(const QString& id) override
    {
        if (failing("deleteSnippetFolder")) return failure();
        return announced(m_real->deleteSnippetFolder(id));
    }
    StoreResult<void> setSnippetFolder(const ClipIDs& ids, const std::optional<QString>& folderID) override
    {
        if (failing("setSnippetFolder")) return failure();
        return m_real->setSnippetFolder(ids, folderID);
    }
    StoreResult<void> setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                       bool enabled) override
    {
        if (failing("setTextExpansion")) return failure();
        return m_real->setTextExpansion(id, abbreviation, enabled);
    }
    StoreResult<std::vector<TextExpansionTrigger>> textExpansionTriggers() override
    {
        return m_real->textExpansionTriggers();
    }
    StoreResult<void> touchAndPromote(ClipID id) override { return m_real->touchAndPromote(id); }
    StoreResult<ClipIDs> imageClipsNeedingOCR(int limit) override
    {
        return m_real->imageClipsNeedingOCR(limit);
    }
    StoreResult<void> setOCRResult(ClipID id, const std::optional<QString>& text, OCRStatus status) override
    {
        return m_real->setOCRResult(id, text, status);
    }
    StoreResult<void> setThumbnail(ClipID id, const QString& contentHash, const QByteArray& png) override
    {
        return m_real->setThumbnail(id, contentHash, png);
    }
    StoreResult<void> softDelete(const ClipIDs& ids) override
    {
        if (failing("softDelete")) return failure();
        return m_real->softDelete(ids);
    }
    StoreResult<ClipIDs> restore(const ClipIDs& ids) override { return m_real->restore(ids); }
    StoreResult<void> hardDelete(const ClipIDs& ids) override { return m_real->hardDelete(ids); }
    StoreResult<void> clearAll(bool keepingSnippets) override { return m_real->clearAll(keepingSnippets); }
    StoreResult<void> clearMatching(const std::optional<CategoryRule>& rule, bool keepingSnippets) override
    {
        return m_real->clearMatching(rule, keepingSnippets);
    }
    StoreResult<void> pruneHistory(const RetentionPolicy& policy) override
    {
        return m_real->pruneHistory(policy);
    }
    AsyncStream<ClipPage> observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                  bool manualSnippetOrder, int limit) override
    {
        return m_real->observe(query, category, manualSnippetOrder, limit);
    }
    Subscription observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                         bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                         std::function<void(ClipPage)> onPage) override
    {
        // The first page once; these tests do not follow the history.
        if (auto first = m_real->page(query, category, manualSnippetOrder, limit, std::nullopt))
            mainQueue.async([onPage, page = std::move(*first)] { onPage(page); });
        return {};
    }

    // The folder orders written, in order.
    std::vector<std::vector<QString>> folderOrders() const
    {
        std::lock_guard lock(m_mutex);
        return m_folderOrders;
    }

private:
    bool failing(const std::string& call)
    {
        std::lock_guard lock(m_mutex);
        ++m_calls[call];
        return m_failing.contains(call);
    }
    static std::unexpected<StoreFailure> failure()
    {
        return std::unexpected(StoreFailure::database(5, QStringLiteral("injected")));
    }
    template <typename Result> Result announced(Result result)
    {
        if (result && m_announces) announceFolders();
        return result;
    }

    std::shared_ptr<ClipStoreSQLite> m_real;
    mutable std::mutex m_mutex;
    std::set<std::string> m_failing;
    std::map<std::string, int> m_calls;
    std::vector<std::pair<MainQueue*, std::function<void(std::vector<SnippetFolder>)>>> m_folderObservers;
    std::vector<std::vector<QString>> m_folderOrders;
    bool m_announces = true;
};

// Answers each dialog with the path the test set (none: the user cancels) and remembers the requests.
class PresetFileDialogs final : public PanelFileDialogs {
public:
    void save(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) override
    {
        saveRequests.push_back(request);
        done(answer);
    }
    void open(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) override
    {
        openRequests.push_back(request);
        done(answer);
    }

    std::optional<QString> answer;
    std::vector<FileDialogRequest> saveRequests;
    std::vector<FileDialogRequest> openRequests;
};

class SnippetFixture : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(databaseFolder.isValid());
        auto opened = TulvoDatabase::makePool(databaseFolder.filePath(QStringLiteral("Tulvo.sqlite")));
        ASSERT_TRUE(opened.has_value()) << opened.error().description().toStdString();
        pool = *opened;
        ASSERT_TRUE(Migrations::migrate(*pool).has_value());
        sqlite =
            std::make_shared<ClipStoreSQLite>(pool, clock, databaseFolder.filePath(QStringLiteral("thumbs")));
        snippetStore = std::make_shared<SnippetTestStore>(sqlite);
        const auto base = adjustServices;
        adjustServices = [this, base](PanelServices& services) {
            base(services);
            services.store = snippetStore;
            services.fileDialogs = dialogs;
        };
    }
    void TearDown() override
    {
        model.reset();
        snippetStore.reset();
        sqlite.reset();
        pool.reset();
    }

    void start()
    {
        makeModel();
    }

    static CapturedClip textCopy(const QString& text, TimePoint at = 1000)
    {
        CapturedClip clip;
        clip.kind = ClipKind::text;
        clip.representations.push_back({UTI::plainText, text.toUtf8()});
        clip.plainText = text;
        clip.preview = text.left(200);
        clip.contentHash = ContentHash::text(text);
        clip.totalBytes = clip.representations.front().byteSize();
        clip.capturedAt = at;
        return clip;
    }
    // A snippet stored directly, in the order of the calls.
    ClipID addSnippet(const QString& text, std::optional<QString> title = std::nullopt)
    {
        auto added = sqlite->addSnippet(textCopy(text), title);
        EXPECT_TRUE(added.has_value());
        return added ? added->id : -1;
    }
    QString addFolder(const QString& name)
    {
        auto folder = sqlite->createSnippetFolder(name);
        EXPECT_TRUE(folder.has_value());
        return folder ? folder->id : QString();
    }
    std::vector<QString> folderNames() const
    {
        std::vector<QString> names;
        for (const SnippetFolder& folder : state().snippets.folders)
            names.push_back(folder.name);
        return names;
    }
    std::vector<QString> storedFolderNames() const
    {
        std::vector<QString> names;
        const auto folders = sqlite->snippetFolders();
        for (const SnippetFolder& folder : folders.value())
            names.push_back(folder.name);
        return names;
    }
    std::vector<ClipID> managedIDs() const
    {
        std::vector<ClipID> ids;
        for (const ClipItem& clip : state().list.managedSnippets)
            ids.push_back(clip.id);
        return ids;
    }
    // The live snippets as the store keeps them, in manual order.
    std::vector<ClipItem> storedSnippets() const
    {
        const SearchQuery snippets{{}, {SearchToken::snippet()}};
        return sqlite->page(snippets, std::nullopt, true, 500, std::nullopt).value().items;
    }

    QTemporaryDir databaseFolder;
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<ClipStoreSQLite> sqlite;
    std::shared_ptr<SnippetTestStore> snippetStore;
    std::shared_ptr<PresetFileDialogs> dialogs = std::make_shared<PresetFileDialogs>();
};

} // namespace tulvo::panel_testing
