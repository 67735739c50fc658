#include "HistoryArchiveFixture.h"

#include "core/ContentHash.h"
#include "core/UTI.h"
#include "portability/ArchiveEncryption.h"
#include "portability/ArchiveEntryNames.h"
#include "portability/HistoryManifest.h"

#include <nlohmann/json.hpp>

#include <stop_token>
#include <utility>
#include <vector>

namespace tulvo::testing {
namespace history_exporter_test {

class HistoryExporterTest : public HistoryArchiveFixture {
protected:
    ClipItem ingest(CapturedClip clip)
    {
        clock->advance(1);
        clip.capturedAt = clock->now();
        auto stored = source.store->ingest(clip);
        EXPECT_TRUE(stored.has_value());
        return stored ? *stored : ClipItem();
    }

    // The archive's manifest, decoded; fails the test when it does not decode.
    HistoryManifest manifest() const
    {
        const auto archive = ZipArchiveReader::open(archivePath());
        EXPECT_TRUE(archive.has_value());
        if (!archive) return {};
        const auto bytes = archive->read(QString(ArchiveEntryNames::manifest), 1 << 30);
        EXPECT_TRUE(bytes && *bytes);
        if (!bytes || !*bytes) return {};
        auto decoded = HistoryManifest::decode(**bytes);
        EXPECT_TRUE(decoded.has_value());
        return decoded ? *decoded : HistoryManifest();
    }

    QStringList entries() const
    {
        const auto archive = ZipArchiveReader::open(archivePath());
        EXPECT_TRUE(archive.has_value());
        return archive ? archive->entryNames() : QStringList();
    }
};

TEST_F(HistoryExporterTest, AnEmptyHistoryGivesOnlyTheManifestAndOneProgressReport)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    const auto summary = exportSource(
        std::nullopt, [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->itemCount, 0);
    EXPECT_EQ(reports, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}}));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("manifest.json")});
    const HistoryManifest written = manifest();
    EXPECT_EQ(written.version, 1);
    EXPECT_TRUE(written.items.empty());
    EXPECT_NEAR(written.exportedAt, QDateTime::currentSecsSinceEpoch(), 60);
    expectNoTemporaries({QStringLiteral("History.tulvo")});
}

