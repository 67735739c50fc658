#include "annotation/UUIDCoding.h"

#include <nlohmann/json.hpp>

namespace tulvo::annotation {

namespace uuid_coding_detail {

constexpr qsizetype kUUIDTextLength = 36;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUUIDText(const QString& text)
{
    if (text.size() != kUUIDTextLength) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != u'-' : !isHexDigit(c)) return false;
    }
    return true;
}

} // namespace uuid_coding_detail

std::string uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

Decoded<QUuid> requireUUID(const nlohmann::json& object, std::string_view key, const coding::CodingPath& path)
{
    auto text = coding::requireString(object, key, path);
    if (!text) return std::unexpected(text.error());
    // QUuid also takes braced and other forms; stored ids have exactly the plain one.
    if (!uuid_coding_detail::isUUIDText(*text))
        return std::unexpected(coding::dataCorrupted(coding::appending(path, key),
                                                     "Attempted to decode UUID from invalid UUID string."));
    return QUuid::fromString(*text);
}

} // namespace tulvo::annotation
