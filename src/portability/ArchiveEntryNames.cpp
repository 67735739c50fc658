#include "portability/ArchiveEntryNames.h"

#include <openssl/evp.h>

#include <algorithm>

namespace tulvo::ArchiveEntryNames {

namespace {

constexpr qsizetype kDigestDigits = 64;

bool hasForm(QStringView name, QLatin1StringView prefix, QLatin1StringView suffix)
{
    if (name.size() != prefix.size() + kDigestDigits + suffix.size()) return false;
    if (!name.startsWith(prefix) || !name.endsWith(suffix)) return false;
    const QStringView digits = name.mid(prefix.size(), kDigestDigits);
    return std::ranges::all_of(digits,
                               [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

} // namespace

QString sha256Hex(QByteArrayView bytes)
{
    // OpenSSL's digest: several times faster than Qt's own on the large payloads an export names.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString payload(QByteArrayView bytes)
{
    return payloadPrefix + sha256Hex(bytes) + payloadSuffix;
}

QString thumbnail(QByteArrayView bytes)
{
    return thumbnailPrefix + sha256Hex(bytes) + thumbnailSuffix;
}

bool isPayload(QStringView name)
{
    return hasForm(name, payloadPrefix, payloadSuffix);
}

bool isThumbnail(QStringView name)
{
    return hasForm(name, thumbnailPrefix, thumbnailSuffix);
}

} // namespace tulvo::ArchiveEntryNames
