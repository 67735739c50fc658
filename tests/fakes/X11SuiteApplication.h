#pragma once

// The application object of a test suite that runs on its own X server: the suite's Xvfb session
// (SuiteXvfbSession) with the application made on it, on the xcb platform, by the suite's first
// case. The fixture ends both in TearDownTestSuite, the application before the server goes:
//
//     static void TearDownTestSuite() { x11.end(); }
//     static inline X11SuiteApplication x11{"tulvo_area_tests"};
//     void SetUp() override { auto s = x11.acquire(); ASSERT_TRUE(s) << s.error().toStdString(); ... }

#include "fakes/XvfbSession.h"

#include <QApplication>
#include <QByteArray>

#include <expected>

namespace tulvo {

class X11SuiteApplication {
public:
    // `programName` is the application's argv[0], the test program's name.
    explicit X11SuiteApplication(const char* programName) : m_name(programName) {}
    X11SuiteApplication(const X11SuiteApplication&) = delete;
    X11SuiteApplication& operator=(const X11SuiteApplication&) = delete;

    // The suite's display, reset for the case, with the application on it; the reason when the
    // server cannot be had (no application is made then).
    std::expected<XvfbSession*, QString> acquire()
    {
        auto session = m_x11.acquire();
        if (session && !m_application) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            m_application = new QApplication(m_argc, m_argv);
        }
        return session;
    }

    // Deletes the application, then stops the server.
    void end()
    {
        delete m_application;
        m_application = nullptr;
        m_x11.end();
    }

private:
    SuiteXvfbSession m_x11;
    QByteArray m_name;
    // The application keeps these for its life.
    int m_argc = 1;
    char* m_argv[2] = {m_name.data(), nullptr};
    QApplication* m_application = nullptr;
};

} // namespace tulvo
