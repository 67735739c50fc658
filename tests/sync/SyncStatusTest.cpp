#include "sync/SyncStatusItem.h"
#include "sync/SyncStatusModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tulvo::sync_status_testing {

using Situation = SyncStatusItem::Situation;
using Record = SyncStatusItem::Record;

TEST(SyncStatusModel, StartsUnsupportedAndAnnouncesOnlyRealChanges)
{
    SyncStatusModel model;
    EXPECT_EQ(model.availability(), SyncStatusModel::Availability::buildUnsupported);
    EXPECT_EQ(model.status(), SyncStatusModel::Status{});
    QSignalSpy availability(&model, &SyncStatusModel::availabilityChanged);
    QSignalSpy status(&model, &SyncStatusModel::statusChanged);

    model.setAvailability(SyncStatusModel::Availability::buildUnsupported);
    EXPECT_EQ(availability.count(), 0);
    model.setAvailability(SyncStatusModel::Availability::ok);
    EXPECT_EQ(availability.count(), 1);

    SyncStatusModel::Status running;
    running.isRunning = true;
    running.devices = {{u"a"_qs, u"Desk"_qs, 10, true}};
    model.setStatus(running);
    model.setStatus(running);
    EXPECT_EQ(status.count(), 1);
    EXPECT_TRUE(model.isRunning());
    // Stopping keeps what the refresh does not change.
    running.isRunning = false;
    model.setStatus(running);
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(model.status().devices.size(), 1u);
}

ClipSyncStoring::SyncItemStatusRow row(const QString& kind)
{
    ClipSyncStoring::SyncItemStatusRow row;
    row.id = 7;
    row.kind = kind;
    row.isLocalOrigin = true;
    row.hasLocalContent = true;
    return row;
}

TEST(SyncStatusItem, SituationsOfRows)
{
    struct Case {
        const char* name;
        ClipSyncStoring::SyncItemStatusRow row;
        Record record;
        Situation situation;
    };
    const auto make = [](const QString& kind, auto change) {
        ClipSyncStoring::SyncItemStatusRow r = row(kind);
        change(r);
        return r;
    };
    const Case cases[] = {
        {"excluded and never uploaded",
         make(u"text"_qs, [](auto& r) { r.excluded = r.neverUploaded = true; }), Record::excluded,
         Situation::excluded},
        {"text synced", row(u"text"_qs), Record::synced, Situation::syncedNoAsset},
        {"text pending", make(u"text"_qs, [](auto& r) { r.pendingUpload = true; }), Record::pending,
         Situation::recordPending},
        {"text never uploaded", make(u"text"_qs, [](auto& r) { r.neverUploaded = true; }),
         Record::neverUploaded, Situation::recordPending},
        {"image uploaded, local", make(u"image"_qs, [](auto& r) { r.assetState = 1; }), Record::synced,
         Situation::originalUploaded},
        {"image uploaded, remote",
         make(u"image"_qs, [](auto& r) { r.assetState = 1, r.hasLocalContent = false; }), Record::synced,
         Situation::downloadable},
        {"image never uploaded, remote",
         make(u"image"_qs, [](auto& r) { r.neverUploaded = true, r.hasLocalContent = false; }),
         Record::neverUploaded, Situation::recordPending},
        {"image record only, local", row(u"image"_qs), Record::synced, Situation::originalUploading},
        {"image record only, remote", make(u"image"_qs, [](auto& r) { r.hasLocalContent = false; }),
         Record::synced, Situation::onlyRemote},
        {"unknown kind", row(u"hologram"_qs), Record::synced, Situation::syncedNoAsset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncStatusItem item = SyncStatusItem::fromRow(c.row, {});
        EXPECT_EQ(item.record, c.record);
        EXPECT_EQ(item.situation(), c.situation);
    }
}

TEST(SyncStatusItem, KindSizeAndOrigin)
{
    ClipSyncStoring::SyncItemStatusRow image = row(u"image"_qs);
    image.byteSize = 0;
    EXPECT_FALSE(SyncStatusItem::fromRow(image, {}).byteSize);
    image.byteSize = 5;
    EXPECT_EQ(SyncStatusItem::fromRow(image, {}).byteSize, 5);

    ClipSyncStoring::SyncItemStatusRow file = row(u"fileURL"_qs);
    file.byteSize = 5;
    file.assetBytes = 900;
    file.subkind = u"documentFile"_qs;
    const SyncStatusItem fileItem = SyncStatusItem::fromRow(file, {});
    EXPECT_EQ(fileItem.byteSize, 900);
    EXPECT_TRUE(fileItem.carriesAsset);
    EXPECT_EQ(fileItem.subkind, ClipSubkind::documentFile);

    ClipSyncStoring::SyncItemStatusRow other = row(u"hologram"_qs);
    other.subkind = u"nonsense"_qs;
    const SyncStatusItem otherItem = SyncStatusItem::fromRow(other, {});
    EXPECT_EQ(otherItem.kind, ClipKind::other);
    EXPECT_EQ(otherItem.subkind, ClipSubkind::none);
    EXPECT_FALSE(otherItem.carriesAsset);

    ClipSyncStoring::SyncItemStatusRow remote = row(u"text"_qs);
    remote.isLocalOrigin = false;
    remote.originDevice = u"dev-2"_qs;
    EXPECT_EQ(SyncStatusItem::fromRow(remote, {{u"dev-2"_qs, u"Laptop"_qs}}).originName, u"Laptop"_qs);
    EXPECT_FALSE(SyncStatusItem::fromRow(remote, {{u"dev-3"_qs, u"Other"_qs}}).originName);
    remote.isLocalOrigin = true;
    EXPECT_FALSE(SyncStatusItem::fromRow(remote, {{u"dev-2"_qs, u"Laptop"_qs}}).originName);
}

} // namespace tulvo::sync_status_testing
