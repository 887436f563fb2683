#pragma once
// A host for the outline view, offscreen: a main window that answers the host document request
// and a pane in which the control is activated, and real projects made by class identifier (from
// the system's defaults, a day scale, item columns of their own and outlines between nodes of
// their first layer) with their real undo engine.
#include <platform/com.h>
#include <platform/com/connection.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/text/convert.h>
#include <platform/ui.h>
#include <platform/ui/control.h>
#include <platform/ui/control_site.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <gtest/gtest.h>

#include <chronoruler/iqtimescale.h>
#include <common/json_face.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <revertix/revertix.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iqsheetdc.h>
#include <schedra/schedra.h>
#include <string>
#include <vector>

#include "outline_view.h"

namespace treepane_test {

using platform::ComPtr;

// The project as a control sees it in the program: every query goes to the real document,
// except the calendar rows, which a project gets from its print form's class object: a project
// made without a form is lent a calendar row set of its own. It counts the sheet queries.
class LendingDocument final : public IUnknown {
public:
    LendingDocument(IUnknown* real, IUnknown* calendar) : inner(real), cal_set(calendar) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (riid == IID_IQSheetDC) ++sheet_queries;
        if (refuse_items && riid == IID_IRostelDocument) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        const HRESULT hr = inner->QueryInterface(riid, ppv);
        if (FAILED(hr) && riid == IID_IQCalSet && cal_set) return cal_set->QueryInterface(riid, ppv);
        return hr;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    ComPtr<IUnknown> inner;
    ComPtr<IUnknown> cal_set;
    int sheet_queries = 0;
    bool refuse_items = false;  // answer as a project without an item document (no item root)
    ULONG refs = 1;
};

// Another view of the project: it records the notices.
class RecordingSink final : public platform::ComObject<RecordingSink, IPropertyNotifySink> {
public:
    std::vector<DISPID> codes;
    HRESULT OnChanged(DISPID dispID) override
    {
        codes.push_back(dispID);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
};

inline constexpr UINT kSiteId = 0xE901;

class OutlineFixture : public ::testing::Test {
protected:
    static constexpr DATE kFirstDay = 45383.0;  // Monday 1 April 2024

    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<treepane::COutlineView>);
        ASSERT_EQ(CoRegisterClassObject(CLSID_COutlineView, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie_), S_OK);
        main_ = platform::ui::create_window(nullptr, RECT{0, 0, 900, 400}, WS_POPUP | WS_VISIBLE,
                                            [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                                if (msg == WM_NOTIFY && wp == 39000) {
                                                    ++requests_;
                                                    platform::ui::AnswerHostObject(lp, answer_);
                                                    return 1;
                                                }
                                                return DefWindowProc(h, msg, wp, lp);
                                            });
        pane_ = platform::ui::create_window(main_, RECT{0, 0, 900, 400}, WS_CHILD | WS_VISIBLE, {}, 7);
        QApplication::setActiveWindow(main_->widget());
    }
    void TearDown() override
    {
        for (auto& v : views_)
            v->Detach();
        views_.clear();
        for (auto& s : sites_)
            s->DestroyWindow();
        sites_.clear();
        if (IsWindow(main_)) DestroyWindow(main_);
        platform::ui::pump_messages();
        for (auto& d : docs_)
            d->Init(1);
        docs_.clear();
        shown_.clear();
        CoRevokeClassObject(cookie_);
        CoUninitialize();
    }

