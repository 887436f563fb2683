// The network view tests run inside one application object, without a display.
#include <platform/testing/paths.h>

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The view makes its parts (the element drawing library among them) by class identifier: the
    // build's registry store has them all, also when the program is started by hand.
    if (qgetenv("VELTA_REGISTRY_MACHINE").isEmpty())
        qputenv("VELTA_REGISTRY_MACHINE",
                QByteArray::fromStdString(platform::testing::binary_path("/registry/machine.db")));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
