#include "HistoryArchiveFixture.h"

#include "core/ContentHash.h"
#include "core/UTI.h"
#include "portability/ArchiveEntryNames.h"
#include "portability/HistoryArchiveCrypto.h"
#include "portability/HistoryManifest.h"
#include "portability/ZipArchiveWriter.h"

#include <QFileInfo>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <stop_token>
#include <utility>
#include <vector>

namespace tulvo::testing {
namespace history_importer_test {

using Reports = std::vector<std::pair<std::int64_t, std::int64_t>>;
using Entries = std::vector<std::pair<QString, QByteArray>>;

HistoryManifest::Item textItem(const QString& text)
{
    HistoryManifest::Item item;
    item.kind = QStringLiteral("text");
    item.subkind = QStringLiteral("none");
    item.preview = text;
    item.plainText = text;
    item.contentHash = ContentHash::text(text);
    item.byteSize = text.toUtf8().size();
    item.createdAt = 1'600'000'000.5;
    item.lastUsedAt = 1'600'000'100.25;
    item.representations = {{UTI::plainText, text.toUtf8(), std::nullopt}};
    return item;
}

std::string manifestJson(std::vector<HistoryManifest::Item> items, std::int64_t version = 1)
{
    HistoryManifest manifest{version, 1'700'000'000.0, std::move(items)};
    return HistoryManifest::serialize(manifest.toJson());
}

class HistoryImporterTest : public HistoryArchiveFixture {
protected:
    ClipItem ingest(CapturedClip clip)
    {
        clock->advance(1);
        clip.capturedAt = clock->now();
        auto stored = source.store->ingest(clip);
        EXPECT_TRUE(stored.has_value());
        return stored ? *stored : ClipItem();
    }

    // Writes a ZIP archive of the entries, in order, at the archive path.
    void writeEntries(const Entries& entries) const
    {
        const int fd = ::open(QFile::encodeName(archivePath()).constData(),
                              O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        {
            auto zip = ZipArchiveWriter::open(fd);
            ASSERT_TRUE(zip.has_value());
            for (const auto& [name, bytes] : entries)
                ASSERT_TRUE(zip->add(name, bytes).has_value());
            ASSERT_TRUE(zip->close().has_value());
        }
        ::close(fd);
    }

    // An archive whose manifest is `head` and then `pattern` repeated up to `size` bytes in all, made
    // while it is written: a small file that inflates to as much as the test likes.
    void writeInflatingManifest(const std::string& head, const std::string& pattern, std::int64_t size) const
    {
        const int fd = ::open(QFile::encodeName(archivePath()).constData(),
                              O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        {
            auto zip = ZipArchiveWriter::open(fd);
            ASSERT_TRUE(zip.has_value());
            const auto provider = [&](std::int64_t position,
                                      std::int64_t want) -> std::expected<QByteArray, ArchiveWriteError> {
                QByteArray piece(qsizetype(std::min(want, size - position)), Qt::Uninitialized);
                for (qsizetype i = 0; i < piece.size(); ++i) {
                    const std::int64_t at = position + i - std::int64_t(head.size());
                    piece[i] =
                        at < 0 ? head[std::size_t(position + i)] : pattern[std::size_t(at) % pattern.size()];
                }
                return piece;
            };
            ASSERT_TRUE(zip->add(QStringLiteral("manifest.json"), size, provider).has_value());
            ASSERT_TRUE(zip->close().has_value());
        }
        ::close(fd);
    }

    void writeArchive(const std::vector<HistoryManifest::Item>& items, Entries entries = {}) const
    {
        entries.emplace_back(QStringLiteral("manifest.json"), QByteArray::fromStdString(manifestJson(items)));
        writeEntries(entries);
    }

    // A store with a few clips of every sort the archive carries: text with title and source, an image
    // with a large payload and a thumbnail, a snippet in a folder with an abbreviation.
    void fillSource()
    {
        const ClipItem text = ingest(ClipBuilder::text(QStringLiteral("hello"))
                                         .source(QStringLiteral("org.app"), QStringLiteral("App")));
        ASSERT_TRUE(source.store->setCustomTitle(text.id, QStringLiteral("Greeting")).has_value());
        const QByteArray image(50000, 'p');
        ingest(ClipBuilder::data(UTI::png, image, ClipKind::image)
                   .contentHash(ContentHash::image(image))
                   .thumbnail("thumbnail bytes"));
        auto folder = source.store->createSnippetFolder(QStringLiteral("Work"));
        ASSERT_TRUE(folder.has_value());
        clock->advance(1);
        auto snippet = source.store->addSnippet(
            ClipBuilder::text(QStringLiteral("Best regards")).capturedAt(clock->now()), std::nullopt);
        ASSERT_TRUE(snippet.has_value());
        ASSERT_TRUE(source.store->setSnippetFolder({snippet->id}, folder->id).has_value());
        ASSERT_TRUE(source.store->setTextExpansion(snippet->id, QStringLiteral(";br"), true).has_value());
    }

    void expectRefused(HistoryArchiveError expected, const std::optional<QString>& password = std::nullopt,
                       HistoryImportLimits limits = {})
    {
        const auto summary = importInto(target, password, {}, {}, limits);
        ASSERT_FALSE(summary.has_value());
        EXPECT_EQ(summary.error().archiveError(), expected);
        EXPECT_TRUE(target.clips().empty()); // nothing half-imported
    }
};

// Export, then import into an empty history: the same clips with the same content, times, titles,
// sources, thumbnails and snippet settings. A second import skips them all.
TEST_F(HistoryImporterTest, ARoundTripGivesTheSameItemsAndASecondImportSkipsAll)
{
    fillSource();
    ASSERT_TRUE(exportSource().has_value());

    Reports reports;
    const auto first = importInto(target, std::nullopt, [&](std::int64_t done, std::int64_t total) {
        reports.emplace_back(done, total);
    });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (HistoryImporter::Summary{3, 0, 0}));
    EXPECT_EQ(reports, (Reports{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    const std::vector<ClipItem> before = source.clips();
    const std::vector<ClipItem> after = target.clips();
    ASSERT_EQ(after.size(), before.size());
    const auto folders = target.store->snippetFolders();
    ASSERT_TRUE(folders.has_value());
    ASSERT_EQ(folders->size(), 1u);
    EXPECT_EQ(folders->front().name, QStringLiteral("Work"));
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].preview.toStdString());
        EXPECT_EQ(after[i].kind, before[i].kind);
        EXPECT_EQ(after[i].subkind, before[i].subkind);
        EXPECT_EQ(after[i].preview, before[i].preview);
        EXPECT_EQ(after[i].customTitle, before[i].customTitle);
        EXPECT_EQ(after[i].source, before[i].source);
        EXPECT_EQ(after[i].contentHash, before[i].contentHash);
        EXPECT_EQ(after[i].byteSize, before[i].byteSize);
        EXPECT_EQ(after[i].createdAt, before[i].createdAt);
        EXPECT_EQ(after[i].lastUsedAt, before[i].lastUsedAt);
        EXPECT_EQ(after[i].isSnippet, before[i].isSnippet);
        EXPECT_EQ(after[i].snippetAbbreviation, before[i].snippetAbbreviation);
        EXPECT_EQ(after[i].snippetExpansionEnabled, before[i].snippetExpansionEnabled);
        EXPECT_EQ(after[i].snippetFolderID.has_value(), before[i].snippetFolderID.has_value());
        EXPECT_EQ(target.store->representations(after[i].id), source.store->representations(before[i].id));
        EXPECT_EQ(after[i].thumbPath.has_value(), before[i].thumbPath.has_value());
        if (after[i].thumbPath && before[i].thumbPath) {
            EXPECT_EQ(fileBytes(*after[i].thumbPath), fileBytes(*before[i].thumbPath));
        }
    }

    reports.clear();
    const auto second = importInto(target, std::nullopt, [&](std::int64_t done, std::int64_t total) {
        reports.emplace_back(done, total);
    });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, (HistoryImporter::Summary{0, 3, 0}));
    EXPECT_EQ(reports, (Reports{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    // The content hash computed from the bytes is the one capture gave: the source skips all too.
    EXPECT_EQ(importInto(source), (HistoryImporter::Summary{0, 3, 0}));
    expectNoTemporaries({QStringLiteral("History.tulvo")});
}

TEST_F(HistoryImporterTest, ASealedArchiveNeedsItsPasswordAndLeavesNoPlainCopy)
{
    fillSource();
    ASSERT_TRUE(exportSource(QStringLiteral("right")).has_value());
    EXPECT_TRUE(HistoryImporter::isEncryptedArchive(archivePath()));

    expectRefused(HistoryArchiveError::passwordRequired);
    expectRefused(HistoryArchiveError::passwordRequired, QString());
    expectRefused(HistoryArchiveError::wrongPassword, QStringLiteral("wrong"));
    expectNoTemporaries({QStringLiteral("History.tulvo")});

    EXPECT_EQ(importInto(target, QStringLiteral("right")), (HistoryImporter::Summary{3, 0, 0}));
    expectNoTemporaries({QStringLiteral("History.tulvo")});

    // Cut inside the header: damaged whatever the password; shorter than the magic: not sealed at all.
    const QByteArray sealed = fileBytes(archivePath());
    writeFile(archivePath(), sealed.left(20));
    const auto damaged = importInto(source, QStringLiteral("right"));
    ASSERT_FALSE(damaged.has_value());
    EXPECT_EQ(damaged.error().archiveError(), HistoryArchiveError::malformedManifest);
    writeFile(archivePath(), sealed.left(5));
    const auto unsealed = importInto(source, QStringLiteral("right"));
    ASSERT_FALSE(unsealed.has_value());
    EXPECT_EQ(unsealed.error().archiveError(), HistoryArchiveError::archiveUnavailable);
    expectNoTemporaries({QStringLiteral("History.tulvo")});
}

// An archive made by the standard zip tool from a hand-written manifest imports.
TEST_F(HistoryImporterTest, AnArchiveWrittenByTheZipToolImports)
{
    const QByteArray large(20000, 'z');
    const QString ref = ArchiveEntryNames::payload(large);
    QTemporaryDir staging;
    ASSERT_TRUE(staging.isValid());
    ASSERT_TRUE(QDir(staging.path()).mkpath(QStringLiteral("attachments")));
    writeFile(staging.filePath(ref), large);
    writeFile(
        staging.filePath(QStringLiteral("manifest.json")),
        R"({"version":1,"exportedAt":1700000000,"items":[)"
        R"({"kind":"text","subkind":"none","preview":"hand made","contentHash":"whatever","byteSize":9,)"
        R"("createdAt":1600000000,"lastUsedAt":1600000001.5,"isSnippet":false,)"
        R"("representations":[{"uti":"public.utf8-plain-text","inline":"aGFuZCBtYWRl"}]},)"
        R"({"kind":"other","subkind":"none","preview":"blob","contentHash":"x","byteSize":20000,)"
        R"("createdAt":1600000002,"lastUsedAt":1600000003,"isSnippet":false,)"
        R"("representations":[{"uti":"public.data","ref":")" +
            ref.toUtf8() + R"("}]}]})");
    QProcess zip;
    zip.setWorkingDirectory(staging.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), archivePath(),
                                      QStringLiteral("manifest.json"), QStringLiteral("attachments")});
    ASSERT_TRUE(zip.waitForFinished(30000));
    ASSERT_EQ(zip.exitCode(), 0);

    EXPECT_EQ(importInto(target), (HistoryImporter::Summary{2, 0, 0}));
    const auto clips = target.clips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].preview, QStringLiteral("blob"));
    EXPECT_EQ(clips[0].lastUsedAt, 1600000003.0);
    EXPECT_EQ(target.store->representations(clips[0].id),
              (std::vector<Representation>{{QStringLiteral("public.data"), large}}));
    EXPECT_EQ(clips[1].preview, QStringLiteral("hand made"));
    EXPECT_EQ(clips[1].createdAt, 1600000000.0);
    EXPECT_EQ(clips[1].contentHash, ContentHash::text(QStringLiteral("hand made")));
}

