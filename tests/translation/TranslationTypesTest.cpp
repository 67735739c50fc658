// The vocabulary of translation: results compared and hashed over every field, which failures pass
// when tried again, and the streaming form of an engine that cannot stream.

#include "translation/TranslationTypes.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace translation_types_test {

// Answers every request with its text upper-cased, and counts its calls.
class UpperCasingEngine final : public TranslationProviding {
public:
    QString id() const override { return QStringLiteral("upper"); }
    QString displayName() const override { return QStringLiteral("Upper"); }
    TranslationAnswer translate(const std::vector<TranslationRequest>& requests,
                                const std::optional<QString>&, const QString& target,
                                std::stop_token) override
    {
        ++calls;
        std::vector<TranslationResult> results;
        for (const TranslationRequest& request : requests)
            results.push_back({request.id, request.text, request.text.toUpper(), std::nullopt, target});
        return results;
    }
    using TranslationProviding::translate;

    int calls = 0;
};

} // namespace translation_types_test

using namespace translation_types_test;

TEST(TranslationTypes, ResultsCompareAndHashOverEveryField)
{
    const TranslationResult result{u"0"_qs, u"Hallo"_qs, u"Hello"_qs, u"de"_qs, u"en"_qs};
    TranslationResult same = result;
    EXPECT_EQ(result, same);
    EXPECT_EQ(qHash(result), qHash(same));

    TranslationResult unknownSource = result;
    unknownSource.sourceLanguage = std::nullopt;
    TranslationResult emptySource = result;
    emptySource.sourceLanguage = QString();
    EXPECT_NE(unknownSource, emptySource);
    EXPECT_NE(qHash(unknownSource), qHash(emptySource));

    TranslationResult otherTarget = result;
    otherTarget.targetText = u"Hi"_qs;
    EXPECT_NE(result, otherTarget);
}

TEST(TranslationTypes, OnlyNetworkFailuresAndCancellationAreTransient)
{
    struct Case {
        TranslationError error;
        bool transient;
    };
    const Case cases[] = {
        {TranslationError::network(QString()), true},
        {TranslationError::network(u"timed out"_qs), true},
        {TranslationError::cancelled(), true},
        {TranslationError::provider(u"quota"_qs), false},
        {TranslationError::unavailable(), false},
        {TranslationError::missingCredentials(), false},
        {TranslationError::other(u"read failed"_qs), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.isTransient(), c.transient) << static_cast<int>(c.error.kind);
}

TEST(TranslationTypes, ErrorsDifferByKindAndValues)
{
    EXPECT_NE(TranslationError::languagePackMissing(std::nullopt, u"de"_qs),
              TranslationError::languagePackMissing(u"en"_qs, u"de"_qs));
    EXPECT_NE(TranslationError::languagePackMissing(u"en"_qs, u"de"_qs),
              TranslationError::unsupportedPair(u"en"_qs, u"de"_qs));
    EXPECT_EQ(TranslationError::unsupportedPair(u"en"_qs, u"de"_qs),
              TranslationError::unsupportedPair(u"en"_qs, u"de"_qs));
}

TEST(TranslationTypes, AnEngineThatCannotStreamAnswersTheStreamingFormWithoutPartials)
{
    UpperCasingEngine engine;
    int partials = 0;
    const TranslationAnswer answer = engine.translate({{u"0"_qs, u"hi"_qs}}, std::nullopt, u"en"_qs,
                                                      [&](const QString&) { ++partials; }, {});
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->size(), 1u);
    EXPECT_EQ(answer->front().targetText, u"HI"_qs);
    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(partials, 0);
}

} // namespace tulvo
