// An application apart for the capture end-to-end tests: a window of its own process, with the
// window names given, and copies of text to the clipboard by that same process, so that the
// clipboard's owner is a process other than the tests'.
//
//   tulvo_copy_source <instance> <class>
//
// Shows the window and prints its id (as xdotool takes it) on a line of its own. Then, for each
// line "copy <text>" read, takes the clipboard with <text> as UTF8_STRING and prints "copied" once
// it owns it. Ends at the end of its input.

#include "fakes/TestSelectionOwner.h"

#include <QByteArray>
#include <QString>

#include <iostream>
#include <memory>
#include <string>
#include <string_view>

int main(int argc, char* argv[])
{
    using tulvo::x11_test::TestSelectionOwner;
    using tulvo::x11_test::TestWindow;
    if (argc < 3) return 2;
    const auto window = TestWindow::show(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (!window) return 1;
    std::cout << window->id().toStdString() << std::endl;

    std::unique_ptr<TestSelectionOwner> owner;
    constexpr std::string_view kCopy = "copy ";
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.starts_with(kCopy)) continue;
        auto next = TestSelectionOwner::take(
            {{QStringLiteral("UTF8_STRING"), QByteArray::fromStdString(line.substr(kCopy.size()))}});
        if (!next) return 1;
        owner = std::move(next);
        std::cout << "copied" << std::endl;
    }
    return 0;
}
