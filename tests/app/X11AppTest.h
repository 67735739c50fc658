#pragma once

// The base of the application's tests on a real display: the suite's own X server (Xvfb with
// openbox, started by the first test and ended with the suite), the X client tools the tests drive
// other clients with, and a temporary home of the test's own.

#include "AppTestApplication.h"
#include "fakes/XvfbSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::testing {

class X11AppTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    // Derived tests call this first and stop when it failed (HasFatalFailure()).
    void SetUp() override
    {
        appTestApplication();
        const auto tool = missingX11Tool();
        ASSERT_FALSE(tool) << tool->toStdString() << " is not installed";
        ASSERT_TRUE(home.isValid());
        auto acquired = x11.acquire();
        ASSERT_TRUE(acquired.has_value()) << acquired.error().toStdString();
        session = *acquired;
    }

    static inline SuiteXvfbSession x11;
    QTemporaryDir home;
    XvfbSession* session = nullptr;
};

} // namespace tulvo::testing
