#pragma once
// A page host over the fake layer and its document (a time scale of days and three item rows),
// offscreen: the network objects' property pages are opened in it over their objects and driven
// through their controls as the user drives them.
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QAbstractButton>
#include <QPlainTextEdit>

#include <memory>
#include <vector>

#include "comment_support.h"

namespace schedra_test {

class PageTestBase : public CommentTest {
protected:
    void SetUp() override
    {
        CommentTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(640, 420);
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(640, 420);
        window_->show();
    }
    void TearDown() override
    {
        host_->close_page();
        window_.reset();
        CommentTest::TearDown();
    }
    void open(IPropertyPage* page, std::vector<IUnknown*> objects)
    {
        ASSERT_EQ(host_->set_page(page, objects.data(), static_cast<ULONG>(objects.size())), S_OK);
    }
    QWidget* widget(int id) const { return host_->findChild<QWidget*>(QString::number(id)); }
    HWND item(int id) const
    {
        QWidget* w = widget(id);
        return w ? platform::ui::window_from_widget(w) : nullptr;
    }
    // A control's notice to its page.
    void command(int id, WORD code)
    {
        SendMessage(GetParent(item(id)), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                    reinterpret_cast<LPARAM>(item(id)));
    }
    void click(int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(widget(id));
        ASSERT_TRUE(button) << id;
        button->click();
    }
    bool checked(int id) const { return SendMessage(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    DWORD style(int id) const { return static_cast<DWORD>(GetWindowLongPtr(item(id), GWL_STYLE)); }
    std::u16string text(int id) const { return platform::ui::window_text(item(id)); }
    // Types at the end of the text box, as the user does.
    void type(int id, const QString& typed)
    {
        auto* box = qobject_cast<QPlainTextEdit*>(widget(id));
        ASSERT_TRUE(box) << id;
        box->moveCursor(QTextCursor::End);
        box->insertPlainText(typed);
    }

    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
};

}  // namespace schedra_test