// Hostile or broken archives are refused before anything is stored.
TEST_F(HistoryImporterTest, HostileArchivesAreRefusedWithNothingImported)
{
    const QByteArray payload(20000, 'h');
    const auto withRef = [&](const QString& ref) {
        HistoryManifest::Item item = textItem(QStringLiteral("first"));
        HistoryManifest::Item hostile = textItem(QStringLiteral("second"));
        hostile.representations = {{QStringLiteral("public.data"), std::nullopt, ref}};
        return std::vector<HistoryManifest::Item>{item, hostile};
    };
    const QStringList badRefs = {
        QStringLiteral("../../etc/passwd"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("attachments/../manifest.json"),
        QStringLiteral("manifest.json"),
        ArchiveEntryNames::payload(payload).toUpper(),
        ArchiveEntryNames::thumbnail(payload),
    };
    for (const QString& ref : badRefs) {
        SCOPED_TRACE(ref.toStdString());
        writeArchive(withRef(ref), {{QStringLiteral("attachments/") + ref, payload}});
        expectRefused(HistoryArchiveError::malformedManifest);
    }

    // A thumbnail named outside the thumbnail form.
    HistoryManifest::Item thumbed = textItem(QStringLiteral("thumbed"));
    thumbed.thumb = QStringLiteral("../thumb.png");
    writeArchive({textItem(QStringLiteral("first")), thumbed});
    expectRefused(HistoryArchiveError::malformedManifest);

    // Entries that inflate beyond the caps: one payload, all entries together, the manifest.
    const QByteArray zeros(2 * 1024 * 1024, '\0');
    writeArchive(withRef(ArchiveEntryNames::payload(zeros)), {{ArchiveEntryNames::payload(zeros), zeros}});
    expectRefused(HistoryArchiveError::malformedManifest, std::nullopt, {.maxEntryBytes = 1024 * 1024});
    expectRefused(HistoryArchiveError::malformedManifest, std::nullopt, {.maxTotalBytes = 1024 * 1024});
    expectRefused(HistoryArchiveError::manifestTooLarge, std::nullopt, {.maxManifestBytes = 100});

    // A version from the future, a damaged manifest, no manifest, no ZIP archive at all.
    writeEntries(
        {{QStringLiteral("manifest.json"), QByteArray::fromStdString(manifestJson({textItem("a")}, 2))}});
    expectRefused(HistoryArchiveError::malformedManifest);
    writeEntries({{QStringLiteral("manifest.json"),
                   QByteArray::fromStdString(manifestJson({textItem("a")})).chopped(3)}});
    expectRefused(HistoryArchiveError::malformedManifest);
    writeEntries({{QStringLiteral("other.json"), "{}"}});
    expectRefused(HistoryArchiveError::missingManifest);
    writeFile(archivePath(), "plain text, not an archive");
    expectRefused(HistoryArchiveError::archiveUnavailable);
    expectNoTemporaries({QStringLiteral("History.tulvo")});
}

// A manifest made to take the memory or the time of the import is refused by the cap it crosses,
// with that cap's error, before any of it is stored: the valid clip ahead of it is not imported.
TEST_F(HistoryImporterTest, ManifestsOverTheCapsAreRefusedWithTheirError)
{
    constexpr std::int64_t kMiB = 1024 * 1024;
    const std::string validItem = HistoryManifest::serialize(HistoryManifest::toJson(textItem("valid")));
    const std::string itemsThenValid = R"({"items":[)" + validItem + ",";
    struct Case {
        const char* name;
        std::string head;
        std::string pattern;
        std::int64_t size;
        HistoryArchiveError expected;
        HistoryImportLimits limits;
    };
    const std::vector<Case> cases = {
        {"8 MB of spaces",
         "",
         " ",
         8 * kMiB,
         HistoryArchiveError::manifestTooLarge,
         {.maxManifestBytes = kMiB}},
        {"one long string",
         itemsThenValid + R"({"kind":")",
         "a",
         4 * kMiB,
         HistoryArchiveError::manifestItemTooLarge,
         {.maxManifestValueBytes = kMiB}},
        {"an item of many small strings",
         itemsThenValid + R"({"extra":[)",
         R"("0123456789",)",
         4 * kMiB,
         HistoryArchiveError::manifestItemTooLarge,
         {.maxManifestItemBytes = kMiB}},
        {"lists nested a million deep",
         itemsThenValid + R"({"representations":)",
         "[",
         kMiB,
         HistoryArchiveError::manifestTooDeep,
         {}},
        {"more clips than the cap",
         R"({"items":[)",
         validItem + ",",
         10 * std::int64_t(validItem.size() + 1),
         HistoryArchiveError::tooManyItems,
         {.maxItems = 4}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        writeInflatingManifest(test.head, test.pattern, test.size);
        if (test.size >= kMiB) {
            EXPECT_LT(QFileInfo(archivePath()).size(), test.size / 100) << "the archive is small";
        }
        expectRefused(test.expected, std::nullopt, test.limits);
    }
}

// The manifest's content hash is not trusted: the bytes decide whether a clip is already there.
TEST_F(HistoryImporterTest, TheContentHashComesFromTheImportedBytes)
{
    const ClipItem secret = ingest(ClipBuilder::text(QStringLiteral("secret")));
    HistoryManifest::Item impostor = textItem(QStringLiteral("impostor"));
    impostor.contentHash = secret.contentHash;
    HistoryManifest::Item same = textItem(QStringLiteral("secret"));
    same.contentHash = QStringLiteral("not the hash");
    writeArchive({impostor, same});

    EXPECT_EQ(importInto(source), (HistoryImporter::Summary{1, 1, 0}));
    const auto clips = source.clips();
    ASSERT_EQ(clips.size(), 2u);
    const auto imported = std::ranges::find(clips, QStringLiteral("impostor"), &ClipItem::preview);
    ASSERT_NE(imported, clips.end());
    EXPECT_EQ(imported->contentHash, ContentHash::text(QStringLiteral("impostor")));
    const auto untouched = source.store->item(secret.id);
    ASSERT_TRUE(untouched.has_value());
    EXPECT_EQ(*untouched, std::optional<ClipItem>(secret));
}

TEST_F(HistoryImporterTest, ItemsAreRebuiltByTheFormatsRules)
{
    const QByteArray large(20000, 'm');
    const QString missing = ArchiveEntryNames::payload(large);

    HistoryManifest::Item onlyMissing = textItem(QStringLiteral("only missing"));
    onlyMissing.representations = {{QStringLiteral("public.data"), std::nullopt, missing}};
    HistoryManifest::Item withInline = textItem(QStringLiteral("with inline"));
    withInline.representations.insert(withInline.representations.begin(),
                                      {QStringLiteral("public.data"), std::nullopt, missing});
    HistoryManifest::Item noPayload = textItem(QStringLiteral("no payload"));
    noPayload.representations = {{QStringLiteral("public.data"), std::nullopt, std::nullopt}};
    HistoryManifest::Item unknownKind = textItem(QStringLiteral("unknown kind"));
    unknownKind.kind = QStringLiteral("hologram");
    unknownKind.subkind = QStringLiteral("sparkly");
    unknownKind.source = HistoryManifest::Source{std::nullopt, QStringLiteral("App")};
    HistoryManifest::Item firstSnippet = textItem(QStringLiteral("snippet one"));
    firstSnippet.isSnippet = true;
    firstSnippet.snippetFolder = QStringLiteral("  Team  ");
    firstSnippet.abbreviation = QStringLiteral(";sig");
    firstSnippet.expansionEnabled = true;
    HistoryManifest::Item secondSnippet = textItem(QStringLiteral("snippet two"));
    secondSnippet.isSnippet = true;
    secondSnippet.snippetFolder = QStringLiteral("Team");
    secondSnippet.abbreviation = QStringLiteral(";SIGN"); // starts with the first's, ignoring case
    secondSnippet.expansionEnabled = true;
    HistoryManifest::Item notSnippet = textItem(QStringLiteral("not a snippet"));
    notSnippet.abbreviation = QStringLiteral(";ns");
    notSnippet.snippetFolder = QStringLiteral("Team");
    writeArchive({onlyMissing, withInline, noPayload, unknownKind, firstSnippet, secondSnippet, notSnippet});

    EXPECT_EQ(importInto(target), (HistoryImporter::Summary{5, 0, 2}));
    const auto clips = target.clips();
    const auto find = [&](const char* preview) {
        const auto found = std::ranges::find(clips, QString::fromUtf8(preview), &ClipItem::preview);
        EXPECT_NE(found, clips.end()) << preview;
        return found == clips.end() ? ClipItem() : *found;
    };
    EXPECT_EQ(target.store->representations(find("with inline").id),
              (std::vector<Representation>{{UTI::plainText, "with inline"}}));
    const ClipItem unknown = find("unknown kind");
    EXPECT_EQ(unknown.kind, ClipKind::other);
    EXPECT_EQ(unknown.subkind, ClipSubkind::none);
    EXPECT_EQ(unknown.source, (SourceApp{std::nullopt, QStringLiteral("App")}));

    const auto folders = target.store->snippetFolders();
    ASSERT_TRUE(folders.has_value());
    ASSERT_EQ(folders->size(), 1u);
    EXPECT_EQ(folders->front().name, QStringLiteral("Team"));
    const ClipItem one = find("snippet one");
    const ClipItem two = find("snippet two");
    EXPECT_EQ(one.snippetFolderID, folders->front().id);
    EXPECT_EQ(two.snippetFolderID, folders->front().id);
    EXPECT_EQ(one.snippetAbbreviation, QStringLiteral(";sig"));
    EXPECT_TRUE(one.snippetExpansionEnabled);
    EXPECT_FALSE(two.snippetAbbreviation.has_value());
    const ClipItem plain = find("not a snippet");
    EXPECT_FALSE(plain.snippetAbbreviation.has_value());
    EXPECT_FALSE(plain.snippetFolderID.has_value());
}

// An archive made elsewhere must not switch on expansion triggers the user has not seen.
TEST_F(HistoryImporterTest, AnAbbreviationIsSwitchedOnOnlyWhenTheArchiveSaysSo)
{
    struct Case {
        const char* preview;
        const char* abbreviation;
        std::optional<bool> expansionEnabled;
        bool expected;
    };
    const std::vector<Case> cases{
        {"switch absent", ";abs", std::nullopt, false},
        {"switched on", ";on", true, true},
        {"switched off", ";off", false, false},
    };
    std::vector<HistoryManifest::Item> items;
    for (const Case& c : cases) {
        HistoryManifest::Item item = textItem(QString::fromUtf8(c.preview));
        item.isSnippet = true;
        item.abbreviation = QString::fromUtf8(c.abbreviation);
        item.expansionEnabled = c.expansionEnabled;
        items.push_back(std::move(item));
    }
    writeArchive(items);

    ASSERT_EQ(importInto(target), (HistoryImporter::Summary{3, 0, 0}));
    const auto clips = target.clips();
    for (const Case& c : cases) {
        const auto found = std::ranges::find(clips, QString::fromUtf8(c.preview), &ClipItem::preview);
        ASSERT_NE(found, clips.end()) << c.preview;
        EXPECT_EQ(found->snippetAbbreviation, QString::fromUtf8(c.abbreviation)) << c.preview;
        EXPECT_EQ(found->snippetExpansionEnabled, c.expected) << c.preview;
    }
}

TEST_F(HistoryImporterTest, AnEmptyManifestReportsOnceAndAnOldVersionIsAccepted)
{
    writeEntries({{QStringLiteral("manifest.json"), QByteArray::fromStdString(manifestJson({}))}});
    Reports reports;
    EXPECT_EQ(importInto(target, QStringLiteral("ignored for a plain file"),
                         [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); }),
              (HistoryImporter::Summary{0, 0, 0}));
    EXPECT_EQ(reports, (Reports{{0, 0}}));

    writeEntries(
        {{QStringLiteral("manifest.json"), QByteArray::fromStdString(manifestJson({textItem("old")}, 0))}});
    EXPECT_EQ(importInto(target), (HistoryImporter::Summary{1, 0, 0}));
}

