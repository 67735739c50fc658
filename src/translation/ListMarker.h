#pragma once

// List markers at the start of a recognised line: a bullet ("•", "-", "*", ...), a circled number or
// parenthesised ideograph ("①", "㈠"), or a short numbered token with its punctuation ("1.", "a)",
// "iv.", "三、"). Splitting the marker from the item's body lets only the body be translated and the
// marker be put back in front of the translation.
//
// Characters are user-perceived characters (extended grapheme clusters), compared in NFC. A blank is
// a space, a tab or a no-break space. Pure functions: callable from any thread.

#include <QString>
#include <QStringView>

#include <optional>

namespace tulvo {

namespace ListMarker {

struct Split {
    // The marker with its punctuation; never empty.
    QString marker;
    // The rest of the text after the marker and the blanks that follow it; never empty.
    QString body;

    bool operator==(const Split&) const = default;
};

// The marker and body of a text that begins (after blanks) with a list marker; none otherwise.
std::optional<Split> split(QStringView text);

bool startsListItem(QStringView text);

// The line that shows `marker` in front of `body`: the body alone for an empty marker; the marker, a
// space and the body, without the space after a marker ending in "、", "）", "。" or "：".
QString prefix(QStringView marker, QStringView body);

} // namespace ListMarker

} // namespace tulvo
