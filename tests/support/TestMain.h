// The tests of one folder share one executable (so they build as a few large units, not one
// executable each): each test file registers its test object under its own name, the stem of its
// file, and the executable runs the one its first argument names, in a process of its own as
// before (`tst_user -v2` becomes `<folder's executable> tst_user -v2`).
#pragma once

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <clocale>

namespace velto::test {

using TestRun = int (*)(int argc, char** argv);

// Registers a test's entry point under the stem of `file`; returns true for a static initialiser.
bool registerTest(const char* file, TestRun run);

// The application object of each kind of test, made before the test object as Qt Test's own
// mains make theirs.
struct CoreTestApp {
    QCoreApplication app;
    CoreTestApp(int& argc, char** argv) : app(argc, argv) { app.setAttribute(Qt::AA_Use96Dpi, true); }
};
struct GuiTestApp {
    QGuiApplication app;
    GuiTestApp(int& argc, char** argv) : app(argc, argv) { app.setAttribute(Qt::AA_Use96Dpi, true); }
};
// Tests that open windows: OpenGL (the video item needs it), the "C" numeric locale (libmpv
// needs it).
struct ViewTestApp {
    int ready = (QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL), 0);
    QGuiApplication app;
    ViewTestApp(int& argc, char** argv) : app(argc, argv)
    {
        std::setlocale(LC_NUMERIC, "C");
        app.setOrganizationName(QStringLiteral("Velto Tests"));
    }
};
struct NoTestApp {
    NoTestApp(int&, char**) {}
};

template <typename App, typename TestObject>
int runTest(int argc, char** argv, const char* file)
{
    QTest::Internal::callInitMain<TestObject>();
    App app(argc, argv);
    TestObject tc;
    QTest::setMainSourcePath(file);
    return QTest::qExec(&tc, argc, argv);
}

}  // namespace velto::test

#define VELTO_REGISTER_TEST(App, TestObject)                                                                  \
    namespace {                                                                                             \
    const bool registered##TestObject = ::velto::test::registerTest(__FILE__, [](int argc, char** argv) {  \
        return ::velto::test::runTest<::velto::test::App, TestObject>(argc, argv, __FILE__);              \
    });                                                                                                     \
    }

// A test with a QGuiApplication (Qt Test's QTEST_MAIN), a QCoreApplication (QTEST_GUILESS_MAIN),
// none (QTEST_APPLESS_MAIN), or the application of a test that opens windows.
#define VELTO_TEST_MAIN(TestObject) VELTO_REGISTER_TEST(GuiTestApp, TestObject)
#define VELTO_CORE_TEST_MAIN(TestObject) VELTO_REGISTER_TEST(CoreTestApp, TestObject)
#define VELTO_APPLESS_TEST_MAIN(TestObject) VELTO_REGISTER_TEST(NoTestApp, TestObject)
#define VELTO_VIEW_TEST_MAIN(TestObject) VELTO_REGISTER_TEST(ViewTestApp, TestObject)
