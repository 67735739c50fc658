#pragma once

// The payload of a translated-text element: one block of text recognised in the image, its
// translation, and how the block shows.
//
// JSON: {"source", "target", "sourceLanguage"?, "targetLanguage", "showsSource", "fontSizeLocked",
// "marker"?, "isHidden"}; the two optional texts are left out when absent and may be missing or null
// on reading; every other key is required.

#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>

namespace tulvo::annotation {

struct TranslatedBlock {
    QString source;
    QString target;
    std::optional<QString> sourceLanguage;
    QString targetLanguage;
    bool showsSource = false;
    // Set when the user chose the block's font size by hand.
    bool fontSizeLocked = false;
    // A prefix the target begins with, such as a list item's number.
    std::optional<QString> marker;
    bool isHidden = false;

    // The source when asked for or when there is no translation; else the translation.
    QString displayedText() const;
    // The translation without its marker, trimmed of spaces and tabs (line breaks stay); the target
    // unchanged when there is no marker or the target does not begin with it.
    QString translationBody() const;

    bool operator==(const TranslatedBlock& other) const;
};

std::size_t hashValue(const TranslatedBlock& block);

nlohmann::json toJson(const TranslatedBlock& block);
Decoded<TranslatedBlock> translatedBlockFromJson(const nlohmann::json& value, const coding::CodingPath& path);

namespace TranslatedBlockText {
// The translations, trimmed, the empty ones left out, one a line: the text copied for a document's
// translated blocks.
QString joined(const QList<TranslatedBlock>& blocks);
} // namespace TranslatedBlockText

} // namespace tulvo::annotation
