#include "core/StoreFailureCause.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tulvo {

TEST(StoreFailureCause, IsReadFromTheLowerLayersCode)
{
    struct Case {
        StoreFailure failure;
        StoreFailureCause cause;
    };
    const Case cases[] = {
        {StoreFailure::database(13, u"database or disk is full"_qs), StoreFailureCause::diskFull},
        {StoreFailure::database(11, u"malformed"_qs), StoreFailureCause::damaged},
        // SQLITE_CORRUPT_INDEX: every extended code counts as its family.
        {StoreFailure::database(11 | (3 << 8), u"malformed index"_qs), StoreFailureCause::damaged},
        {StoreFailure::database(26, u"file is not a database"_qs), StoreFailureCause::damaged},
        {StoreFailure::database(8, u"readonly"_qs), StoreFailureCause::readOnly},
        // SQLITE_READONLY_DBMOVED, SQLITE_CANTOPEN, SQLITE_PERM.
        {StoreFailure::database(8 | (4 << 8), u"moved"_qs), StoreFailureCause::readOnly},
        {StoreFailure::database(14, u"unable to open"_qs), StoreFailureCause::readOnly},
        {StoreFailure::database(3, u"access permission denied"_qs), StoreFailureCause::readOnly},
        {StoreFailure::database(kNewerVersionCode, u"newer"_qs), StoreFailureCause::newerVersion},
        // SQLITE_BUSY, SQLITE_IOERR, SQLITE_CONSTRAINT.
        {StoreFailure::database(5, u"busy"_qs), StoreFailureCause::other},
        {StoreFailure::database(10, u"disk I/O error"_qs), StoreFailureCause::other},
        {StoreFailure::database(19, u"constraint"_qs), StoreFailureCause::other},
        {StoreFailure::file(ENOSPC, u"attachment"_qs), StoreFailureCause::diskFull},
        {StoreFailure::file(EDQUOT, u"attachment"_qs), StoreFailureCause::diskFull},
        {StoreFailure::file(EROFS, u"attachment"_qs), StoreFailureCause::readOnly},
        {StoreFailure::file(EACCES, u"attachment"_qs), StoreFailureCause::readOnly},
        {StoreFailure::file(EPERM, u"attachment"_qs), StoreFailureCause::readOnly},
        {StoreFailure::file(EIO, u"attachment"_qs), StoreFailureCause::other},
        // A file error's number is an errno, never read as SQLite's: 13 is EACCES there.
        {StoreFailure::file(13, u"thumbnail"_qs), StoreFailureCause::readOnly},
        {StoreFailure::of(ClipStoreError::notFound), StoreFailureCause::other},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(causeOf(entry.failure), entry.cause) << qPrintable(entry.failure.description());
}

} // namespace tulvo
