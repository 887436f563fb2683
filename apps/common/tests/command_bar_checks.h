// Checks the three programs' command bars share: each program builds its bar from its own tables,
// but what a user sees when the window narrows must hold for every one of them alike.
#pragma once

#include <platform/frame/command_bar.h>

#include <QIcon>
#include <QString>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace apps_test {

// When the window is too narrow for it, each panel folds into a button with a picture of its own:
// none is without one, and no two panels of a category share one (the user could not tell them
// apart).
inline void expect_each_panel_folds_into_a_picture_of_its_own(const platform::frame::CommandBar& bar)
{
    for (int i = 0; i < bar.GetCategoryCount(); ++i) {
        const platform::frame::CommandCategory* category = bar.GetCategory(i);
        std::set<qint64> pictures;
        for (const auto& panel : category->panels()) {
            const std::string name =
                QString::fromStdU16String(category->GetName() + u"/" + panel->name()).toStdString();
            ASSERT_NE(panel->collapsed_button(), nullptr) << name;
            const QIcon picture = panel->collapsed_button()->icon();
            EXPECT_FALSE(picture.isNull()) << name;
            EXPECT_TRUE(pictures.insert(picture.cacheKey()).second) << name;
        }
    }
}

}  // namespace apps_test