    // A new project on a day scale of 40 days, with item columns and `outlines` outlines named
    // "工程 1", "工程 2", ..., outline i from column 2i to column 2i + 6.
    LendingDocument* project(int outlines)
    {
        ComPtr<IUnknown> system;
        EXPECT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, system.put_void()),
                  S_OK);
        ComPtr<IPlanwork> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        EXPECT_EQ(doc->InitOption(system.get()), S_OK);
        docs_.push_back(doc);
        auto scale = doc.query<IQTimeScale>();
        scale->put_StartDate(kFirstDay);
        scale->put_Units(40);
        EXPECT_EQ(scale->CreateFromDays(kFirstDay, 40, nullptr, nullptr, 0, 1), S_OK);
        doc->put_IsShowHoliday(1);
        ComPtr<IUnknown> fields, cal;
        EXPECT_EQ(CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, fields.put_void()),
                  S_OK);
        if (auto set = fields.query<IRostelFieldSet>()) set->SetDefault();
        doc->put_ItemFieldSetting(fields.get());
        // An item strip of 200 and cells of 20 by 20, set after the item columns, which lay the
        // screen out again from their width. (The test user has no defaults file: the project's
        // default print form brings the built-in calendar rows, a month and a day row.)
        auto sheet = doc.query<IQSheetDC>();
        sheet->put_RowHeaderWidth(0, 200);
        sheet->put_ColumnUnitWidth(0, 20);
        sheet->put_RowUnitHeight(0, 20);
        EXPECT_EQ(CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, cal.put_void()), S_OK);
        ComPtr<IDispatch> item;
        doc.query<IProjLayers>()->Item(0, item.put());
        layer_ = item.query<IProjLayer>();
        auto list = doc.query<IProjOutlines>();
        for (int i = 0; i < outlines; ++i) {
            ComPtr<IUnknown> a = node(2 * i), b = node(2 * i + 6);
            const std::u16string name = u"工程 " + platform::utf8_to_utf16(std::to_string(i + 1));
            EXPECT_EQ(list->Add(a.get(), b.get(), platform::Bstr(name).get()), S_OK);
        }
        // The history starts from the project as made, as after opening a file.
        if (auto engine = doc.query<IQCmdProc>()) {
            engine->ClearCommands();
            engine->FullCommit();
        }
        doc_ = doc;
        shown_.push_back(std::make_unique<LendingDocument>(doc.query<IUnknown>().get(), cal.get()));
        return shown_.back().get();
    }
    ComPtr<IUnknown> node(LONG column)
    {
        ComPtr<IUnknown> made;
        layer_->AddNode(0, 0, 1, made.put());
        if (auto n = made.query<IProjNode>()) {
            n->put_HorzID(column);
            n->put_HeadingPosition(0);
            n->put_VertID(1);
            n->put_Date(kFirstDay + column);
        }
        return made;
    }

    // A control activated in the pane over `rect`.
    ComPtr<IOutlineView> host(const RECT& rect = RECT{0, 0, 800, 300})
    {
        auto site = std::make_unique<platform::ui::ControlWindow>();
        EXPECT_EQ(site->CreateControl(CLSID_COutlineView, u"Outline", WS_CHILD | WS_VISIBLE, rect, pane_, kSiteId), S_OK);
        ComPtr<IOutlineView> view = site->template control<IOutlineView>();
        sites_.push_back(std::move(site));
        platform::ui::pump_messages();
        if (view) views_.push_back(view);
        return view;
    }
    // A control without a window.
    ComPtr<IOutlineView> make_view()
    {
        ComPtr<IOutlineView> view;
        EXPECT_EQ(platform::create_class_instance<treepane::COutlineView>(nullptr, IID_IOutlineView, view.put_void()),
                  S_OK);
        if (view) views_.push_back(view);
        return view;
    }
    static treepane::COutlineView* impl(IOutlineView* view) { return static_cast<treepane::COutlineView*>(view); }
    static HWND window_of(IOutlineView* view) { return impl(view)->control_window(); }

    // What the outline view edits in the project's JSON: the outlines and the item area's text
    // colour. (The rest is not compared: restoring a step fills in dates the project otherwise
    // works out lazily.)
    std::string json()
    {
        platform::Bstr text;
        doc_.query<IQJson>()->GetJson(text.put());
        const nlohmann::json all = nlohmann::json::parse(platform::utf16_to_utf8(text.str()));
        return nlohmann::json{{"outlines", all.value("outlines", nlohmann::json())},
                              {"itmColor", all.value("itmColor", nlohmann::json())}}
            .dump();
    }
    std::u16string name_of(SHORT i)
    {
        platform::Bstr text;
        doc_.query<IProjOutlines>()->get_ItemName(i, text.put());
        return text.get() ? std::u16string(text.get(), SysStringLen(text.get())) : std::u16string();
    }
    SHORT outline_count()
    {
        SHORT n = 0;
        doc_.query<IProjOutlines>()->get_Count(&n);
        return n;
    }
    ComPtr<RecordingSink> listen()
    {
        auto sink = RecordingSink::make();
        ComPtr<IConnectionPoint> point;
        doc_.query<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(static_cast<IPropertyNotifySink*>(sink.get()), &cookie), S_OK);
        return sink;
    }
    int advised_sinks()
    {
        ComPtr<IConnectionPoint> point;
        doc_.query<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
        ComPtr<IEnumConnections> connections;
        if (!point || FAILED(point->EnumConnections(connections.put()))) return -1;
        int n = 0;
        CONNECTDATA data{};
        ULONG fetched = 0;
        while (connections->Next(1, &data, &fetched) == S_OK && fetched == 1) {
            if (data.pUnk) data.pUnk->Release();
            ++n;
        }
        return n;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    HWND main_ = nullptr;
    HWND pane_ = nullptr;
    IUnknown* answer_ = nullptr;
    int requests_ = 0;
    DWORD cookie_ = 0;
    std::vector<std::unique_ptr<platform::ui::ControlWindow>> sites_;
    std::vector<ComPtr<IOutlineView>> views_;
    std::vector<ComPtr<IPlanwork>> docs_;
    std::vector<std::unique_ptr<LendingDocument>> shown_;
    ComPtr<IPlanwork> doc_;
    ComPtr<IProjLayer> layer_;
};

}  // namespace treepane_test
