// Writing the snippets to a file and reading them back, over the in-memory history.

#include "panel/SnippetTransfer.h"
#include "SnippetFixture.h"
#include "panel/SnippetExportFile.h"
#include "panel/SnippetFileImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>
#include <utility>

namespace tulvo::panel_testing {

class SnippetTransferTest : public SnippetFixture {
protected:
    SnippetTransfer& transfer() { return model->snippetTransfer(); }
    QString pathOf(const QString& name) const { return files.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray readFile(const QString& name) const
    {
        QFile file(pathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Exports into `name` and reads the file back.
    SnippetExportFile exportTo(const QString& name)
    {
        dialogs->answer = pathOf(name);
        model->reloadManagedSnippets();
        settle();
        model->exportSnippets();
        settle();
        auto decoded = SnippetExportFile::decoded(readFile(name));
        EXPECT_TRUE(decoded.has_value()) << "no readable file was written";
        return decoded.value_or(SnippetExportFile{});
    }
    void importFrom(const QString& name)
    {
        dialogs->answer = pathOf(name);
        model->importSnippets();
        settle();
    }
    ClipItem stored(const QString& text) const
    {
        for (const ClipItem& clip : storedSnippets())
            if (clip.plainText == text || clip.preview == text) return clip;
        ADD_FAILURE() << "no snippet " << text.toStdString();
        return {};
    }

    QTemporaryDir files;
};

TEST_F(SnippetTransferTest, TheExportHoldsEverySnippetWithItsWholeTextAndReadsBackOnAnotherHistory)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const QString doomed = addFolder(QStringLiteral("Doomed"));
    const ClipID signature = addSnippet(QStringLiteral("Best regards"), QStringLiteral("Signature"));
    ASSERT_TRUE(store->setSnippetFolder({signature}, mail).has_value());
    ASSERT_TRUE(store->setTextExpansion(signature, QStringLiteral("sig"), true).has_value());
    const ClipID plain = addSnippet(QStringLiteral("http://example.org/a/b"));
    ASSERT_TRUE(store->setSnippetFolder({plain}, doomed).has_value());
    // A long text in several scripts, past any single read.
    QString longText;
    // Its size in UTF-8 is counted line by line: measuring the whole text each time takes minutes.
    for (qsizetype bytes = 0, line = 0; bytes < 450'000; ++line) {
        const QString next = QStringLiteral("line %1 \u00e9\u4e2d\U0001F600\n").arg(line);
        bytes += next.toUtf8().size();
        longText += next;
    }
    longText += QStringLiteral("end");
    addSnippet(longText);
    start();
    // The folder goes after the list was read: its snippet's folder is no longer known.
    model->reloadManagedSnippets();
    settle();
    ASSERT_TRUE(store->deleteSnippetFolder(doomed).has_value());

    dialogs->answer = pathOf(QStringLiteral("out.json"));
    model->exportSnippets();
    settle();
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, QStringLiteral("Tulvo-Snippets.json"));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.saved"});
    EXPECT_FALSE(model->savePanelOpen());
    const QByteArray bytes = readFile(QStringLiteral("out.json"));
    EXPECT_TRUE(bytes.contains("\"http://example.org/a/b\"")) << "slashes were escaped";
    const auto file = SnippetExportFile::decoded(bytes).value();
    EXPECT_EQ(file.version, 2);
    ASSERT_EQ(file.snippets.size(), 3u);
    EXPECT_EQ(file.snippets[0], (SnippetExportEntry{QStringLiteral("Signature"), QStringLiteral("sig"), true,
                                                    QStringLiteral("Mail"), QStringLiteral("Best regards")}));
    EXPECT_EQ(file.snippets[1], (SnippetExportEntry{std::nullopt, std::nullopt, false, std::nullopt,
                                                    QStringLiteral("http://example.org/a/b")}))
        << "no title, no abbreviation, a folder that is gone: only the switch and the text";
    EXPECT_EQ(file.snippets[2].text, longText) << "a long text was cut";

    // Another history reads it back as it was.
    model.reset();
    store = std::make_shared<InMemoryClipStore>(clock);
    toasts.clear();
    start();
    importFrom(QStringLiteral("out.json"));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.importedSnippets|3"});
    EXPECT_EQ(requests.expansionReloads, 1);
    ASSERT_EQ(state().list.managedSnippets.size(), 3u);
    const ClipItem back = stored(QStringLiteral("Best regards"));
    EXPECT_EQ(back.customTitle, QStringLiteral("Signature"));
    EXPECT_EQ(back.snippetAbbreviation, QStringLiteral("sig"));
    EXPECT_TRUE(back.snippetExpansionEnabled);
    ASSERT_TRUE(back.snippetFolderID);
    EXPECT_EQ(storedFolderNames(), std::vector<QString>{QStringLiteral("Mail")});
}

TEST_F(SnippetTransferTest, ImportedEntriesBecomeSnippetsInFileOrder)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const ClipID existing = addSnippet(QStringLiteral("Existing"));
    ASSERT_TRUE(store->setTextExpansion(existing, QStringLiteral("addr"), true).has_value());
    start();
    writeFile(QStringLiteral("in.json"), R"({"version": 7, "snippets": [
        {"text": "  First  \n", "title": "One", "folder": "  Mail ", "abbreviation": "fst", "expansionEnabled": true},
        {"text": " \n\t "},
        {"text": "Second", "folder": "New", "abbreviation": "snd"},
        {"text": "Third", "folder": "New", "abbreviation": "ADD", "expansionEnabled": true},
        {"text": "Fourth", "folder": "mail", "abbreviation": "ad", "expansionEnabled": false},
        {"text": "Fifth", "abbreviation": "   ", "expansionEnabled": true}
    ]})");
    importFrom(QStringLiteral("in.json"));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.importedSnippets|5"}) << "the blank entry counts not";

    const ClipItem first = stored(QStringLiteral("First"));
    EXPECT_EQ(first.customTitle, QStringLiteral("One"));
    EXPECT_EQ(first.snippetFolderID, mail) << "a folder name is matched trimmed";
    EXPECT_EQ(first.snippetAbbreviation, QStringLiteral("fst"));
    EXPECT_TRUE(first.snippetExpansionEnabled);

    const ClipItem second = stored(QStringLiteral("Second"));
    EXPECT_EQ(second.snippetAbbreviation, QStringLiteral("snd"));
    EXPECT_FALSE(second.snippetExpansionEnabled) << "an entry that does not say imports its abbreviation off";
    const ClipItem third = stored(QStringLiteral("Third"));
    EXPECT_EQ(third.snippetFolderID, second.snippetFolderID)
        << "two entries naming a new folder make it once";
    EXPECT_EQ(third.snippetAbbreviation, std::nullopt) << "a clashing abbreviation was switched on";
    const ClipItem fourth = stored(QStringLiteral("Fourth"));
    EXPECT_EQ(fourth.snippetAbbreviation, QStringLiteral("ad")) << "switched off, it does not clash";
    EXPECT_FALSE(fourth.snippetExpansionEnabled);
    EXPECT_NE(fourth.snippetFolderID, mail) << "names differing in case are different folders";
    EXPECT_EQ(stored(QStringLiteral("Fifth")).snippetAbbreviation, std::nullopt);
    EXPECT_EQ(storedFolderNames(),
              (std::vector<QString>{QStringLiteral("Mail"), QStringLiteral("New"), QStringLiteral("mail")}));

    // The same file again adds no copies; every entry counts again.
    const std::size_t count = storedSnippets().size();
    importFrom(QStringLiteral("in.json"));
    EXPECT_EQ(toasts.back(), QStringLiteral("toast.importedSnippets|5"));
    EXPECT_EQ(storedSnippets().size(), count);
}