// A stop ends the import at the next batch: the batches stored before stay, reported item by item.
TEST_F(HistoryImporterTest, ACancelledImportStopsAtTheNextBatchAndKeepsWhatWasStored)
{
    writeArchive({textItem(QStringLiteral("one")), textItem(QStringLiteral("two")),
                  textItem(QStringLiteral("three"))});
    struct Case {
        std::int64_t batchItems;
        Reports reports;
        std::size_t stored;
    };
    for (const Case& test : {Case{1, {{0, 3}, {1, 3}}, 1}, Case{2, {{0, 3}, {1, 3}, {2, 3}}, 2}}) {
        SCOPED_TRACE(test.batchItems);
        TestHistory into(clock);
        std::stop_source stop;
        Reports reports;
        const auto summary = importInto(into, std::nullopt,
                                        [&](std::int64_t done, std::int64_t total) {
                                            reports.emplace_back(done, total);
                                            if (done == 1) stop.request_stop();
                                        },
                                        stop.get_token(), {.batchItems = test.batchItems});
        ASSERT_FALSE(summary.has_value());
        EXPECT_TRUE(summary.error().isCancelled());
        EXPECT_EQ(reports, test.reports);
        EXPECT_EQ(into.clips().size(), test.stored);
    }
}

} // namespace history_importer_test
} // namespace tulvo::testing
