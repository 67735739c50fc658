#include "portability/ArchiveEntryNames.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

// SHA-256 of "abc", the published test vector.
const QString kAbcDigest = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

TEST(ArchiveEntryNames, NamesComeFromTheDigestOfTheBytes)
{
    EXPECT_EQ(ArchiveEntryNames::payload("abc"),
              QStringLiteral("attachments/") + kAbcDigest + QStringLiteral(".bin"));
    EXPECT_EQ(ArchiveEntryNames::thumbnail("abc"),
              QStringLiteral("attachments/thumbs/") + kAbcDigest + QStringLiteral(".png"));
}

TEST(ArchiveEntryNames, OnlyTheExactFormIsAccepted)
{
    const QString payload = QStringLiteral("attachments/") + kAbcDigest + QStringLiteral(".bin");
    const QString thumb = QStringLiteral("attachments/thumbs/") + kAbcDigest + QStringLiteral(".png");
    EXPECT_TRUE(ArchiveEntryNames::isPayload(payload));
    EXPECT_TRUE(ArchiveEntryNames::isThumbnail(thumb));
    EXPECT_FALSE(ArchiveEntryNames::isPayload(thumb));
    EXPECT_FALSE(ArchiveEntryNames::isThumbnail(payload));

    const QString hostile[] = {
        QStringLiteral("attachments/../") + kAbcDigest.mid(3) + QStringLiteral(".bin"),
        QStringLiteral("/attachments/") + kAbcDigest + QStringLiteral(".bin"),
        QStringLiteral("attachments/") + kAbcDigest.toUpper() + QStringLiteral(".bin"),
        QStringLiteral("attachments/") + kAbcDigest.left(63) + QStringLiteral(".bin"),
        QStringLiteral("attachments/") + kAbcDigest + QStringLiteral("0.bin"),
        QStringLiteral("attachments/") + kAbcDigest + QStringLiteral(".bin/x"),
        QStringLiteral("attachments/") + kAbcDigest.left(62) + QStringLiteral("/x.bin"),
        QStringLiteral("manifest.json"),
        QString(),
    };
    for (const QString& name : hostile) {
        EXPECT_FALSE(ArchiveEntryNames::isPayload(name)) << name.toStdString();
        EXPECT_FALSE(ArchiveEntryNames::isThumbnail(name)) << name.toStdString();
    }
}

} // namespace
} // namespace tulvo
