#include "translation/ApertiumPairs.h"

#include "translation/TranslationLanguagePolicy.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace tulvo::apertium {

namespace pairs_detail {

struct LanguageCode {
    std::u16string_view apertium;
    std::u16string_view program;
};

// Apertium's codes in Debian's pairs, three-letter and two-letter; the program's code of each.
constexpr std::array kLanguages{
    LanguageCode{u"afr", u"af"}, LanguageCode{u"af", u"af"},    LanguageCode{u"arg", u"an"},
    LanguageCode{u"an", u"an"},  LanguageCode{u"ast", u"ast"},  LanguageCode{u"bel", u"be"},
    LanguageCode{u"be", u"be"},  LanguageCode{u"bre", u"br"},   LanguageCode{u"br", u"br"},
    LanguageCode{u"bul", u"bg"}, LanguageCode{u"bg", u"bg"},    LanguageCode{u"cat", u"ca"},
    LanguageCode{u"ca", u"ca"},  LanguageCode{u"dan", u"da"},   LanguageCode{u"da", u"da"},
    LanguageCode{u"deu", u"de"}, LanguageCode{u"de", u"de"},    LanguageCode{u"eng", u"en"},
    LanguageCode{u"en", u"en"},  LanguageCode{u"epo", u"eo"},   LanguageCode{u"eo", u"eo"},
    LanguageCode{u"eus", u"eu"}, LanguageCode{u"eu", u"eu"},    LanguageCode{u"fra", u"fr"},
    LanguageCode{u"fr", u"fr"},  LanguageCode{u"frp", u"frp"},  LanguageCode{u"glg", u"gl"},
    LanguageCode{u"gl", u"gl"},  LanguageCode{u"hbs", u"sh"},   LanguageCode{u"sh", u"sh"},
    LanguageCode{u"hin", u"hi"}, LanguageCode{u"hi", u"hi"},    LanguageCode{u"ind", u"id"},
    LanguageCode{u"id", u"id"},  LanguageCode{u"isl", u"is"},   LanguageCode{u"is", u"is"},
    LanguageCode{u"ita", u"it"}, LanguageCode{u"it", u"it"},    LanguageCode{u"mkd", u"mk"},
    LanguageCode{u"mk", u"mk"},  LanguageCode{u"zlm", u"ms"},   LanguageCode{u"msa", u"ms"},
    LanguageCode{u"ms", u"ms"},  LanguageCode{u"nld", u"nl"},   LanguageCode{u"nl", u"nl"},
    LanguageCode{u"nno", u"nn"}, LanguageCode{u"nn", u"nn"},    LanguageCode{u"nob", u"nb"},
    LanguageCode{u"nb", u"nb"},  LanguageCode{u"nor", u"no"},   LanguageCode{u"no", u"no"},
    LanguageCode{u"oci", u"oc"}, LanguageCode{u"oc", u"oc"},    LanguageCode{u"pol", u"pl"},
    LanguageCode{u"pl", u"pl"},  LanguageCode{u"por", u"pt"},   LanguageCode{u"pt", u"pt"},
    LanguageCode{u"ron", u"ro"}, LanguageCode{u"ro", u"ro"},    LanguageCode{u"rus", u"ru"},
    LanguageCode{u"ru", u"ru"},  LanguageCode{u"slv", u"sl"},   LanguageCode{u"sl", u"sl"},
    LanguageCode{u"spa", u"es"}, LanguageCode{u"es", u"es"},    LanguageCode{u"srd", u"sc"},
    LanguageCode{u"sc", u"sc"},  LanguageCode{u"swe", u"sv"},   LanguageCode{u"sv", u"sv"},
    LanguageCode{u"szl", u"szl"}, LanguageCode{u"ukr", u"uk"},  LanguageCode{u"uk", u"uk"},
    LanguageCode{u"urd", u"ur"}, LanguageCode{u"ur", u"ur"},
};

struct Package {
    // The program's codes of the pair, in the package's order.
    std::u16string_view first;
    std::u16string_view second;
    std::u16string_view name;
};

// Debian 12's translation pairs (the transitional dummy packages left out).
constexpr std::array kPackages{
    Package{u"af", u"nl", u"apertium-afr-nld"},  Package{u"an", u"ca", u"apertium-arg-cat"},
    Package{u"be", u"ru", u"apertium-bel-rus"},  Package{u"br", u"fr", u"apertium-br-fr"},
    Package{u"ca", u"it", u"apertium-cat-ita"},  Package{u"ca", u"sc", u"apertium-cat-srd"},
    Package{u"da", u"no", u"apertium-dan-nor"},  Package{u"en", u"gl", u"apertium-en-gl"},
    Package{u"en", u"ca", u"apertium-eng-cat"},  Package{u"en", u"es", u"apertium-eng-spa"},
    Package{u"eo", u"ca", u"apertium-eo-ca"},    Package{u"eo", u"en", u"apertium-eo-en"},
    Package{u"eo", u"es", u"apertium-eo-es"},    Package{u"eo", u"fr", u"apertium-eo-fr"},
    Package{u"es", u"gl", u"apertium-es-gl"},    Package{u"es", u"pt", u"apertium-es-pt"},
    Package{u"es", u"ro", u"apertium-es-ro"},    Package{u"eu", u"en", u"apertium-eu-en"},
    Package{u"eu", u"es", u"apertium-eu-es"},    Package{u"fr", u"es", u"apertium-fr-es"},
    Package{u"fr", u"ca", u"apertium-fra-cat"},  Package{u"fr", u"frp", u"apertium-fra-frp"},
    Package{u"sh", u"en", u"apertium-hbs-eng"},  Package{u"sh", u"mk", u"apertium-hbs-mkd"},
    Package{u"sh", u"sl", u"apertium-hbs-slv"},  Package{u"id", u"ms", u"apertium-ind-zlm"},
    Package{u"is", u"en", u"apertium-isl-eng"},  Package{u"is", u"sv", u"apertium-isl-swe"},
    Package{u"mk", u"bg", u"apertium-mkd-bul"},  Package{u"mk", u"en", u"apertium-mkd-eng"},
    Package{u"nn", u"nb", u"apertium-nno-nob"},  Package{u"oc", u"ca", u"apertium-oc-ca"},
    Package{u"oc", u"es", u"apertium-oc-es"},    Package{u"oc", u"fr", u"apertium-oci-fra"},
    Package{u"pl", u"szl", u"apertium-pol-szl"}, Package{u"pt", u"ca", u"apertium-por-cat"},
    Package{u"pt", u"gl", u"apertium-pt-gl"},    Package{u"ru", u"uk", u"apertium-rus-ukr"},
    Package{u"es", u"an", u"apertium-spa-arg"},  Package{u"es", u"ast", u"apertium-spa-ast"},
    Package{u"es", u"ca", u"apertium-spa-cat"},  Package{u"es", u"it", u"apertium-spa-ita"},
    Package{u"sc", u"it", u"apertium-srd-ita"},  Package{u"sv", u"da", u"apertium-swe-dan"},
    Package{u"sv", u"no", u"apertium-swe-nor"},  Package{u"ur", u"hi", u"apertium-urd-hin"},
};

QString text(std::u16string_view view)
{
    return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
}

// The language part of a program code ("pt-BR" -> "pt", "zh-Hans" -> "zh").
QString language(const QString& code)
{
    return TranslationLanguagePolicy::components(code).language;
}

} // namespace pairs_detail

