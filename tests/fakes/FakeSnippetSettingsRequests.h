#pragma once

// Answers the requests of the snippets tab and its sheets for tests: it offers the parts the test
// names (all by default), answers each read with what the test put in (text reads wait until the test
// answers them), makes a plain placeholder for a folder chooser or path list unless the test brings
// its own chooser, and records every request.

#include "snippetsettings/SnippetSettingsRequests.h"

#include <QTextDocument>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tulvo {

class FakeSnippetSettingsRequests final : public SnippetSettingsRequests {
public:
    using Part = SnippetSettingsPart;
    using ClipID = std::int64_t;

    struct Added {
        CapturedClip clip;
        std::optional<QString> title;
        std::optional<QString> abbreviation;
        std::optional<QString> folderID;
        QString toast;
    };
    struct Saved {
        ClipID id = 0;
        std::optional<QString> title;
        std::optional<QString> content;
        std::optional<QString> abbreviation;
        bool withExpansion = false;
    };
    struct Moved {
        std::vector<ClipID> ids;
        std::optional<QString> folder;
    };
    using MakeFolderPicker = std::function<QWidget*(QWidget* parent, const std::optional<QString>& selection,
                                                    FolderPicked picked)>;

    static std::set<Part> allParts()
    {
        return {Part::addSheet,     Part::editor,       Part::clipboardRead, Part::replaceFromClipboard,
                Part::folderPicker, Part::filePathsView};
    }

    explicit FakeSnippetSettingsRequests(std::set<Part> offered = allParts()) : offered(std::move(offered)) {}

    bool offers(Part part) const override { return offered.contains(part); }

    void openAddSheet(const SnippetAddRequest& request) override { addRequests.push_back(request); }
    void openEditor(std::int64_t id) override { editorOpenedFor.push_back(id); }

    // The custom title, else the preview.
    QString listTitle(const ClipItem& item) const override { return item.customTitle.value_or(item.preview); }
    QSet<QString> knownFolderIDs() const override { return knownFolders; }
    QWidget* makeFolderPicker(QWidget* parent, const std::optional<QString>& selection,
                              FolderPicked picked) override
    {
        pickerSelection = selection;
        if (folderPicker) return folderPicker(parent, selection, std::move(picked));
        pick = std::move(picked);
        return new QWidget(parent);
    }
    QWidget* makeFilePathsView(QWidget* parent, const std::vector<QString>& shown,
                               std::function<void(const QString&)> copy) override
    {
        shownPaths = shown;
        copyFromList = std::move(copy);
        return new QWidget(parent);
    }

    void readPlainText(ClipID id, std::int64_t limit, Done<std::optional<PlainTextPreview>> done) override
    {
        textReadIDs.push_back(id);
        readLimits.push_back(limit);
        textReads.push_back(std::move(done));
    }
    void readFilePaths(ClipID, Done<std::vector<QString>> done) override { done(paths); }
    void attributedDocument(ClipID, Done<std::shared_ptr<QTextDocument>> done) override
    {
        ++documentReads;
        done(document);
    }
    void displayImage(const ClipItem&, int maxPixel, Done<std::optional<QImage>> done) override
    {
        imageSizes.push_back(maxPixel);
        done(image);
    }
    void fileClipShowsAsSingleImage(ClipID, Done<bool> done) override { done(singleImage); }
    void readClipboard(Done<RawPasteboard> done) override
    {
        ++clipboardReads;
        done(clipboard);
    }

    void addSnippet(const CapturedClip& clip, const std::optional<QString>& title,
                    const std::optional<QString>& abbreviation, const std::optional<QString>& folderID,
                    const QString& successToast) override
    {
        added.push_back({clip, title, abbreviation, folderID, successToast});
    }
    void saveSnippetEdits(ClipID id, const std::optional<QString>& title,
                          const std::optional<QString>& content) override
    {
        saved.push_back({id, title, content, std::nullopt, false});
    }
    void saveSnippetEditsAndTextExpansion(ClipID id, const std::optional<QString>& title,
                                          const std::optional<QString>& content,
                                          const std::optional<QString>& abbreviation) override
    {
        saved.push_back({id, title, content, abbreviation, true});
    }
    void replaceSnippetFromClipboard(ClipID id, const std::optional<QString>& title) override
    {
        replaced.emplace_back(id, title);
    }
    void moveSnippets(const std::vector<ClipID>& ids, const std::optional<QString>& folder) override
    {
        moved.push_back({ids, folder});
    }
    bool copyPath(const QString& path) override
    {
        copied.push_back(path);
        return clipboardTakes;
    }
    void showToast(const QString& text) override { toasts.push_back(text); }

    std::set<Part> offered;

    // The answers.
    QSet<QString> knownFolders{QStringLiteral("work"), QStringLiteral("mail")};
    std::vector<QString> paths;
    std::shared_ptr<QTextDocument> document;
    std::optional<QImage> image;
    bool singleImage = false;
    RawPasteboard clipboard;
    bool clipboardTakes = true;
    // A chooser of the test's own; none: a plain placeholder whose picks the test makes through `pick`.
    MakeFolderPicker folderPicker;

    // The requests.
    std::vector<SnippetAddRequest> addRequests;
    std::vector<std::int64_t> editorOpenedFor;
    std::optional<QString> pickerSelection;
    FolderPicked pick;
    std::vector<QString> shownPaths;
    std::function<void(const QString&)> copyFromList;
    // Text reads wait here, oldest first, until the test answers them.
    std::vector<Done<std::optional<PlainTextPreview>>> textReads;
    std::vector<ClipID> textReadIDs;
    std::vector<std::int64_t> readLimits;
    int documentReads = 0;
    std::vector<int> imageSizes;
    int clipboardReads = 0;
    std::vector<Added> added;
    std::vector<Saved> saved;
    std::vector<std::pair<ClipID, std::optional<QString>>> replaced;
    std::vector<Moved> moved;
    std::vector<QString> copied;
    std::vector<QString> toasts;
};

} // namespace tulvo
