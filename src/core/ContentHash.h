#pragma once

// Identity of a clip's content: SHA-256 over a domain word, a line feed and the content bytes,
// written as 64 lower-case hexadecimal digits. The domain word keeps a text, an image and a file
// list made of the same bytes apart.

#include "ClipItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tulvo {

namespace TextNormalizer {

// Line endings to line feeds, outer white space and line breaks trimmed, then NFC.
QString normalize(QStringView text);

} // namespace TextNormalizer

namespace ContentHash {

// Text representations up to this size hash like their decoded text; longer ones by raw bytes.
inline constexpr qsizetype textDataDecodeLimit = 16384;

QString text(QStringView text);
QString textData(const QByteArray& data);
QString image(const QByteArray& data);
// Order-independent: the paths are sorted first.
QString fileURLs(const QStringList& paths);
// Order-independent across types; representations of one type keep their order.
QString representations(const std::vector<Representation>& representations);

} // namespace ContentHash

} // namespace tulvo