namespace {
// A file of `count` snippets, each with a text of its own.
QByteArray manySnippets(std::int64_t count)
{
    QByteArray bytes = R"({"snippets": [)";
    for (std::int64_t i = 0; i < count; ++i)
        bytes += (i > 0 ? ",{\"text\":\"" : "{\"text\":\"") + QByteArray::number(i) + "\"}";
    return bytes + "]}";
}
} // namespace

TEST_F(SnippetTransferTest, BadFilesImportNothingAndCancellingDoesNothing)
{
    start();
    const std::size_t before = storedSnippets().size();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* toast;
    };
    const std::vector<Case> cases = {
        {"entry without text", R"({"snippets": [{"text": "kept?"}, {"title": "no text"}]})",
         "toast.importFailed"},
        {"no snippets", R"({"version": 2})", "toast.importFailed"},
        {"not JSON", "not json at all", "toast.importFailed"},
        {"too large", QByteArray(SnippetTransfer::kMaxImportFileBytes + 1, ' '), "toast.importTooLarge"},
        {"too many snippets", manySnippets(SnippetExportFile::ReadLimits{}.maxEntries + 1),
         "toast.importTooManySnippets"},
        {"nested too deep",
         R"({"snippets": [{"text": "kept?", "x": )" + QByteArray(100000, '[') + QByteArray(100000, ']') +
             "}]}",
         "toast.importTooDeep"},
    };
    for (const Case& c : cases) {
        toasts.clear();
        writeFile(QStringLiteral("bad.json"), c.bytes);
        importFrom(QStringLiteral("bad.json"));
        EXPECT_EQ(toasts, std::vector<QString>{QString::fromLatin1(c.toast)}) << c.name;
        EXPECT_EQ(storedSnippets().size(), before) << c.name;
    }
    toasts.clear();
    importFrom(QStringLiteral("missing.json"));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.importFailed"});

    toasts.clear();
    dialogs->answer.reset();
    model->importSnippets();
    model->exportSnippets();
    settle();
    EXPECT_TRUE(toasts.empty()) << "a cancelled dialog showed a toast";
    EXPECT_EQ(dialogs->openRequests.size(), 8u);
    EXPECT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_FALSE(model->savePanelOpen());
}

