#pragma once
// A host for the network view, offscreen: a main window with a pane in which the view is
// activated as a control, real project documents made by class identifier with an undo engine
// that records its calls in place of the real one, and a sink that records the change notices
// the documents send to their other views.
#include <platform/com.h>
#include <platform/com/connection.h>
#include <platform/com/object.h>
#include <platform/ui.h>
#include <platform/ui/control.h>
#include <platform/ui/control_site.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <arrowpane/arrowpane.h>
#include <memory>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <revertix/revertix.h>
#include <schedra/not_implemented_faces.h>
#include <schedra/schedra.h>
#include <string>
#include <vector>

#include "proj_view.h"

namespace arrowpane_test {

using platform::ComPtr;

// The undo engine's calls, in order: "+" guard up, "-" guard down, "commit".
class RecordingEngine final : public platform::ComObject<RecordingEngine, IQCmdProc> {
public:
    static inline std::vector<std::string>* log = nullptr;
    HRESULT note(const char* what)
    {
        if (log) log->push_back(what);
        return S_OK;
    }
    HRESULT Init(SHORT, ULONG, ULONG) override { return S_OK; }
    HRESULT Submit(IUnknown*, LONG) override { return S_OK; }
    HRESULT Commit() override { return note("commit"); }
    HRESULT Revoke() override { return note("revoke"); }
    HRESULT RollBack() override { return S_OK; }
    HRESULT Backup() override { return S_OK; }
    HRESULT Recover() override { return S_OK; }
    HRESULT Undo() override { return S_OK; }
    HRESULT Redo() override { return S_OK; }
    HRESULT CanUndo(LONG* p) override { return *p = 0, S_OK; }
    HRESULT CanRedo(LONG* p) override { return *p = 0, S_OK; }
    HRESULT ClearCommands() override { return S_OK; }
    HRESULT SetReference() override { return S_OK; }
    HRESULT IsReference(LONG* p) override { return *p = 0, S_OK; }
    HRESULT IsSemapho(LONG* p) override { return *p = 0, S_OK; }
    HRESULT SetSemapho(LONG up) override { return note(up ? "+" : "-"); }
    HRESULT IncrementPointer() override { return S_OK; }
    HRESULT DiscardAfter() override { return S_OK; }
    HRESULT GetUndoMenuStrings(BSTR* p) override { return *p = nullptr, S_OK; }
    HRESULT GetRedoMenuStrings(BSTR* p) override { return *p = nullptr, S_OK; }
    HRESULT GetMaxCommands(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT SetMaxCommands(SHORT) override { return S_OK; }
    HRESULT SetCommandName(SHORT) override { return S_OK; }
    HRESULT ClearCommandName() override { return S_OK; }
    HRESULT ResetReference() override { return S_OK; }
    HRESULT SubmitCommand(GUID, SHORT, SHORT, IUnknown*) override { return S_OK; }
    HRESULT get_Document(IUnknown** p) override { return *p = nullptr, S_OK; }
    HRESULT put_Document(IUnknown*) override { return S_OK; }
    HRESULT get_UndoMax(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT put_UndoMax(SHORT) override { return S_OK; }
    HRESULT get_FileBackupCount(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT put_FileBackupCount(SHORT) override { return S_OK; }
    HRESULT FullCommit() override { return note("full"); }
    HRESULT StreamOut(BSTR) override { return S_OK; }
    HRESULT CommitCateg(SHORT) override { return note("commit"); }
};

// Another view of the document, as far as the document can tell: it records the codes.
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

// The project document as a view sees it: every query goes on to the real document, except the
// connection point container when it is told to refuse it, and the calendar rows, which a
// document gets from its print form's class object: this one lends a calendar row set of its
// own where the document has none. It records the faces asked for.
class ForwardingDocument final : public IUnknown {
public:
    ForwardingDocument(IUnknown* real, IUnknown* calendar) : inner(real), cal_set(calendar) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        asked.push_back(riid);
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (refuse_events && riid == IID_IConnectionPointContainer) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        if (riid == IID_IQSheetDC && sheet) return sheet->QueryInterface(riid, ppv);
        if (riid == IID_IPlanwork && plan) return plan->QueryInterface(riid, ppv);
        const HRESULT hr = inner->QueryInterface(riid, ppv);
        if (FAILED(hr) && riid == IID_IQCalSet && cal_set) return cal_set->QueryInterface(riid, ppv);
        return hr;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    int times_asked(const IID& iid) const { return static_cast<int>(std::count(asked.begin(), asked.end(), iid)); }

    ComPtr<IUnknown> inner;
    ComPtr<IUnknown> cal_set;
    ComPtr<IUnknown> sheet;  // a sheet geometry in place of the document's, when set
    ComPtr<IUnknown> plan;   // a document face in place of the document's, when set
    std::vector<IID> asked;
    bool refuse_events = false;
    ULONG refs = 1;
};

// A sheet geometry with the figures a test gives it: the screen metrics, the item rows (their
// heights in rows, objects and visibility) and the row positions they lead to.
class FakeSheet final : public platform::ComObject<FakeSheet, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    arrowpane::SheetFigures f;
    std::vector<SHORT> heights;
    std::vector<ComPtr<IUnknown>> items;

    HRESULT get_Columns(LONG, LONG* p) override { return *p = f.columns, S_OK; }
    HRESULT get_Rows(LONG, LONG* p) override { return *p = f.rows, S_OK; }
    HRESULT get_RowHeaderWidth(LONG, LONG* p) override { return *p = f.row_header_width, S_OK; }
    HRESULT get_ColumnHeaderHeight(LONG, LONG* p) override { return *p = f.column_header_height, S_OK; }
    HRESULT get_ColumnUnitWidth(LONG, LONG* p) override { return *p = f.column_width, S_OK; }
    HRESULT get_RowUnitHeight(LONG, LONG* p) override { return *p = f.row_height, S_OK; }
    HRESULT get_UnitPerPage(LONG* p) override { return *p = f.unit_per_page, S_OK; }
    HRESULT get_LeftColumn(LONG, LONG* p) override { return *p = f.left_column, S_OK; }
    HRESULT put_LeftColumn(LONG, LONG v) override { return f.left_column = v, S_OK; }
    HRESULT get_RightColumn(LONG, LONG* p) override { return *p = f.right_column, S_OK; }
    HRESULT get_TopRow(LONG, LONG* p) override { return *p = f.top_row, S_OK; }
    HRESULT put_TopRow(LONG, LONG v) override { return f.top_row = v, S_OK; }
    HRESULT get_BottomRow(LONG, LONG* p) override { return *p = f.bottom_row, S_OK; }
    HRESULT get_ItemFieldWidth(LONG, LONG* p) override { return *p = f.item_field_width, S_OK; }
    HRESULT get_ItemCount(SHORT* p) override { return *p = static_cast<SHORT>(heights.size()), S_OK; }
    HRESULT get_ItemHeight(SHORT i, SHORT* p) override
    {
        if (i < 0 || i >= static_cast<SHORT>(heights.size())) return E_INVALIDARG;
        return *p = heights[i], S_OK;
    }
    HRESULT get_ItemObject(SHORT i, IUnknown** p) override
    {
        *p = nullptr;
        if (i < 0 || i >= static_cast<SHORT>(items.size())) return E_INVALIDARG;
        return items[i].copy_to(p);
    }
    HRESULT get_ItemVisibility(SHORT i, LONG* p) override { return *p = i % 2 ? 0 : 1, S_OK; }
    // A point of the network: its column and offset, its item row and the row unit within it.
    HRESULT LPtoSH(LONG x, LONG y, LONG* column, LONG* offset, LONG* row, LONG* slot, LONG) override
    {
        if (x < f.row_header_width || y < f.column_header_height || f.column_width <= 0) return E_FAIL;
        *column = f.left_column + (x - f.row_header_width) / f.column_width;
        *offset = (x - f.row_header_width) % f.column_width;
        LONG top = f.column_header_height - f.top_row * f.row_height;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const LONG bottom = top + heights[i] * f.row_height;
            if (y >= top && y < bottom) {
                *row = static_cast<LONG>(i);
                *slot = (y - top) / f.row_height;
                return S_OK;
            }
            top = bottom;
        }
        return E_FAIL;
    }
    // A sheet position in pixels: the column's left edge plus the offset, the row's top plus
    // the slot's units.
    HRESULT SHtoLP(LONG column, LONG offset, LONG row, LONG slot, LONG* x, LONG* y, LONG) override
    {
        *x = f.row_header_width + (column - f.left_column) * f.column_width + offset;
        return _SHtoLP(1, row, slot * f.row_height, y, 0);
    }
    // Rows: the top of the sheet is the header's lower edge less the rows scrolled away.
    HRESULT _SHtoLP(SHORT dir, LONG seg, LONG off, LONG* pos, LONG) override
    {
        if (dir != 1) return E_NOTIMPL;
        LONG rows = 0;
        for (LONG i = 0; i < seg && i < static_cast<LONG>(heights.size()); ++i)
            rows += heights[i];
        *pos = f.column_header_height + (rows - f.top_row) * f.row_height + off;
        return S_OK;
    }
};

inline constexpr UINT kViewSiteId = 0xE900;

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        RecordingEngine::log = &steps;
        register_class(CLSID_QCmdProc, &platform::create_class_instance<RecordingEngine>);
        register_class(CLSID_ProjView, &platform::create_class_instance<arrowpane::CProjView>);
        main_ = platform::ui::create_window(nullptr, RECT{0, 0, 900, 500}, WS_POPUP | WS_VISIBLE, {});
        pane_ = platform::ui::create_window(main_, RECT{0, 0, 900, 500}, WS_CHILD | WS_VISIBLE, {}, 7);
        QApplication::setActiveWindow(main_->widget());
    }
    void TearDown() override
    {
        for (auto& s : sites_)
            s->DestroyWindow();
        sites_.clear();
        if (IsWindow(main_)) DestroyWindow(main_);
        platform::ui::pump_messages();
        for (auto& d : docs_)
            d->Init(1);
        docs_.clear();
        for (DWORD c : cookies_)
            CoRevokeClassObject(c);
        RecordingEngine::log = nullptr;
        CoUninitialize();
    }

