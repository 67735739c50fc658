#pragma once

// What the link fetches read out of what a web site sends: the page title, the icon links a home
// page declares (best first), and the rules for accepting and storing an icon. The HTML is never
// parsed as a document: regular expressions find the few tags that matter, and nothing in the page
// is run or loaded.
//
// Pure functions; callable from any thread.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tulvo::LinkPageScan {

// The title of an HTML page: the first "og:title" meta tag's content when the page has one, else
// the text of the first <title> element; entities decoded and white space collapsed. None when the
// page has neither; an empty string when the title is empty. `contentType` is the response's
// Content-Type header; its charset, else the page's own declaration, else UTF-8 decodes the bytes.
// A response that declares a type other than HTML or XHTML has no title.
std::optional<QString> pageTitle(const QByteArray& body, const QByteArray& contentType);

// The value of attribute `name` in one tag: the first case-insensitive match of the name followed by
// "=" and a single- or double-quoted value. The name needs no word boundary, so it may match the end
// of a longer attribute name; unquoted values are not found.
std::optional<QString> attribute(const QString& name, const QString& tag);

// A page icon's rank: 100 for an apple-touch icon, plus the first declared size (at most 512).
int iconScore(const QString& rel, const std::optional<QString>& sizes);

// The icon URLs that the `<link rel="...icon...">` tags of a home page declare, resolved against
// `base`, best first (equal scores in document order). The body is read as UTF-8; a multi-byte
// character cut at the end of what was read is dropped, any other invalid byte gives no links.
QStringList iconLinks(const QByteArray& body, const QUrl& base);

// HTML character references (named basics, decimal and hexadecimal) replaced by their characters.
QString decodeEntities(const QString& text);

// The key a host name is cached under: the name in lower case.
QString hostKey(const QString& host);

// The icon file of a host key: every character other than a-z, 0-9, ".", "_" and "-" replaced by
// "_", then ".png". The name never holds a path separator or a control character.
QString iconFileName(const QString& key);

// Icon sizes: smaller than 8 on either side is refused; a longer side above `maxPixel` is reduced
// to it, keeping the proportions (rounded to the nearest pixel, halves away from zero).
inline constexpr int kMinimumIconSide = 8;
inline constexpr int kMaximumIconSide = 320;
bool isAcceptedIconSize(const QSize& size);
QSize downsizedSize(const QSize& size, int maxPixel);
QImage downsized(const QImage& image, int maxPixel);

} // namespace tulvo::LinkPageScan
