#include "ContentHash.h"

#include "PlainText.h"
#include "TextRules.h"
#include "UTI.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

namespace tulvo {

namespace TextNormalizer {

QString normalize(QStringView text)
{
    QString s = text.toString();
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text::nfc(text::trimmedWhitespaceAndNewlines(s));
}

} // namespace TextNormalizer

namespace ContentHash {

namespace {

QString framedDigest(const char* domain, const QByteArray& bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
              EVP_DigestUpdate(context, domain, std::char_traits<char>::length(domain)) == 1 &&
              EVP_DigestUpdate(context, "\n", 1) == 1 &&
              EVP_DigestUpdate(context, bytes.constData(), static_cast<size_t>(bytes.size())) == 1 &&
              EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
    EVP_MD_CTX_free(context);
    // SHA-256 is always available in OpenSSL's default provider; failing here means the library is
    // broken, and an empty identity would merge unrelated clips.
    if (!ok || length != 32) qFatal("SHA-256 digest failed");
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(length)).toHex());
}

// Orders two texts by their Unicode scalar values (not by UTF-16 units, which sort characters
// beyond the BMP before U+E000...U+FFFF).
bool scalarLess(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = a[i].unicode();
        char32_t cb = b[j].unicode();
        if (QChar::isHighSurrogate(ca) && i + 1 < a.size() && a[i + 1].isLowSurrogate()) {
            ca = QChar::surrogateToUcs4(a[i].unicode(), a[i + 1].unicode());
            ++i;
        }
        if (QChar::isHighSurrogate(cb) && j + 1 < b.size() && b[j + 1].isLowSurrogate()) {
            cb = QChar::surrogateToUcs4(b[j].unicode(), b[j + 1].unicode());
            ++j;
        }
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    return i == a.size() && j < b.size();
}

// Whether canonically equivalent texts keep their given order or are ordered by their own
// spellings.
enum class EquivalentTexts { keepGivenOrder, orderBySpelling };

// Indices of the texts in ascending order. Canonically equivalent texts compare equal (they are
// compared in their composed forms); among them `equivalents` decides.
template <typename TextAt>
std::vector<size_t> sortedIndices(size_t count, TextAt textAt, EquivalentTexts equivalents)
{
    std::vector<QString> keys;
    std::vector<size_t> order;
    keys.reserve(count);
    order.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        keys.push_back(text::nfc(textAt(i)));
        order.push_back(i);
    }
    std::ranges::stable_sort(order, [&](size_t a, size_t b) {
        if (scalarLess(keys[a], keys[b])) return true;
        if (equivalents == EquivalentTexts::keepGivenOrder || scalarLess(keys[b], keys[a])) return false;
        return scalarLess(textAt(a), textAt(b));
    });
    return order;
}

} // namespace

QString text(QStringView text)
{
    return framedDigest("text", TextNormalizer::normalize(text).toUtf8());
}

QString textData(const QByteArray& data)
{
    if (data.size() > textDataDecodeLimit) return framedDigest("text", data);
    const std::optional<QString> decoded = PlainTextDecoding::decode(data, UTI::plainText);
    if (!decoded) return framedDigest("text", data);
    return text(*decoded);
}

QString image(const QByteArray& data)
{
    return framedDigest("image", data);
}

QString fileURLs(const QStringList& paths)
{
    QByteArray joined;
    bool first = true;
    // Composed and decomposed spellings of one name are different files on Linux file systems; the
    // spelling orders them so the hash does not depend on the order the paths arrived in.
    const auto pathAt = [&](size_t i) -> const QString& { return paths[static_cast<qsizetype>(i)]; };
    for (size_t index :
         sortedIndices(static_cast<size_t>(paths.size()), pathAt, EquivalentTexts::orderBySpelling)) {
        if (!first) joined += '\n';
        first = false;
        joined += pathAt(index).toUtf8();
    }
    return framedDigest("file", joined);
}

QString representations(const std::vector<Representation>& representations)
{
    QByteArray joined;
    const auto utiAt = [&](size_t i) -> const QString& { return representations[i].uti; };
    for (size_t index : sortedIndices(representations.size(), utiAt, EquivalentTexts::keepGivenOrder)) {
        const Representation& rep = representations[index];
        joined += rep.uti.toUtf8();
        joined += '\n';
        joined += rep.data;
        joined += '\n';
    }
    return framedDigest("reps", joined);
}

} // namespace ContentHash

} // namespace tulvo
