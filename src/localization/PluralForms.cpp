#include "localization/PluralForms.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <limits>

namespace tulvo {

struct PluralForms::Rules {
    std::unique_ptr<icu::PluralRules> rules;
};

PluralForms::PluralForms(const QString& languageCode) : m_rules(std::make_unique<Rules>())
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(languageCode.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus()) locale = icu::Locale::getEnglish();
    status = U_ZERO_ERROR;
    m_rules->rules.reset(icu::PluralRules::forLocale(locale, status));
    if (U_FAILURE(status)) m_rules->rules.reset();
}

PluralForms::~PluralForms() = default;

QString PluralForms::category(std::int64_t count) const
{
    if (!m_rules->rules) return count == 1 ? QStringLiteral("one") : QStringLiteral("other");
    // ICU's integer selection takes 32 bits; larger counts are decided as decimals, which keeps
    // them exact well past any count of clips.
    const icu::UnicodeString name =
        count >= std::numeric_limits<std::int32_t>::min() && count <= std::numeric_limits<std::int32_t>::max()
            ? m_rules->rules->select(static_cast<std::int32_t>(count))
            : m_rules->rules->select(static_cast<double>(count));
    return QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
}

QString PluralForms::category(std::uint64_t count) const
{
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return category(std::numeric_limits<std::int64_t>::max());
    return category(static_cast<std::int64_t>(count));
}

QStringList PluralForms::countCategories() const
{
    if (!m_rules->rules) return {QStringLiteral("one"), QStringLiteral("other")};
    // A form reached only by fractions (Russian's "other") is no form of a count: a form is kept when
    // one of its whole-number samples selects it.
    constexpr int32_t kSamples = 32;
    QStringList categories;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::StringEnumeration> keywords(m_rules->rules->getKeywords(status));
    if (U_FAILURE(status) || !keywords) return {QStringLiteral("other")};
    while (const icu::UnicodeString* keyword = keywords->snext(status)) {
        if (U_FAILURE(status)) break;
        const QString name(reinterpret_cast<const QChar*>(keyword->getBuffer()), keyword->length());
        std::array<double, kSamples> samples{};
        UErrorCode sampleStatus = U_ZERO_ERROR;
        const int32_t count = m_rules->rules->getSamples(*keyword, samples.data(), kSamples, sampleStatus);
        for (int32_t i = 0; U_SUCCESS(sampleStatus) && i < count; ++i) {
            const double sample = samples[static_cast<std::size_t>(i)];
            if (sample != std::floor(sample) || std::abs(sample) > 1e15) continue;
            if (category(static_cast<std::int64_t>(sample)) == name) {
                categories.append(name);
                break;
            }
        }
    }
    return categories;
}

} // namespace tulvo
