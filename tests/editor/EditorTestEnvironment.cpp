// The application object the editor tests need for fonts and text layout, made before any test
// runs, with the annotation typefaces loaded. No window is shown, so the offscreen platform serves.

#include "annotation/AnnotationFonts.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

namespace tulvo::editor_environment {

class EditorTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application = std::make_unique<QGuiApplication>(m_argc, m_argv);
        annotation::AnnotationFonts::registerFonts();
    }

    // The application goes before the process exits: it removes the added fonts through Qt's
    // per-thread font cache, which static destruction may already have taken down.
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    char m_name[19] = "tulvo_editor_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_application;
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new EditorTestEnvironment);

} // namespace tulvo::editor_environment