TEST_F(SnippetTransferTest, AnExportOfNothingIsAnEmptyFileAndAFailedWriteKeepsTheOldFile)
{
    start();
    const SnippetExportFile empty = exportTo(QStringLiteral("empty.json"));
    EXPECT_EQ(empty.version, 2);
    EXPECT_TRUE(empty.snippets.empty());
    EXPECT_EQ(toasts, std::vector<QString>{"toast.saved"});

    // Snippets whose text cannot be read are left out; the folders missing leave names out.
    addSnippet(QStringLiteral("kept"));
    store->setFailing(Operation::snippetFolders);
    const SnippetExportFile one = exportTo(QStringLiteral("one.json"));
    ASSERT_EQ(one.snippets.size(), 1u);
    EXPECT_EQ(one.snippets[0].folder, std::nullopt);
    store->setFailing(Operation::plainText);
    EXPECT_TRUE(exportTo(QStringLiteral("none.json")).snippets.empty());
    store->clearFailing(Operation::plainText);

    // A destination that cannot be written: the failure is said, nothing is left behind.
    toasts.clear();
    dialogs->answer = pathOf(QStringLiteral("no/such/folder/out.json"));
    model->exportSnippets();
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotSave"});
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("no/such/folder/out.json"))));
}

TEST_F(SnippetTransferTest, AFileImportReportsEachBatchAndAStopKeepsWhatWasRead)
{
    start();
    writeFile(QStringLiteral("seven.json"), manySnippets(7));
    SnippetFileImport::Limits limits;
    limits.batchEntries = 2;
    using Reports = std::vector<std::pair<std::int64_t, std::int64_t>>;
    Reports reports;
    const auto storedTexts = [this] {
        std::vector<QString> texts;
        for (const ClipItem& snippet : storedSnippets())
            texts.push_back(snippet.plainText.value_or(snippet.preview));
        std::ranges::sort(texts);
        return texts;
    };

    // Stopped as the first batch goes in: the import ends there, and that batch stays.
    std::stop_source stop;
    SnippetFileImport::Run stopped{stop.get_token(), [&](std::int64_t done, std::int64_t total) {
                                       reports.emplace_back(done, total);
                                       if (done == 2) stop.request_stop();
                                   }};
    EXPECT_EQ(SnippetFileImport::importFile(pathOf(QStringLiteral("seven.json")), *store, 0, stopped, limits),
              2);
    EXPECT_EQ(reports, (Reports{{0, 7}, {2, 7}}));
    EXPECT_EQ(storedTexts(), (std::vector<QString>{"0", "1"}));

    // A stop asked while the file is checked adds nothing.
    std::stop_source early;
    early.request_stop();
    EXPECT_EQ(SnippetFileImport::importFile(pathOf(QStringLiteral("seven.json")), *store, 0,
                                            {early.get_token(), {}}, limits),
              0);
    EXPECT_EQ(storedSnippets().size(), 2u);

    // Without a stop every batch reports, the last with the whole file.
    reports.clear();
    SnippetFileImport::Run whole{
        {}, [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); }};
    EXPECT_EQ(SnippetFileImport::importFile(pathOf(QStringLiteral("seven.json")), *store, 0, whole, limits),
              7);
    EXPECT_EQ(reports, (Reports{{0, 7}, {2, 7}, {4, 7}, {6, 7}, {7, 7}}));
}

} // namespace tulvo::panel_testing
