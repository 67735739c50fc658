#pragma once

// The plural rules of one language (CLDR's, through ICU): which form of a text a count takes.
//
// A language table gives a counted text its forms as further keys, the key followed by "#" and the
// form's name: "historyExport.done" holds the form used where no other fits ("other"), and
// "historyExport.done#one" the one for a count of one in English. Immutable; any thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace tulvo {

class PluralForms {
public:
    static constexpr QChar separator = u'#';

    // `languageCode`: a BCP 47 code ("en", "zh-Hant"); an unknown code has English rules.
    explicit PluralForms(const QString& languageCode);
    ~PluralForms();
    PluralForms(const PluralForms&) = delete;
    PluralForms& operator=(const PluralForms&) = delete;

    // "zero", "one", "two", "few", "many" or "other".
    QString category(std::int64_t count) const;
    QString category(std::uint64_t count) const;
    // Every form that some whole count takes in this language ("one" and "other" in English, "other"
    // alone in Japanese), in the order of the rules.
    QStringList countCategories() const;

private:
    struct Rules;
    std::unique_ptr<Rules> m_rules;
};

} // namespace tulvo
