// The program's own path is absolute and names an existing file.
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include "app_paths.h"

TEST(ProgramPathTest, IsAbsoluteAndExists)
{
    const QString path = QString::fromStdU16String(apps_common::ProgramPath());
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    EXPECT_TRUE(QFileInfo(path).isFile());
}
