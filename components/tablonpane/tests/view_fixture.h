#pragma once
// A form view control hosted in a window on a real A4 landscape form, with the recording UI
// service, for the tests of mouse editing and the clipboard; and a plain window of the same size
// whose left press runs a given function, for driving a tracker by scripted input.
#include <platform/com/runtime.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>
#include <platform/ui/input_player.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tablonpane/tablonpane.h>
#include <tablonpreset/tablonpreset.h>

#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_view.h"

namespace tablon_test {

using platform::ComPtr;

inline std::string rect_text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class ViewFixture : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<tablonpane::CTablonView>);
        ASSERT_EQ(
            CoRegisterClassObject(CLSID_TablonView, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
            S_OK);
        // The form library's draw objects, made by class identifier when the view creates one.
        auto objects = platform::ClassFactory::make(&platform::create_class_instance<tablonstore::CQDrawObj>);
        ASSERT_EQ(CoRegisterClassObject(CLSID_QDrawObj, objects.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &object_cookie_),
                  S_OK);
        host_ =
            platform::ui::create_window(nullptr, RECT{0, 0, 1000, 500}, WS_POPUP | WS_VISIBLE,
                                        [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
        ASSERT_TRUE(host_);
        ASSERT_EQ(
            site_.CreateControl(CLSID_TablonView, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1000, 500}, host_, 0xE900),
            S_OK);
        view_ = site_.control<ITablonView>();
        ASSERT_TRUE(view_);
        impl_ = static_cast<tablonpane::CTablonView*>(view_.get());
        view_->ViewInit(0);
        form_ = new_form();
        ComPtr<ITablonImpl> settings;
        ASSERT_EQ(
            CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonImpl, settings.put_void()),
            S_OK);
        ASSERT_EQ(view_->AttachAttr(settings.get()), S_OK);
        ASSERT_EQ(view_->Attach(form_.get()), S_OK);
        view_->put_Tool(0);
        QApplication::setActiveWindow(host_->widget());
        platform::ui::pump_messages();
    }
    void TearDown() override
    {
        if (press_window_) DestroyWindow(press_window_);
        if (view_) view_->ViewInit(1);
        view_.reset();
        site_.DestroyWindow();
        if (host_) DestroyWindow(host_);
        form_.reset();
        CoRevokeClassObject(cookie_);
        CoRevokeClassObject(object_cookie_);
        platform::ui::pump_messages();
        CoUninitialize();
    }
    static ComPtr<ITablonDocument> new_form()
    {
        auto made = tablonstore::CTablonDocument::make();
        ComPtr<ITablonDocument> doc;
        EXPECT_EQ(made->QueryInterface(IID_ITablonDocument, doc.put_void()), S_OK);
        doc->put_PaperWidth(2970);
        doc->put_PaperHeight(2100);
        return doc;
    }
    HWND window() const { return impl_->control_window(); }

    // A draw object of the kind at the paper rectangle, added to the form.
    ComPtr<IQDrawObj> add_object(SHORT kind, RECT at)
    {
        ComPtr<IQDrawObj> obj;
        EXPECT_EQ(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, obj.put_void()),
                  S_OK);
        if (!obj) return obj;
        obj->AddRef();  // the form takes over a reference of its own
        EXPECT_EQ(form_->Add(obj.get()), S_OK);
        obj->put_Type(kind);
        obj->SetPosition(&at);
        return obj;
    }
    RECT position(IQDrawObj* obj) const
    {
        RECT r{};
        obj->GetPosition(&r);
        return r;
    }
    SHORT count() const
    {
        SHORT n = 0;
        form_->GetElemCount(&n);
        return n;
    }
    SHORT selected() const
    {
        SHORT n = 0;
        view_->get_SelCount(&n);
        return n;
    }
    // The pixel point of a paper point in the control window.
    POINT device(POINT paper) const
    {
        HDC dc = GetDC(window());
        RECT client{};
        GetClientRect(window(), &client);
        const int saved = SaveDC(dc);
        impl_->map_paper(dc, client);
        LPtoDP(dc, &paper, 1);
        RestoreDC(dc, saved);
        ReleaseDC(window(), dc);
        return paper;
    }
    static std::string at(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    // Plays the script on the control window (or on the press window when one is made).
    void play(const std::string& script, HWND target = nullptr)
    {
        platform::ui::InputPlayer player(target ? target : window());
        ASSERT_TRUE(player.play(script, 5000)) << player.error();
        platform::ui::pump_messages();
    }
    // A window over the control's whose left press runs `on_press`.
    HWND press_window()
    {
        if (!press_window_) {
            press_window_ = platform::ui::create_window(nullptr, RECT{0, 0, 1000, 500}, WS_POPUP | WS_VISIBLE,
                                                        [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                                            if (m == WM_LBUTTONDOWN && on_press) {
                                                                pressed = on_press(
                                                                    POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                                                                return 0;
                                                            }
                                                            return DefWindowProc(h, m, w, l);
                                                        });
            QApplication::setActiveWindow(press_window_->widget());
            platform::ui::pump_messages();
        }
        return press_window_;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
    DWORD cookie_ = 0, object_cookie_ = 0;
    HWND host_ = nullptr;
    platform::ui::ControlWindow site_;
    ComPtr<ITablonView> view_;
    tablonpane::CTablonView* impl_ = nullptr;
    ComPtr<ITablonDocument> form_;
    HWND press_window_ = nullptr;
    std::function<bool(POINT)> on_press;
    bool pressed = false;
};

}  // namespace tablon_test
