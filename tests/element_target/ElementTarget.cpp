// A small window with a button, a password field, a long scrolled text and a vertical scroll bar (at
// a quarter of its range) for the element detector's and the scroll probe's tests. Each line read on
// standard input is answered with the screen rectangles of the button, the field, the text and the
// bar, one line each: "button x y width height", "password ...", "scroll ...", "bar ..."; a line
// starting with "end" first moves the text and the bar to their ends, one starting with "focus-password" or
// "focus-button" first gives that widget the keyboard focus.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void writeRect(const char* name, const QWidget& widget)
{
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    std::printf("%s %d %d %d %d\n", name, origin.x(), origin.y(), widget.width(), widget.height());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tulvo element target"));
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Capture"), &window);
    auto* password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    password->setText(QStringLiteral("hunter2"));
    layout->addWidget(button);
    layout->addWidget(password);
    auto* scroll = new QPlainTextEdit(&window);
    for (int line = 0; line < 500; ++line)
        scroll->appendPlainText(QStringLiteral("line %1").arg(line));
    scroll->verticalScrollBar()->setValue(0);
    layout->addWidget(scroll);
    auto* bar = new QScrollBar(Qt::Vertical, &window);
    bar->setRange(0, 200);
    bar->setValue(50);
    bar->setMinimumHeight(80);
    layout->addWidget(bar);
    window.resize(320, 400);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (length <= 0) {
            app.quit();
            return;
        }
        const QByteArray line(buffer, int(length));
        // "focus-password" and "focus-button" give that widget the keyboard focus.
        if (line.startsWith("focus-")) {
            window.activateWindow();
            (line.startsWith("focus-password") ? static_cast<QWidget*>(password) : button)->setFocus();
        }
        if (line.startsWith("end")) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            bar->setValue(bar->maximum());
        }
        writeRect("button", *button);
        writeRect("password", *password);
        writeRect("scroll", *scroll);
        writeRect("bar", *bar);
        std::fflush(stdout);
    });
    return app.exec();
}