    void register_class(const CLSID& clsid, platform::ClassCreator create)
    {
        auto factory = platform::ClassFactory::make(create);
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie), S_OK);
        cookies_.push_back(cookie);
    }

    // Activates a view in the pane and answers it.
    ComPtr<IProjView> host(const RECT& rect = RECT{0, 0, 800, 400})
    {
        auto site = std::make_unique<platform::ui::ControlWindow>();
        EXPECT_EQ(site->CreateControl(CLSID_ProjView, u"View", WS_CHILD | WS_VISIBLE, rect, pane_, kViewSiteId), S_OK);
        ComPtr<IProjView> view = site->template control<IProjView>();
        sites_.push_back(std::move(site));
        platform::ui::pump_messages();
        return view;
    }
    // A view made without a window.
    static ComPtr<IProjView> make_view()
    {
        ComPtr<IProjView> view;
        EXPECT_EQ(platform::create_class_instance<arrowpane::CProjView>(nullptr, IID_IProjView, view.put_void()), S_OK);
        return view;
    }
    static arrowpane::CProjView* impl(IProjView* view) { return arrowpane::CProjView::internal(view); }

    // A project document set up without a system object, then given the view mode.
    ComPtr<IPlanwork> new_document(SHORT view_mode = 0)
    {
        ComPtr<IPlanwork> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        if (!doc) return doc;
        doc->put_ViewMode(1);
        EXPECT_EQ(doc->Init(0), S_OK);
        doc->put_ViewMode(view_mode);
        // The figures of these tests were taken with the document's item area closed.
        doc->put_IsItemExpand(0);
        docs_.push_back(doc);
        steps.clear();
        return doc;
    }
    // A layer appended to the document and made its current layer.
    static ComPtr<IProjLayer> current_layer(IPlanwork* doc)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(doc->AddLayer(0, 2, 7, 1, made.put()), S_OK);
        if (!made) return {};
        doc->put_CurrentLayer(made.get());
        return made.query<IProjLayer>();
    }
    // The document as the view is given it (one wrapper per document), with item columns of its
    // own and calendar rows lent.
    ForwardingDocument& attachable(IPlanwork* doc)
    {
        for (auto& f : forwards_)
            if (f->inner.get() == ComPtr<IUnknown>(doc).query<IUnknown>().get()) return *f;
        ComPtr<IUnknown> fields, calendar;
        EXPECT_EQ(
            CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, fields.put_void()),
            S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, calendar.put_void()),
                  S_OK);
        if (fields) {
            if (auto set = fields.query<IRostelFieldSet>()) set->SetDefault();
            doc->put_ItemFieldSetting(fields.get());
        }
        // A document set up without a system object has no drawing attributes yet: it takes the
        // built-in ones, as a new project does.
        if (auto attrs = ComPtr<IUnknown>(doc).query<IVeltaDrawAttr>()) {
            IUnknown* lent = nullptr;
            if (FAILED(attrs->get_QLines(0, &lent)) || !lent) attrs->SetFromSystem(nullptr);
        }
        forwards_.push_back(
            std::make_unique<ForwardingDocument>(ComPtr<IUnknown>(doc).query<IUnknown>().get(), calendar.get()));
        return *forwards_.back();
    }
    // A view on a new real document whose sheet geometry is a fake with the given figures and
    // item rows (doc_ and sheet_).
    ComPtr<IProjView> view_on_sheet(const arrowpane::SheetFigures& figures, std::vector<SHORT> heights = {})
    {
        doc_ = new_document();
        sheet_ = FakeSheet::make();
        sheet_->f = figures;
        sheet_->heights = std::move(heights);
        for (std::size_t i = 0; i < sheet_->heights.size(); ++i)
            sheet_->items.push_back(ComPtr<IUnknown>(static_cast<IPropertyNotifySink*>(RecordingSink::make().get())));
        ForwardingDocument& shown = attachable(doc_.get());
        shown.sheet = ComPtr<IUnknown>(static_cast<IQSheetDC*>(sheet_.get()));
        auto view = host();
        EXPECT_EQ(view->Attach(&shown), S_OK);
        impl(view.get())->UpdateLayout();
        return view;
    }
    // A sheet of 100 columns of 20 pixels right of an item area of 200 and rows of 20 below a
    // header of the given height.
    static arrowpane::SheetFigures network_sheet(LONG header_height, LONG rows)
    {
        arrowpane::SheetFigures f;
        f.columns = 100;
        f.rows = rows;
        f.row_header_width = 200;
        f.column_header_height = header_height;
        f.column_width = 20;
        f.row_height = 20;
        f.right_column = 99;
        f.bottom_row = rows - 1;
        f.title_len = 30;
        return f;
    }
    // Gives the real document's own sheet (which frames comments and lays itself out again on
    // notices) the columns and rows of network_sheet.
    static void match_document_sheet(IPlanwork* doc, LONG header_height)
    {
        auto own = ComPtr<IUnknown>(doc).query<IQSheetDC>();
        own->put_Columns(0, 100);
        own->put_ColumnUnitWidth(0, 20);
        own->put_RowUnitHeight(0, 20);
        own->put_RowHeaderWidth(0, 200);
        own->put_ColumnHeaderHeight(0, header_height);
    }
    static void send(IProjView* view, UINT msg, WPARAM wp) { SendMessage(impl(view)->control_window(), msg, wp, 0); }
    // Advises a recording sink on the document.
    ComPtr<RecordingSink> listen(IUnknown* doc)
    {
        auto sink = RecordingSink::make();
        auto container = ComPtr<IUnknown>(doc).query<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put()), S_OK);
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(static_cast<IPropertyNotifySink*>(sink.get()), &cookie), S_OK);
        return sink;
    }
    // The number of sinks advised on the document.
    static int advised_sinks(IUnknown* doc)
    {
        auto container = ComPtr<IUnknown>(doc).query<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> point;
        container->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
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
    // References held on an object by others than the caller.
    static ULONG references(IUnknown* object)
    {
        object->AddRef();
        return object->Release();
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    HWND main_ = nullptr;
    HWND pane_ = nullptr;
    std::vector<std::unique_ptr<platform::ui::ControlWindow>> sites_;
    std::vector<DWORD> cookies_;
    std::vector<ComPtr<IPlanwork>> docs_;
    std::vector<std::unique_ptr<ForwardingDocument>> forwards_;
    std::vector<std::string> steps;
    ComPtr<IPlanwork> doc_;
    ComPtr<FakeSheet> sheet_;
};

}  // namespace arrowpane_test
