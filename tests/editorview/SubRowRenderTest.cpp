// Pictures of every tool's second row, light and dark, for looking at (written under the build
// folder); each row is checked to lay its controls side by side inside its height.

#include "EditorViewRowsFixture.h"

#include "editorview/OCRRow.h"
#include "editorview/StyleRow.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"

#include <QDir>
#include <QPainter>

namespace tulvo::editorview_rows_testing {

using editorview::OCRRow;
using editorview::StyleRow;

QString rowRenderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/editorview-renders");
    QDir().mkpath(folder);
    return folder;
}

// The row on the toolbar's background, at twice the size.
QImage picture(QWidget& row, bool dark)
{
    row.adjustSize();
    row.layout()->activate();
    QImage image(row.size() * 2 + QSize(24, 24), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(PanelTheme(dark).background());
    QPainter painter(&image);
    row.render(&painter, QPoint(6, 6), QRegion(), QWidget::DrawChildren);
    return image;
}

// The shown controls follow each other from left to right without overlapping, inside the row.
void expectSideBySide(const StyleRow& row)
{
    int right = -1;
    for (const QWidget* item : row.shownItems()) {
        EXPECT_GT(item->geometry().left(), right);
        EXPECT_LE(item->geometry().bottom(), row.height());
        right = item->geometry().right();
    }
}

class SubRowRenderTest : public RowsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SubRowRenderTest, EveryToolsRow)
{
    dark = GetParam();
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    StyleRow row(controller(), context(), StyleRow::Kind::style);
    row.setAutoFillBackground(false);
    for (const AnnotationTool tool :
         {AnnotationTool::arrow, AnnotationTool::rectangle, AnnotationTool::ellipse, AnnotationTool::freehand,
          AnnotationTool::text, AnnotationTool::stepBadge, AnnotationTool::mosaic, AnnotationTool::blur,
          AnnotationTool::magnifier, AnnotationTool::spotlight}) {
        controller().setTool(tool);
        const QImage image = picture(row, dark);
        expectSideBySide(row);
        image.save(rowRenderFolder() + QStringLiteral("/row-%1-%2.png").arg(rawName(tool), theme));
    }

    StyleRow watermark(controller(), context(), StyleRow::Kind::watermark);
    picture(watermark, dark).save(rowRenderFolder() + QStringLiteral("/row-watermark-%1.png").arg(theme));
    expectSideBySide(watermark);

    OCRRow ocr(controller(), context());
    ocr.setPalette(widgets::barPalette(PanelTheme(dark)));
    picture(ocr, dark).save(rowRenderFolder() + QStringLiteral("/row-ocr-%1.png").arg(theme));
    EXPECT_LT(ocr.statusLabel()->geometry().right(), ocr.copyAllButton()->geometry().left());
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, SubRowRenderTest, ::testing::Values(false, true));

} // namespace tulvo::editorview_rows_testing
