#pragma once

// The snippets tab and its folder column over the panel view model on the in-memory history: the
// texts show their keys, background work runs at once, the main queue and the delays wait for
// settle() and the manual clock, and the dialogs answer with the path the test sets.

#include "../panel/SnippetFixture.h"
#include "fakes/FakeSnippetSettingsRequests.h"
#include "fakes/WidgetTestApplication.h"
#include "snippetsettings/SnippetsTab.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::panel_testing {

class SnippetsTabFixture : public SnippetFixture {
protected:
    SnippetsTabFixture() { testing::widgetApplication(); }

    // Starts the model and follows the folders, as the tab does when it shows.
    void startObserving()
    {
        start();
        model->snippets().observeSnippetFolders();
        settle();
    }

    // Without the sheets: the application offers neither the add sheet nor the edit view.
    SnippetsTabDeps tabDeps(bool withSheets = true)
    {
        return SnippetsTabDeps{*model, *settings, localizer,
                               withSheets ? snippetRequests : requestsWithoutSheets};
    }

    void fileSnippet(ClipID id, const QString& folderID)
    {
        ASSERT_TRUE(store->setSnippetFolder({id}, folderID).has_value());
    }

    static std::unique_ptr<QMimeData> snippetDrag(const QByteArray& text)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("app.tulvo.snippet-id"), text);
        return data;
    }
    static std::unique_ptr<QMimeData> folderDrag(const QString& id)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("app.tulvo.snippet-folder-id"), id.toUtf8());
        return data;
    }

    // The store's folder of the snippet; none: outside any.
    std::optional<QString> storedFolder(ClipID id) const
    {
        for (const ClipItem& snippet : storedSnippets())
            if (snippet.id == id) return snippet.snippetFolderID;
        ADD_FAILURE() << "no snippet " << id;
        return std::nullopt;
    }

    FakeSnippetSettingsRequests snippetRequests;
    FakeSnippetSettingsRequests requestsWithoutSheets{{}};
};

} // namespace tulvo::panel_testing