std::optional<QString> programLanguage(QStringView apertiumCode)
{
    for (const pairs_detail::LanguageCode& known : pairs_detail::kLanguages)
        if (apertiumCode == QStringView(known.apertium)) return pairs_detail::text(known.program);
    return std::nullopt;
}

std::vector<InstalledPair> readInstalledPairs(const QString& modesFolder)
{
    static const QRegularExpression modeName(QStringLiteral("^([a-z]{2,3})-([a-z]{2,3})\\.mode$"));
    std::vector<InstalledPair> pairs;
    const QStringList files = QDir(modesFolder).entryList({QStringLiteral("*.mode")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QRegularExpressionMatch match = modeName.match(file);
        if (!match.hasMatch()) continue;
        const std::optional<QString> source = programLanguage(match.capturedView(1));
        const std::optional<QString> target = programLanguage(match.capturedView(2));
        if (!source || !target) continue;
        pairs.push_back({*source, *target, file.chopped(5)});
    }
    return pairs;
}

std::optional<InstalledPair> findPair(const std::vector<InstalledPair>& pairs, const QString& source,
                                      const QString& target)
{
    const QString from = pairs_detail::language(source);
    const QString to = pairs_detail::language(target);
    const auto found = std::ranges::find_if(
        pairs, [&](const InstalledPair& pair) { return pair.source == from && pair.target == to; });
    return found == pairs.end() ? std::nullopt : std::optional<InstalledPair>(*found);
}

std::optional<QString> debianPackage(const QString& source, const QString& target)
{
    const QString a = pairs_detail::language(source);
    const QString b = pairs_detail::language(target);
    for (const pairs_detail::Package& package : pairs_detail::kPackages) {
        const QString first = pairs_detail::text(package.first);
        const QString second = pairs_detail::text(package.second);
        if ((first == a && second == b) || (first == b && second == a)) return pairs_detail::text(package.name);
    }
    return std::nullopt;
}

} // namespace tulvo::apertium
