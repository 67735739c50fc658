#include "StoreFailure.h"

namespace tulvo {

std::optional<ClipStoreError> StoreFailure::storeError() const
{
    if (const auto* error = std::get_if<ClipStoreError>(&value)) return *error;
    return std::nullopt;
}

QString StoreFailure::description() const
{
    if (const auto error = storeError()) return QStringLiteral("ClipStoreError.") + rawName(*error);
    const LowerLayer& lower = *lowerLayer();
    const QString layer =
        lower.layer == Layer::database ? QStringLiteral("database") : QStringLiteral("file");
    return QStringLiteral("%1 error %2: %3").arg(layer).arg(lower.code).arg(lower.message);
}

} // namespace tulvo