// At most 16,384 bytes stay inline; larger payloads become entries named by their digest, each
// distinct payload once however many representations carry it; the manifest comes last.
TEST_F(HistoryExporterTest, LargePayloadsBecomeSharedEntriesAndSmallOnesStayInline)
{
    const QByteArray atLimit(16384, 'a');
    const QByteArray overLimit(16385, 'b');
    ingest(ClipBuilder::data(QStringLiteral("public.data"), atLimit));
    ingest(ClipBuilder::data(QStringLiteral("public.data"), overLimit));
    ingest(ClipBuilder::data(QStringLiteral("public.data"), overLimit)
               .representation(QStringLiteral("public.x"), "x"));

    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    const auto summary = exportSource(
        std::nullopt, [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->itemCount, 3);
    EXPECT_EQ(reports, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    const QString shared = ArchiveEntryNames::payload(overLimit);
    EXPECT_EQ(entries(), (QStringList{shared, QStringLiteral("manifest.json")}));
    const HistoryManifest written = manifest();
    ASSERT_EQ(written.items.size(), 3u);
    // Most recently used first.
    EXPECT_EQ(written.items[0].representations[0].ref, shared);
    EXPECT_EQ(written.items[0].representations[1].inlineData, QByteArray("x"));
    EXPECT_EQ(written.items[1].representations[0].ref, shared);
    EXPECT_FALSE(written.items[1].representations[0].inlineData.has_value());
    EXPECT_EQ(written.items[2].representations[0].inlineData, atLimit);
    EXPECT_FALSE(written.items[2].representations[0].ref.has_value());
}

TEST_F(HistoryExporterTest, RecordsCarryTheClipsFieldsAndThumbnails)
{
    const QByteArray png = QByteArray("\x89PNG fake thumbnail", 19);
    const ClipItem text =
        ingest(ClipBuilder::text(QStringLiteral("hello")).source(QStringLiteral("org.app"), std::nullopt));
    ASSERT_TRUE(source.store->setCustomTitle(text.id, QStringLiteral("Greeting")).has_value());
    const ClipItem image =
        ingest(ClipBuilder::data(UTI::png, QByteArray(20000, 'p'), ClipKind::image).thumbnail(png));
    auto folder = source.store->createSnippetFolder(QStringLiteral("Work"));
    ASSERT_TRUE(folder.has_value());
    clock->advance(1);
    auto snippet = source.store->addSnippet(
        ClipBuilder::text(QStringLiteral("Best regards")).capturedAt(clock->now()), std::nullopt);
    ASSERT_TRUE(snippet.has_value());
    ASSERT_TRUE(source.store->setSnippetFolder({snippet->id}, folder->id).has_value());
    ASSERT_TRUE(source.store->setTextExpansion(snippet->id, QStringLiteral(";br"), true).has_value());

    ASSERT_TRUE(exportSource().has_value());
    const HistoryManifest written = manifest();
    ASSERT_EQ(written.items.size(), 3u);

    const HistoryManifest::Item& snippetItem = written.items[0];
    EXPECT_TRUE(snippetItem.isSnippet);
    EXPECT_EQ(snippetItem.snippetFolder, QStringLiteral("Work"));
    EXPECT_EQ(snippetItem.abbreviation, QStringLiteral(";br"));
    EXPECT_EQ(snippetItem.expansionEnabled, true);

    const HistoryManifest::Item& imageItem = written.items[1];
    EXPECT_EQ(imageItem.kind, QStringLiteral("image"));
    EXPECT_EQ(imageItem.thumb, ArchiveEntryNames::thumbnail(png));
    EXPECT_TRUE(entries().contains(ArchiveEntryNames::thumbnail(png)));
    EXPECT_EQ(imageItem.expansionEnabled, false); // written for every clip
    EXPECT_FALSE(imageItem.snippetFolder.has_value());

    const HistoryManifest::Item& textItem = written.items[2];
    EXPECT_EQ(textItem.kind, QStringLiteral("text"));
    EXPECT_EQ(textItem.subkind, QStringLiteral("none"));
    EXPECT_EQ(textItem.preview, QStringLiteral("hello"));
    EXPECT_EQ(textItem.plainText, QStringLiteral("hello"));
    EXPECT_EQ(textItem.customTitle, QStringLiteral("Greeting"));
    EXPECT_EQ(textItem.source, (HistoryManifest::Source{QStringLiteral("org.app"), std::nullopt}));
    EXPECT_EQ(textItem.contentHash, ContentHash::text(QStringLiteral("hello")));
    EXPECT_EQ(textItem.byteSize, 5);
    EXPECT_EQ(textItem.createdAt, text.createdAt);
    EXPECT_EQ(textItem.lastUsedAt, text.lastUsedAt);
    EXPECT_FALSE(textItem.isSnippet);
    EXPECT_EQ(imageItem.createdAt, image.createdAt);
}

TEST_F(HistoryExporterTest, TheFilterSelectsByCreationDateAndKind)
{
    ingest(ClipBuilder::text(QStringLiteral("old text")));
    clock->advance(10 * 86400);
    ingest(ClipBuilder::text(QStringLiteral("new text")));
    ingest(ClipBuilder::data(UTI::png, "png", ClipKind::image));

    const auto exportWith = [&](HistoryExportFilter filter) {
        EXPECT_TRUE(
            HistoryExporter(source.store, 500).exportTo(archivePath(), filter, std::nullopt).has_value());
        QStringList previews;
        for (const auto& item : manifest().items)
            previews.append(item.preview);
        return previews;
    };
    EXPECT_EQ(exportWith({HistoryExportFilter::LastDays{7}, std::nullopt}),
              (QStringList{QStringLiteral("public.png"), QStringLiteral("new text")}));
    EXPECT_EQ(exportWith({HistoryExportFilter::All{}, std::set<ClipKind>{ClipKind::text}}),
              (QStringList{QStringLiteral("new text"), QStringLiteral("old text")}));
    // An empty set of kinds restricts nothing.
    EXPECT_EQ(exportWith({HistoryExportFilter::All{}, std::set<ClipKind>{}}).size(), 3);
    EXPECT_FALSE(HistoryExportFilter::all().categoryRule().has_value());
}

TEST_F(HistoryExporterTest, ASealedExportOpensToThePlainArchiveAndAnEmptyPasswordSealsNothing)
{
    ingest(ClipBuilder::text(QStringLiteral("sealed")));
    ASSERT_TRUE(exportSource(QString()).has_value());
    EXPECT_FALSE(ArchiveEncryption::isSealed(archivePath()));
    EXPECT_EQ(manifest().items.size(), 1u);

    ASSERT_TRUE(exportSource(QStringLiteral("pässword")).has_value());
    EXPECT_TRUE(fileBytes(archivePath()).startsWith("TULVOEN1"));
    expectNoTemporaries({QStringLiteral("History.tulvo")});
    const QString opened = output.filePath(QStringLiteral("opened.zip"));
    ASSERT_TRUE(ArchiveEncryption::open(archivePath(), opened, QStringLiteral("pässword")).has_value());
    const auto archive = ZipArchiveReader::open(opened);
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(archive->entryNames(), QStringList{QStringLiteral("manifest.json")});
}

// A failure before the end leaves the file at the destination as it was and no temporary anywhere.
TEST_F(HistoryExporterTest, AFailedOrCancelledExportLeavesTheDestinationAsItWas)
{
    const QByteArray large(40000, 'L'); // over the store's inline limit: kept as an attachment file
    ingest(ClipBuilder::data(QStringLiteral("public.data"), large));
    ingest(ClipBuilder::text(QStringLiteral("second")));
    writeFile(archivePath(), "previous archive");

    // Cancelled after the first clip, plain and sealed.
    for (const auto& password : {std::optional<QString>(), std::optional<QString>(QStringLiteral("pw"))}) {
        std::stop_source stop;
        const auto cancelled = exportSource(
            password,
            [&](std::int64_t done, std::int64_t) {
                if (done == 1) stop.request_stop();
            },
            stop.get_token());
        ASSERT_FALSE(cancelled.has_value());
        EXPECT_TRUE(cancelled.error().isCancelled());
        EXPECT_EQ(fileBytes(archivePath()), QByteArray("previous archive"));
        expectNoTemporaries({QStringLiteral("History.tulvo")});
    }

    // The attachment file of the large clip is gone: the store cannot deliver its representations.
    const QString hash = AttachmentStore::hash(large);
    ASSERT_TRUE(QFile::remove(source.attachmentsPath() + u'/' + hash.left(2) + u'/' + hash));
    const auto failed = exportSource(QStringLiteral("pw"));
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(std::holds_alternative<StoreFailure>(failed.error().value));
    EXPECT_EQ(fileBytes(archivePath()), QByteArray("previous archive"));
    expectNoTemporaries({QStringLiteral("History.tulvo")});
}

TEST_F(HistoryExporterTest, ADestinationInAMissingFolderIsUnavailable)
{
    const auto summary = HistoryExporter(source.store, 500)
                             .exportTo(output.filePath(QStringLiteral("none/History.tulvo")),
                                       HistoryExportFilter::all(), std::nullopt);
    ASSERT_FALSE(summary.has_value());
    EXPECT_EQ(summary.error().archiveError(), HistoryArchiveError::archiveUnavailable);
    expectNoTemporaries();
}

} // namespace history_exporter_test
} // namespace tulvo::testing
