#pragma once

// The snippet library the store keeps: which clips are snippets and in what order, their
// abbreviations for text expansion, and the folders they are filed in.
//
// Every call is synchronous and safe to make from any thread. The folder observations return at
// once with a stream.

#include "core/AsyncStream.h"
#include "core/ClipItem.h"
#include "core/SnippetFolder.h"
#include "core/StoreFailure.h"
#include "core/Subscription.h"
#include "core/TextExpansion.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class MainQueue;

// One snippet of a batch that addSnippets stores.
struct SnippetToAdd {
    CapturedClip clip;
    std::optional<QString> title;
    // The folder it is filed in (an existing folder's id); none: outside any folder.
    std::optional<QString> folderID;
    std::optional<QString> abbreviation;
    bool expansionEnabled = false;
};

class SnippetStoring {
public:
    using ClipID = std::int64_t;
    using ClipIDs = std::vector<ClipID>;

    virtual ~SnippetStoring() = default;

    // Stores the clip as a snippet (or turns the live clip with the same content into one).
    virtual StoreResult<ClipItem> addSnippet(const CapturedClip& clip,
                                             const std::optional<QString>& title) = 0;
    // Stores each snippet in order as addSnippet, then setSnippetFolder and setTextExpansion, would
    // (a snippet the store refuses is left out; a folder or an abbreviation it refuses leaves that
    // snippet without it), in as few transactions as the store can. The number stored.
    virtual StoreResult<std::int64_t> addSnippets(const std::vector<SnippetToAdd>& snippets)
    {
        std::int64_t added = 0;
        for (const SnippetToAdd& snippet : snippets) {
            const auto stored = addSnippet(snippet.clip, snippet.title);
            if (!stored) continue;
            if (snippet.folderID) (void)setSnippetFolder({stored->id}, snippet.folderID);
            if (snippet.abbreviation)
                (void)setTextExpansion(stored->id, snippet.abbreviation, snippet.expansionEnabled);
            ++added;
        }
        return added;
    }
    virtual StoreResult<void> setSnippet(ClipID id, bool isSnippet) = 0;
    virtual StoreResult<void> setSnippetOrder(const ClipIDs& ids) = 0;
    // notFound, notSnippet or duplicateSnippetAbbreviation.
    virtual StoreResult<void> setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                               bool enabled) = 0;
    // The abbreviations of all live snippets with expansion enabled, in snippet order.
    virtual StoreResult<std::vector<TextExpansionTrigger>> textExpansionTriggers() = 0;
    // All snippet folders in their order.
    virtual StoreResult<std::vector<SnippetFolder>> snippetFolders() = 0;
    // The folder list now and after every change, as a blocking stream for a background consumer.
    virtual AsyncStream<std::vector<SnippetFolder>> observeSnippetFolders() = 0;
    // The same, handed to `onFolders` on the main queue while the subscription lives (as the
    // history's main-queue observation hands over pages).
    virtual Subscription observeSnippetFolders(MainQueue& mainQueue,
                                               std::function<void(std::vector<SnippetFolder>)> onFolders) = 0;
    // A new folder at the end of the order; invalidFolderName for a blank name.
    virtual StoreResult<SnippetFolder> createSnippetFolder(const QString& name) = 0;
    virtual StoreResult<void> renameSnippetFolder(const QString& id, const QString& name) = 0;
    virtual StoreResult<void> setSnippetFolderOrder(const std::vector<QString>& ids) = 0;
    // The folder's snippets stay, outside any folder.
    virtual StoreResult<void> deleteSnippetFolder(const QString& id) = 0;
    // Moves snippets into a folder, or out of any.
    virtual StoreResult<void> setSnippetFolder(const ClipIDs& ids,
                                               const std::optional<QString>& folderID) = 0;

protected:
    SnippetStoring() = default;
    SnippetStoring(const SnippetStoring&) = default;
    SnippetStoring& operator=(const SnippetStoring&) = default;
};

} // namespace tulvo
