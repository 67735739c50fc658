#include "annotation/AnnotationDocument.h"

#include <gtest/gtest.h>

namespace tulvo::annotation {
namespace annotation_document_test {

AnnotationElement boxAt(double x)
{
    return AnnotationElement{QUuid::createUuid(), AnnotationKind::rectangle(),
                             Geometry::rect(Rect(x, 0, 10, 10)), AnnotationStyle()};
}

TEST(AnnotationDocumentTest, PixelSizeAndBoundsIgnoreTheScale)
{
    const AnnotationDocument document(QImage(1000, 500, QImage::Format_ARGB32_Premultiplied), 2);
    EXPECT_EQ(document.pixelSize(), (Size{1000, 500}));
    EXPECT_EQ(document.imageBounds(), Rect(0, 0, 1000, 500));
    EXPECT_EQ(document.scale(), 2);
    EXPECT_FALSE(document.cropRect.has_value());
    EXPECT_TRUE(document.elements.empty());
}

TEST(AnnotationDocumentTest, ApplyRestoresElementsAndCropAndKeepsTheBase)
{
    QImage first(40, 30, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::white);
    AnnotationDocument document(first, 1, std::nullopt, {boxAt(1)});
    const AnnotationSnapshot before = document.snapshot();

    document.apply(document.snapshot());
    EXPECT_EQ(document.snapshot(), before);

    document.elements.push_back(boxAt(2));
    document.cropRect = Rect(5, 5, 20, 20);
    EXPECT_EQ(document.elements.front().geometry, Geometry::rect(Rect(1, 0, 10, 10)))
        << "the crop moves nothing";
    QImage second(80, 60, QImage::Format_ARGB32_Premultiplied);
    document.base = second;

    document.apply(before);
    EXPECT_EQ(document.elements, before.elements);
    EXPECT_FALSE(document.cropRect.has_value());
    EXPECT_EQ(document.base.size(), QSize(80, 60)) << "undo never touches the base";
}

TEST(AnnotationDocumentTest, CopiesKeepTheirOwnElementsAndDuplicateIdsAreAccepted)
{
    AnnotationDocument document(QImage(10, 10, QImage::Format_ARGB32_Premultiplied), 1);
    const AnnotationElement e = boxAt(1);
    document.elements = {e, e};
    EXPECT_EQ(document.elements.size(), 2u);

    AnnotationDocument copy = document;
    copy.elements.clear();
    EXPECT_EQ(document.elements.size(), 2u);
    EXPECT_EQ(copy.base.cacheKey(), document.base.cacheKey()) << "the base image is shared";
}

} // namespace annotation_document_test
} // namespace tulvo::annotation
