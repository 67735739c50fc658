#include "syncdata/SyncItemSnapshot.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace tulvo {
namespace syncitemsnapshottest {

SyncItemSnapshot snapshotWithTwoReps()
{
    SyncItemSnapshot snapshot;
    snapshot.syncUUID = QStringLiteral("0E8B3A5C-1D2F-4A6B-9C7D-8E9F0A1B2C3D");
    snapshot.kind = QStringLiteral("text");
    snapshot.preview = QStringLiteral("hello");
    snapshot.contentHash = QStringLiteral("hash");
    snapshot.updatedAt = 2000;
    snapshot.reps = {{QStringLiteral("public.utf8-plain-text"), "hello", false},
                     {QStringLiteral("public.html"), "<b>hello</b>", false}};
    return snapshot;
}

} // namespace syncitemsnapshottest

using namespace syncitemsnapshottest;

TEST(SyncRepTest, KeyedFormRoundTrips)
{
    const SyncRep rep{QStringLiteral("public.png"), QByteArray("\x89PNG\0\x01", 6), true};
    const QVariantMap keyed = rep.keyed();
    EXPECT_EQ(keyed.keys(), (QStringList{"data", "isCanonical", "uti"}));
    EXPECT_EQ(SyncRep::fromKeyed(keyed), rep);
}

TEST(SyncRepTest, KeyedFormMissingOrMistypedKeyIsRefused)
{
    const QVariantMap complete = SyncRep{QStringLiteral("public.utf8-plain-text"), "text", false}.keyed();
    struct Case {
        const char* name;
        QString key;
        std::optional<QVariant> replacement; // nothing: the key is removed
        DecodingError::Kind kind;
    };
    const Case cases[] = {
        {"no uti", "uti", std::nullopt, DecodingError::Kind::keyNotFound},
        {"no data", "data", std::nullopt, DecodingError::Kind::keyNotFound},
        {"no flag", "isCanonical", std::nullopt, DecodingError::Kind::keyNotFound},
        {"uti as bytes", "uti", QVariant(QByteArray("public.text")), DecodingError::Kind::typeMismatch},
        {"data as text", "data", QVariant(QStringLiteral("text")), DecodingError::Kind::typeMismatch},
        {"flag as number", "isCanonical", QVariant(1), DecodingError::Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        QVariantMap keyed = complete;
        if (c.replacement)
            keyed.insert(c.key, *c.replacement);
        else
            keyed.remove(c.key);
        const Decoded<SyncRep> decoded = SyncRep::fromKeyed(keyed);
        ASSERT_FALSE(decoded.has_value()) << c.name;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.name;
        EXPECT_EQ(decoded.error().codingPath, std::vector<std::string>{c.key.toStdString()}) << c.name;
    }
}

TEST(SyncItemSnapshotTest, EqualityAndHashCoverEveryFieldAndTheOrderOfReps)
{
    const SyncItemSnapshot snapshot = snapshotWithTwoReps();
    SyncItemSnapshot copy = snapshot;
    EXPECT_EQ(copy, snapshot);
    EXPECT_EQ(qHash(copy), qHash(snapshot));

    std::swap(copy.reps[0], copy.reps[1]);
    EXPECT_NE(copy, snapshot);
    EXPECT_NE(qHash(copy), qHash(snapshot));

    // An absent optional and an empty one are different values.
    SyncItemSnapshot withEmptyThumbnail = snapshot;
    withEmptyThumbnail.thumbPNG = QByteArray();
    EXPECT_NE(withEmptyThumbnail, snapshot);
    EXPECT_NE(qHash(withEmptyThumbnail), qHash(snapshot));

    SyncItemSnapshot otherAssetSize = snapshot;
    otherAssetSize.assetByteSize = 0;
    EXPECT_NE(otherAssetSize, snapshot);
    EXPECT_NE(qHash(otherAssetSize), qHash(snapshot));
}

TEST(SyncItemSnapshotTest, GroupClockFallsBackToUpdatedAt)
{
    SyncItemSnapshot snapshot = snapshotWithTwoReps();
    snapshot.clocks = snapshot.clocks.bumping(SyncFieldGroup::metadata, 1500);
    EXPECT_EQ(snapshot.groupClock(SyncFieldGroup::metadata), 1500);
    EXPECT_EQ(snapshot.groupClock(SyncFieldGroup::content), 2000);
    EXPECT_EQ(snapshot.groupClock(SyncFieldGroup::lifecycle), 2000);
}

} // namespace tulvo
