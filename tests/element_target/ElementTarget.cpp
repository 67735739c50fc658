// A small window with a button and a password field for the element detector's tests. Each line read
// on standard input is answered with the screen rectangles of the button and the field, one line
// each: "button x y width height", "password x y width height".

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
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
    window.resize(320, 160);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            app.quit();
            return;
        }
        writeRect("button", *button);
        writeRect("password", *password);
        std::fflush(stdout);
    });
    return app.exec();
}
