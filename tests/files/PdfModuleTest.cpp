// PDF documents through the real PDF module, loaded by path as the application loads it, and no
// document at all when the module is not there.

#include "HalfRedPdf.h"
#include "core/ModuleLoader.h"
#include "fakes/WidgetTestApplication.h"
#include "files/PdfDocument.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(PdfModule, TheModuleOpensAndDrawsADocumentOrIsReportedMissing)
{
    widgetApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"page.pdf"_qs);
    writeHalfRedPdf(path);
    const QString name = QString::fromLatin1(poppler_module::name);

    ModuleLoader loader{QStringLiteral(TULVO_MODULE_DIR)};
    const auto open = loader.resolveAs<poppler_module::Entry>(name, poppler_module::entry);
    ASSERT_TRUE(open.has_value()) << "error " << static_cast<int>(open.error());
    EXPECT_EQ(loader.loadedModules(), QStringList{name});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::unique_ptr<PdfDocument> document((*open)(&file));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageCount(), 1);
    EXPECT_NEAR(document->pageSize(0).width(), 100, 0.5);
    EXPECT_NEAR(document->pageSize(0).height(), 50, 0.5);
    const QImage drawn = document->render(0, 144);
    EXPECT_EQ(drawn.size(), QSize(200, 100));
    EXPECT_GT(drawn.pixelColor(20, 50).red(), 200);
    EXPECT_TRUE(document->pageSize(1).isEmpty()) << "no second page";
    EXPECT_TRUE(document->render(1, 144).isNull());

    QFile text(dir.filePath(u"notes.txt"_qs));
    ASSERT_TRUE(text.open(QIODevice::ReadWrite));
    text.write("plain words");
    text.seek(0);
    EXPECT_EQ((*open)(&text), nullptr) << "not a PDF";

    ModuleLoader nowhere(dir.path());
    const auto missing = nowhere.resolveAs<poppler_module::Entry>(name, poppler_module::entry);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), ModuleLoadError::missing);
}

} // namespace tulvo::testing
