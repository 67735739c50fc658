#pragma once

// The application object that tests of annotation widgets need, made before any test runs with the
// annotation typefaces loaded, on the offscreen platform unless another one was asked for. A test
// program registers one with its own name.

#include "annotation/AnnotationFonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QInputDevice>
#include <QOpenGLContext>

#include <memory>

namespace tulvo::annotation_fonts {

class AnnotationWidgetsEnvironment : public ::testing::Environment {
public:
    explicit AnnotationWidgetsEnvironment(QByteArray programName) : m_name(std::move(programName)) {}

    void SetUp() override
    {
        // A display of the developer's choosing may be asked for; otherwise none is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance()) {
            // Qt's input devices and the per-thread GL context store must outlive the application.
            (void)QInputDevice::devices();
            (void)QOpenGLContext::currentContext();
            m_argv[0] = m_name.data();
            m_application = std::make_unique<QApplication>(m_argc, m_argv);
        }
        annotation::AnnotationFonts::registerFonts();
    }

    // The application goes before the process exits: it removes the added fonts through Qt's
    // per-thread font cache, which static destruction may already have taken down.
    void TearDown() override { m_application.reset(); }

private:
    QByteArray m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_application;
};

} // namespace tulvo::annotation_fonts
