/*
 * Gives a test a host window, a site inside it for one editor control, and a list that the window
 * procedure fills with each notification. SetUp makes only the window; a test then calls host()
 * with a class identifier and reaches the control through view() and its children through item()
 * and widget(). Tests pass host_ to the control's SetNotify so that clicks end up in notices_.
 */
#pragma once
// A top-level window that hosts the library's editor controls and records the notifications
// it is sent, with the masters the controls edit.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/ui.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <calrest/calrest.h>
#include <string>
#include <vector>

#include "control_host.h"
#include "master_lib.h"
#include "test_util.h"
#include "week_master.h"
#include "year_master.h"

namespace calrest_test {

// One WM_NOTIFY as the receiver saw it.
struct Notice {
    WPARAM wp;
    HWND from;
    UINT_PTR id;
    UINT code;
    bool operator==(const Notice&) const = default;
};

class ViewTest : public CalrestTest {
protected:
    void SetUp() override
    {
        CalrestTest::SetUp();
        host_ = platform::ui::create_window(nullptr, RECT{20, 20, 620, 460}, WS_POPUP | WS_VISIBLE,
                                            [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                                if (m == WM_NOTIFY && l) {
                                                    const auto* nm = reinterpret_cast<const NMHDR*>(l);
                                                    // Copied field by field, because the header belongs
                                                    // to the sender and is valid only while the message
                                                    // is handled.
                                                    notices_.push_back({w, nm->hwndFrom, nm->idFrom, nm->code});
                                                    return 0;
                                                }
                                                return DefWindowProc(h, m, w, l);
                                            });
        ASSERT_TRUE(host_);
    }
    void TearDown() override
    {
        // The site goes before the window that contains it, and the queue is drained before the
        // base class shuts COM down.
        site_.destroy();
        DestroyWindow(host_);
        platform::ui::pump_messages();
        CalrestTest::TearDown();
    }

    // Hosts control `clsid` in a site window 500 x 400 pixels.
    void host(REFCLSID clsid)
    {
        ASSERT_EQ(site_.create(host_, clsid, 219, RECT{0, 0, 500, 400}), S_OK);
        platform::ui::pump_messages();
    }
    // Null when nothing is hosted or the control lacks the interface, so callers can test the
    // result.
    template <typename I> platform::ComPtr<I> view() const
    {
        platform::ComPtr<I> face;
        if (auto c = calrest::hosted_control(site_.hwnd())) c->QueryInterface(uuidof<I>(), face.put_void());
        return face;
    }
    // The control's own window, which its notifications name.
    HWND control_window() const
    {
        HWND w = nullptr;
        if (auto in_place = view<IOleInPlaceObject>()) in_place->GetWindow(&w);
        return w;
    }
    HWND item(int id) const { return GetDlgItem(site_.hwnd(), id); }
    // Null when the control has no such item or its widget is of another class.
    template <typename W> W* widget(int id) const
    {
        HWND h = item(id);
        return h ? qobject_cast<W*>(h->widget()) : nullptr;
    }

    static platform::ComPtr<calrest::CYMaster> year_master()
    {
        auto m = calrest::CYMaster::make();
        // Starts with no holidays, so a single toggle reads back as 1.
        m->Clear();
        return m;
    }

    HWND host_ = nullptr;
    calrest::HostedControl site_;
    std::vector<Notice> notices_;
};

}  // namespace calrest_test
