#include "localization/PluralForms.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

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

} // namespace tulvo
