// The application the live overlay's view tests need, made before any test runs with the annotation
// typefaces loaded, on the offscreen platform.

#include "annotation/AnnotationFonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDevice>
#include <QOpenGLContext>

#include <memory>

namespace tulvo::liveoverlayview_environment {

class LiveOverlayViewTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A display of the developer's choosing may be asked for; otherwise none is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance()) {
            // Qt's input devices and the per-thread GL context store must outlive the application.
            (void)QInputDevice::devices();
            (void)QOpenGLContext::currentContext();
            m_application = std::make_unique<QApplication>(m_argc, m_argv);
        }
        annotation::AnnotationFonts::registerFonts();
    }

    // The application goes before the process exits: it removes the added fonts through Qt's
    // per-thread font cache, which static destruction may already have taken down.
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    char m_name[30] = "tulvo_liveoverlayview_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new LiveOverlayViewTestEnvironment);

} // namespace tulvo::liveoverlayview_environment
