#include "pasteboard/SensitiveFilter.h"

#include "core/UTI.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::sensitive_filter_test {

CaptureConfig configured(CaptureConfig::Mode mode, QSet<QString> listed)
{
    CaptureConfig config;
    config.mode = mode;
    (mode == CaptureConfig::Mode::blacklist ? config.blacklist : config.whitelist) = std::move(listed);
    return config;
}

TEST(SensitiveFilter, RefusesEveryDoNotRecordMarkerWhateverTheSettings)
{
    const CaptureConfig allowing = configured(CaptureConfig::Mode::whitelist, {u"org.example.App"_qs});
    const std::optional<QString> app = u"org.example.App"_qs;
    ASSERT_TRUE(SensitiveFilter::allows({UTI::plainText, UTI::source}, app, app, allowing));
    for (const QString& marker : UTI::doNotRecordMarkers()) {
        EXPECT_FALSE(SensitiveFilter::allows({UTI::plainText, marker}, app, app, allowing))
            << marker.toStdString();
        EXPECT_FALSE(SensitiveFilter::allows({marker}, app, app, CaptureConfig::defaults()))
            << marker.toStdString();
    }
}

TEST(SensitiveFilter, WeighsSourceAndFrontmostByMode)
{
    using Mode = CaptureConfig::Mode;
    const QString listed = u"org.example.Listed"_qs;
    const QString other = u"org.example.Other"_qs;
    const QString third = u"org.example.Third"_qs;
    struct Case {
        const char* name;
        CaptureConfig config;
        std::optional<QString> source;
        std::optional<QString> frontmost;
        bool allowed;
    };
    const Case cases[] = {
        {"blacklist: neither excluded", configured(Mode::blacklist, {listed}), other, third, true},
        {"blacklist: frontmost excluded", configured(Mode::blacklist, {listed}), other, listed, false},
        {"blacklist: source excluded", configured(Mode::blacklist, {listed}), listed, other, false},
        {"blacklist: same allowed app", configured(Mode::blacklist, {listed}), other, other, true},
        {"blacklist: no source, frontmost excluded", configured(Mode::blacklist, {listed}), std::nullopt,
         listed, false},
        {"blacklist: no source, no frontmost", configured(Mode::blacklist, {listed}), std::nullopt,
         std::nullopt, true},
        {"blacklist: source excluded, no frontmost", configured(Mode::blacklist, {listed}), listed,
         std::nullopt, false},
        {"whitelist: listed source, other in front", configured(Mode::whitelist, {listed}), listed, other,
         true},
        {"whitelist: listed source in front", configured(Mode::whitelist, {listed}), listed, listed, true},
        {"whitelist: unlisted source, listed in front", configured(Mode::whitelist, {listed}), other, listed,
         false},
        {"whitelist: no source", configured(Mode::whitelist, {listed}), std::nullopt, listed, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SensitiveFilter::allows({UTI::plainText}, c.source, c.frontmost, c.config), c.allowed)
            << c.name;
}

TEST(SensitiveFilter, PausedRefusesEverything)
{
    for (const auto mode : {CaptureConfig::Mode::blacklist, CaptureConfig::Mode::whitelist}) {
        CaptureConfig config = configured(mode, {u"org.example.App"_qs});
        config.isPaused = true;
        const std::optional<QString> app = u"org.example.App"_qs;
        EXPECT_FALSE(SensitiveFilter::allows({UTI::plainText}, app, app, config));
        EXPECT_FALSE(SensitiveFilter::allows({UTI::plainText}, std::nullopt, std::nullopt, config));
    }
}

} // namespace tulvo::sensitive_filter_test
