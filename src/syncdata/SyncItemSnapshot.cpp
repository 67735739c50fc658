#include "syncdata/SyncItemSnapshot.h"

#include "core/HashMixing.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QVariant>

namespace tulvo {

namespace {

constexpr auto kUtiKey = "uti";
constexpr auto kDataKey = "data";
constexpr auto kIsCanonicalKey = "isCanonical";

std::size_t mixOptional(std::size_t seed, const std::optional<QByteArray>& value)
{
    seed = hashing::mix(seed, std::size_t{value.has_value()});
    return value ? hashing::mix(seed, ::qHash(*value, 0)) : seed;
}

template <typename Number> std::size_t mixOptionalNumber(std::size_t seed, const std::optional<Number>& value)
{
    seed = hashing::mix(seed, std::size_t{value.has_value()});
    return value ? hashing::mix(seed, ::qHash(*value, 0)) : seed;
}

DecodingError missingKey(const char* key)
{
    return {DecodingError::Kind::keyNotFound,
            {key},
            std::string("No value associated with key \"") + key + "\"."};
}

DecodingError wrongType(const char* key, const char* expected)
{
    return {DecodingError::Kind::typeMismatch, {key}, std::string("Expected to decode ") + expected + "."};
}

} // namespace

QVariantMap SyncRep::keyed() const
{
    return {{kUtiKey, uti}, {kDataKey, data}, {kIsCanonicalKey, isCanonical}};
}

Decoded<SyncRep> SyncRep::fromKeyed(const QVariantMap& keyed)
{
    const auto uti = keyed.constFind(kUtiKey);
    if (uti == keyed.cend()) return std::unexpected(missingKey(kUtiKey));
    if (uti->typeId() != QMetaType::QString) return std::unexpected(wrongType(kUtiKey, "String"));
    const auto data = keyed.constFind(kDataKey);
    if (data == keyed.cend()) return std::unexpected(missingKey(kDataKey));
    if (data->typeId() != QMetaType::QByteArray) return std::unexpected(wrongType(kDataKey, "Data"));
    const auto isCanonical = keyed.constFind(kIsCanonicalKey);
    if (isCanonical == keyed.cend()) return std::unexpected(missingKey(kIsCanonicalKey));
    if (isCanonical->typeId() != QMetaType::Bool) return std::unexpected(wrongType(kIsCanonicalKey, "Bool"));
    return SyncRep{uti->toString(), data->toByteArray(), isCanonical->toBool()};
}

TimePoint SyncItemSnapshot::groupClock(SyncFieldGroup group) const
{
    return clocks.clock(group).value_or(updatedAt);
}

std::size_t qHash(const SyncRep& rep, std::size_t seed) noexcept
{
    seed = hashing::mix(seed, rep.uti);
    seed = hashing::mix(seed, ::qHash(rep.data, 0));
    return hashing::mix(seed, std::size_t{rep.isCanonical});
}

std::size_t qHash(const SyncItemSnapshot& s, std::size_t seed) noexcept
{
    using hashing::mix;
    seed = mix(seed, s.syncUUID);
    seed = mix(seed, s.kind);
    seed = mix(seed, s.subkind);
    seed = mix(seed, s.sourceBundle);
    seed = mix(seed, s.sourceName);
    seed = mix(seed, s.preview);
    seed = mix(seed, s.plainText);
    seed = mix(seed, s.contentHash);
    seed = mix(seed, ::qHash(s.byteSize, 0));
    seed = mix(seed, std::size_t{s.isSnippet});
    seed = mixOptionalNumber(seed, s.snippetOrder);
    seed = mix(seed, s.customTitle);
    seed = mix(seed, s.manualCategoryID);
    seed = mix(seed, s.snippetFolderID);
    seed = mix(seed, s.snippetAbbreviation);
    seed = mix(seed, std::size_t{s.snippetExpansionEnabled});
    seed = mix(seed, s.ocrText);
    seed = mix(seed, ::qHash(s.ocrStatus, 0));
    seed = mix(seed, ::qHash(s.createdAt, 0));
    seed = mix(seed, ::qHash(s.updatedAt, 0));
    seed = mix(seed, ::qHash(s.lastUsedAt, 0));
    seed = mixOptionalNumber(seed, s.deletedAt);
    seed = mix(seed, s.originDevice);
    seed = mix(seed, qHash(s.clocks, 0));
    seed = mix(seed, s.reps.size());
    for (const SyncRep& rep : s.reps)
        seed = mix(seed, qHash(rep, 0));
    seed = mix(seed, std::size_t{s.contentComplete});
    seed = mixOptional(seed, s.thumbPNG);
    seed = mixOptional(seed, s.assetKey);
    seed = mix(seed, ::qHash(s.assetState, 0));
    return mixOptionalNumber(seed, s.assetByteSize);
}

} // namespace tulvo
