// The program itself on a real display: a web address copied by another client is pinned from the
// panel with the pin shortcut, and the pin shows the live page a loopback server sends, without
// keeping the page's cookie anywhere on disk.

#include "X11AppTest.h"

#include <QDirIterator>
#include <QImage>

#include <unistd.h>

namespace tulvo::testing {

namespace pin_link_end_to_end_test {

constexpr QRgb kPageColour = 0xff3366ff;

// A loopback server (a child process: the test's own thread only waits) that answers every request
// with one page filled with the colour above and a cookie meant to last, and prints its port first.
QString serverScript()
{
    return uR"(
import http.server, sys
class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<!doctype html><title>pin page</title><body style='margin:0;background:#3366ff'></body>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Set-Cookie", "kept=yes; Max-Age=86400; Path=/")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        print("served", flush=True)
    def log_message(self, *arguments):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Page)
print(server.server_address[1], flush=True)
server.serve_forever()
)"_qs;
}

} // namespace pin_link_end_to_end_test

class PinLinkEndToEndTest : public X11AppProcessTest {
protected:
    // As root the web engine runs only with its sandbox turned off (the program shows the link's card
    // otherwise); a user's test keeps it on.
    QProcessEnvironment environment() const override
    {
        QProcessEnvironment environment = X11AppProcessTest::environment();
        if (::geteuid() == 0) environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_qs, u"1"_qs);
        environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_qs, u"--disable-gpu"_qs);
        return environment;
    }

    void TearDown() override
    {
        for (QProcess* process : {&copier, &server}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
        X11AppProcessTest::TearDown();
    }

    QProcess copier;
    QProcess server;
};

TEST_F(PinLinkEndToEndTest, ACopiedWebAddressPinsAsItsLivePageAndKeepsNothingOnDisk)
{
    using namespace pin_link_end_to_end_test;
    if (HasFatalFailure()) return;
    server.start(u"python3"_qs, {u"-c"_qs, serverScript()});
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    const QString address = QStringLiteral("http://127.0.0.1:%1/pinned").arg(port);
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    ASSERT_EQ(pixelsOf(screen(), kPageColour), 0);

    copier.setProcessEnvironment(environment());
    copier.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-i"_qs});
    ASSERT_TRUE(copier.waitForStarted(10000));
    copier.write(address.toUtf8());
    copier.closeWriteChannel();

    // The panel opens on the link, the newest clip, and the pin shortcut pins it; the link may reach
    // the history after the panel opened, so the shortcut is pressed again until the page shows.
    // The page is the pin's (560 × 720 less its frame): far more than a card or a preview shows.
    constexpr qint64 kPagePixels = 400 * 500;
    // The engine starts its own processes on the first page: each round waits long enough for that
    // (and reads the program's output meanwhile, for a failure's message).
    const bool shown = pinNewestClip([&] { return pixelsOf(screen(), kPageColour) > kPagePixels; }, 6, 20000);
    ASSERT_TRUE(shown) << "the pin never showed the page (server: " << server.readAll().toStdString() << ")\n"
                       << failureContext().toStdString();

    // Off the record: the page's lasting cookie is kept nowhere under the user's home.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(path.contains(u"QtWebEngine"_qs) || path.endsWith(u"/Cookies"_qs)) << path.toStdString();
    }
}

} // namespace tulvo::testing
