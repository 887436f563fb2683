#pragma once
// The helper as the hosts make it: by class identifier from the build's registry store, over
// temporary list folders, with a popup menu to fill.
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/ui/menu.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <shellmate/shellmate.h>
#include <string>

#include "favorites_test_support.h"

namespace shellmate_test {

// Runs `step` on the visible dialog with the title once it shows (a dialog opened from another
// one, which when_shown would not tell apart); gives up after a while.
inline void when_titled(const QString& title, std::function<void(QDialog*)> step)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, title, step = std::move(step), give_up] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title) {
                poll->stop();
                poll->deleteLater();
                step(d);
                return;
            }
        if (std::chrono::steady_clock::now() < give_up) return;
        poll->stop();
        poll->deleteLater();
    });
    poll->start();
}

// The registered helper class, made by class identifier, over temporary list folders.

class ShellHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders_.valid());
        CoInitialize(nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_SLMShelHelper, nullptr, CLSCTX_INPROC_SERVER, IID_ISLMShelHelper,
                                   helper_.put_void()),
                  S_OK);
        menu_ = CreatePopupMenu();
    }
    void TearDown() override
    {
        DestroyMenu(menu_);
        helper_.reset();
        CoUninitialize();
    }

    void shortcut(const QString& rel, const QString& address) { ASSERT_TRUE(folders_.shortcut(rel, address)); }
    std::string favourites_menu()
    {
        EXPECT_EQ(helper_->CreateFavoritesMenu(reinterpret_cast<LONG_PTR>(menu_)), S_OK);
        return shellmate_test::describe_menu(menu_);
    }
    std::u16string favourite(LONG id, HRESULT expected = S_OK)
    {
        platform::Bstr url;
        EXPECT_EQ(helper_->GetFavoritesURL(id, url.put()), expected) << id;
        return url.str();
    }

    FavoritesFolders folders_;
    platform::ComPtr<ISLMShelHelper> helper_;
    HMENU menu_ = nullptr;
};

}  // namespace shellmate_test
