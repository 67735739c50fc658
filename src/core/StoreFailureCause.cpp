#include "core/StoreFailureCause.h"

#include <cerrno>

namespace tulvo {

namespace {

StoreFailureCause causeOfDatabaseCode(int code)
{
    if (code == kNewerVersionCode) return StoreFailureCause::newerVersion;
    switch (code & 0xff) {
    case sqlite_code::full: return StoreFailureCause::diskFull;
    case sqlite_code::corrupt:
    case sqlite_code::notADatabase: return StoreFailureCause::damaged;
    case sqlite_code::readOnly:
    case sqlite_code::cannotOpen:
    case sqlite_code::permission: return StoreFailureCause::readOnly;
    default: return StoreFailureCause::other;
    }
}

StoreFailureCause causeOfErrno(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT: return StoreFailureCause::diskFull;
    case EROFS:
    case EACCES:
    case EPERM: return StoreFailureCause::readOnly;
    default: return StoreFailureCause::other;
    }
}

} // namespace

StoreFailureCause causeOf(const StoreFailure& failure)
{
    const StoreFailure::LowerLayer* lower = failure.lowerLayer();
    if (!lower) return StoreFailureCause::other;
    return lower->layer == StoreFailure::Layer::database ? causeOfDatabaseCode(lower->code)
                                                         : causeOfErrno(lower->code);
}

} // namespace tulvo
