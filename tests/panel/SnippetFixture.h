#pragma once

// The view model over the in-memory history for the snippet pages' tests: its folders and snippets
// follow the store's rules, chosen calls can fail, every call is logged, and folder changes reach
// the folder observation after each write or when the test announces them. Background work runs at
// once on the test thread; the main queue and every delay wait for settle() and the manual clock.

#include "PanelFeatureFixture.h"
#include "core/ContentHash.h"
#include "core/UTI.h"
#include "panel/PanelFileDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::panel_testing {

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
        const auto base = adjustServices;
        adjustServices = [this, base](PanelServices& services) {
            base(services);
            services.fileDialogs = dialogs;
        };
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
        auto added = store->addSnippet(textCopy(text), title);
        EXPECT_TRUE(added.has_value());
        return added ? added->id : -1;
    }
    QString addFolder(const QString& name)
    {
        auto folder = store->createSnippetFolder(name);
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
        const auto folders = store->snippetFolders();
        for (const SnippetFolder& folder : folders.value())
            names.push_back(folder.name);
        return names;
    }
    // The folder orders the view model asked the store to write, in order.
    std::vector<std::vector<QString>> folderOrders() const
    {
        std::vector<std::vector<QString>> orders;
        for (const InMemoryClipStore::Call& call : store->calls(Operation::setSnippetFolderOrder))
            orders.push_back(call.order);
        return orders;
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
        return store->page(snippets, std::nullopt, true, 500, std::nullopt).value().items;
    }

    std::shared_ptr<PresetFileDialogs> dialogs = std::make_shared<PresetFileDialogs>();
};

} // namespace tulvo::panel_testing
