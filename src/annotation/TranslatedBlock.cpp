#include "annotation/TranslatedBlock.h"

#include "annotation/ValueHashing.h"
#include "core/HashMixing.h"

#include <QStringList>

#include <nlohmann/json.hpp>

namespace tulvo::annotation {

namespace translated_block_detail {

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool sameOptionalText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value()) return false;
    return !a || sameText(*a, *b);
}

std::size_t mixOptionalText(std::size_t seed, const std::optional<QString>& text)
{
    seed = hashing::mix(seed, std::size_t{text.has_value()});
    return text ? hashing::mix(seed, hashText(*text)) : seed;
}

} // namespace translated_block_detail

QString TranslatedBlock::displayedText() const
{
    if (showsSource) return source;
    return target.isEmpty() ? source : target;
}

QString TranslatedBlock::translationBody() const
{
    if (!marker || !target.startsWith(*marker)) return target;
    QStringView rest = QStringView(target).sliced(marker->size());
    while (!rest.isEmpty() && translated_block_detail::isHorizontalSpace(rest.front()))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && translated_block_detail::isHorizontalSpace(rest.back()))
        rest.chop(1);
    return rest.toString();
}

bool TranslatedBlock::operator==(const TranslatedBlock& other) const
{
    using translated_block_detail::sameOptionalText;
    return sameText(source, other.source) && sameText(target, other.target) &&
           sameOptionalText(sourceLanguage, other.sourceLanguage) &&
           sameText(targetLanguage, other.targetLanguage) && showsSource == other.showsSource &&
           fontSizeLocked == other.fontSizeLocked && sameOptionalText(marker, other.marker) &&
           isHidden == other.isHidden;
}

std::size_t hashValue(const TranslatedBlock& block)
{
    using translated_block_detail::mixOptionalText;
    std::size_t h = hashText(block.source);
    h = hashing::mix(h, hashText(block.target));
    h = mixOptionalText(h, block.sourceLanguage);
    h = hashing::mix(h, hashText(block.targetLanguage));
    h = hashing::mix(h, std::size_t{block.showsSource});
    h = hashing::mix(h, std::size_t{block.fontSizeLocked});
    h = mixOptionalText(h, block.marker);
    return hashing::mix(h, std::size_t{block.isHidden});
}

nlohmann::json toJson(const TranslatedBlock& block)
{
    nlohmann::json json{{"source", coding::utf8(block.source)}, {"target", coding::utf8(block.target)}};
    if (block.sourceLanguage) json["sourceLanguage"] = coding::utf8(*block.sourceLanguage);
    json["targetLanguage"] = coding::utf8(block.targetLanguage);
    json["showsSource"] = block.showsSource;
    json["fontSizeLocked"] = block.fontSizeLocked;
    if (block.marker) json["marker"] = coding::utf8(*block.marker);
    json["isHidden"] = block.isHidden;
    return json;
}

Decoded<TranslatedBlock> translatedBlockFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto object = coding::requireObject(value, path);
    if (!object) return std::unexpected(object.error());
    TranslatedBlock block;
    auto source = coding::requireString(value, "source", path);
    if (!source) return std::unexpected(source.error());
    block.source = std::move(*source);
    auto target = coding::requireString(value, "target", path);
    if (!target) return std::unexpected(target.error());
    block.target = std::move(*target);
    auto sourceLanguage = coding::optionalString(value, "sourceLanguage", path);
    if (!sourceLanguage) return std::unexpected(sourceLanguage.error());
    block.sourceLanguage = std::move(*sourceLanguage);
    auto targetLanguage = coding::requireString(value, "targetLanguage", path);
    if (!targetLanguage) return std::unexpected(targetLanguage.error());
    block.targetLanguage = std::move(*targetLanguage);
    auto showsSource = coding::requireBool(value, "showsSource", path);
    if (!showsSource) return std::unexpected(showsSource.error());
    block.showsSource = *showsSource;
    auto fontSizeLocked = coding::requireBool(value, "fontSizeLocked", path);
    if (!fontSizeLocked) return std::unexpected(fontSizeLocked.error());
    block.fontSizeLocked = *fontSizeLocked;
    auto marker = coding::optionalString(value, "marker", path);
    if (!marker) return std::unexpected(marker.error());
    block.marker = std::move(*marker);
    auto isHidden = coding::requireBool(value, "isHidden", path);
    if (!isHidden) return std::unexpected(isHidden.error());
    block.isHidden = *isHidden;
    return block;
}

QString TranslatedBlockText::joined(const QList<TranslatedBlock>& blocks)
{
    QStringList texts;
    for (const TranslatedBlock& block : blocks) {
        QString text = block.target.trimmed();
        if (!text.isEmpty()) texts.push_back(std::move(text));
    }
    return texts.join(u'\n');
}

} // namespace tulvo::annotation
