#include "pinfile/PinnedDocumentStickerMetrics.h"

#include <gtest/gtest.h>

namespace tulvo::pinned_document_metrics_testing {

TEST(PinnedDocumentStickerMetricsTest, theSizeFollowsTheExtensionInAnyCase)
{
    const struct {
        const char* extension;
        QSizeF size;
    } cases[] = {
        {"pptx", {800, 500}},    {"PPTX", {800, 500}},  {"Key", {800, 500}},  {"odp", {800, 500}},
        {"Numbers", {760, 520}}, {"xlsm", {760, 520}},  {"USDZ", {520, 520}}, {"otf", {520, 520}},
        {"docx", {620, 800}},    {"pages", {620, 800}}, {"", {620, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinnedDocumentStickerMetrics::initialSize(QString::fromLatin1(c.extension)), c.size)
            << c.extension;
    EXPECT_EQ(PinnedDocumentStickerMetrics::initialSizeForPath(u"/tmp/Talk.final.PPTX"_qs), QSizeF(800, 500));
    EXPECT_EQ(PinnedDocumentStickerMetrics::initialSizeForPath(u"/tmp/README"_qs), QSizeF(620, 800));
}

} // namespace tulvo::pinned_document_metrics_testing
