// The program itself on a real display: a PDF file copied by another client is pinned from the panel
// with the pin shortcut, and the pin shows the page's own colour.

#include "X11AppTest.h"
#include "fakes/PdfFixtures.h"

#include <QImage>
#include <QUrl>

namespace tulvo::testing {

class PinPdfEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        if (copier.state() != QProcess::NotRunning) {
            copier.kill();
            copier.waitForFinished(5000);
        }
        X11AppProcessTest::TearDown();
    }

    QProcess copier;
};

TEST_F(PinPdfEndToEndTest, ACopiedPdfFilePinsAsItsPage)
{
    if (HasFatalFailure()) return;
    constexpr QRgb kPage = 0xff20a060;
    const QString pdf = home.filePath(u"page.pdf"_qs);
    ASSERT_TRUE(writeColouredPdf(pdf, {{QSizeF(400, 500), QColor(kPage)}}));
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    ASSERT_EQ(pixelsOf(screen(), kPage), 0);

    // Another client copies the file as a file manager does: its address as a URI list.
    copier.setProcessEnvironment(environment());
    copier.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"text/uri-list"_qs, u"-i"_qs});
    ASSERT_TRUE(copier.waitForStarted(10000));
    copier.write(QUrl::fromLocalFile(pdf).toEncoded() + "\r\n");
    copier.closeWriteChannel();

    // The panel opens on the file, the newest clip, and the pin shortcut pins it. The page fills the
    // pin's width (640 points): far more than the panel's preview of it could show.
    constexpr qint64 kPagePixels = 500 * 600;
    EXPECT_TRUE(pinNewestClip([&] { return pixelsOf(screen(), kPage) > kPagePixels; }, 8, 8000))
        << "the pin never showed the page\n"
        << failureContext().toStdString();
}

} // namespace tulvo::testing
