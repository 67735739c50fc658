#include "ClipStore.h"

#include "core/MainQueue.h"

#include <memory>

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

const ClipItem* ImportOutcome::insertedClip() const
{
    if (const auto* inserted = std::get_if<Inserted>(&value)) return &inserted->clip;
    return nullptr;
}

// What a store without its own support for these answers.

StoreResult<std::vector<ClipItem>> ClipStore::largestClips(int, const std::optional<CategoryRule>&)
{
    return std::vector<ClipItem>{};
}

StoreResult<std::vector<SnippetFolder>> ClipStore::snippetFolders()
{
    return std::vector<SnippetFolder>{};
}

AsyncStream<std::vector<SnippetFolder>> ClipStore::observeSnippetFolders()
{
    auto [stream, continuation] = AsyncStream<std::vector<SnippetFolder>>::makeStream();
    continuation.yield({});
    continuation.finish();
    return std::move(stream);
}

Subscription ClipStore::observeSnippetFolders(MainQueue& mainQueue,
                                              std::function<void(std::vector<SnippetFolder>)> onFolders)
{
    // As the stream above: one empty list.
    auto lifetime = std::make_shared<Lifetime>();
    mainQueue.async(*lifetime, [onFolders = std::move(onFolders)] {
        if (onFolders) onFolders({});
    });
    return Subscription([lifetime] { lifetime->end(); });
}

StoreResult<SnippetFolder> ClipStore::createSnippetFolder(const QString&)
{
    return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
}

StoreResult<void> ClipStore::renameSnippetFolder(const QString&, const QString&)
{
    return {};
}

StoreResult<void> ClipStore::setSnippetFolderOrder(const std::vector<QString>&)
{
    return {};
}

StoreResult<void> ClipStore::deleteSnippetFolder(const QString&)
{
    return {};
}

StoreResult<void> ClipStore::setSnippetFolder(const ClipIDs&, const std::optional<QString>&)
{
    return {};
}

StoreResult<std::int64_t> ClipStore::reclaimOrphans()
{
    return std::int64_t{0};
}

} // namespace tulvo
