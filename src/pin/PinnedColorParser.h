#pragma once

// Reads the colours of a copied text: hex codes ("#f80", "#FF8800", "#FF880080"), CSS colour
// functions (rgb, rgba, hsl, hsla, with commas, spaces or a slash), one or several per line, a line
// optionally labelled ("primary: #f80", "--brand-blue = rgb(0 80 255)"). All or nothing: a text with
// anything that is not a colour, a malformed label or more than maxColors colours gives none.
//
// Three- and four-digit hex codes made only of decimal digits ("#123", "#2024", "#000") are taken for
// numbers, not colours.
//
// Pure functions; any thread.

#include "pin/PinnedContentPayload.h"

#include <QString>

#include <optional>
#include <vector>

namespace tulvo::PinnedColorParser {

// The most colours one text may hold.
inline constexpr int maxColors = 24;
// The longest label, in characters.
inline constexpr int maxLabelLength = 40;

// Every colour of the text in order, or none when the text as a whole is not a colour list. A line
// holding exactly one colour gives that colour its label as its name.
std::vector<PinnedColor> parse(const QString& text);
// The colours as a payload; none when the text holds none.
std::optional<PinnedColorPayload> payload(const QString& text);

} // namespace tulvo::PinnedColorParser
