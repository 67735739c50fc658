// The bundled annotation typefaces go before the process exits: the application object of the
// widget tests lives until static destruction, when removing them through Qt's per-thread font
// cache, already taken down by then, would crash.

#include <QFontDatabase>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace tulvo::canvas_input_environment {

class CanvasInputTestEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (QGuiApplication::instance()) QFontDatabase::removeAllApplicationFonts();
    }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new CanvasInputTestEnvironment);

} // namespace tulvo::canvas_input_environment
