// The tests run inside one application object, without a display.
#include <QApplication>
#include <platform/registry.h>
#include <platform/testing/temp_folder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Run outside CTest, the tests still never touch the user's own settings.
    if (!std::getenv("VELTA_REGISTRY_USER")) {
        static const platform::testing::TempFolder folder("schedra-registry");
        setenv("VELTA_REGISTRY_USER", folder.path("user.db").c_str(), 1);
        platform::registry_reset_for_tests();
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
