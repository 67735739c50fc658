#pragma once

// The application object that tests of annotation drawing need for fonts and text layout, made
// before any test runs with the annotation typefaces loaded. No window is shown, so the offscreen
// platform serves. A test program registers one with its own name.

#include "annotation/AnnotationFonts.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>

#include <memory>

namespace tulvo::annotation_fonts {

class AnnotationFontsEnvironment : public ::testing::Environment {
public:
    explicit AnnotationFontsEnvironment(QByteArray programName) : m_name(std::move(programName)) {}

    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_argv[0] = m_name.data();
        m_application = std::make_unique<QGuiApplication>(m_argc, m_argv);
        annotation::AnnotationFonts::registerFonts();
    }

    // The application goes before the process exits: it removes the added fonts through Qt's
    // per-thread font cache, which static destruction may already have taken down.
    void TearDown() override { m_application.reset(); }

private:
    QByteArray m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QGuiApplication> m_application;
};

} // namespace tulvo::annotation_fonts
