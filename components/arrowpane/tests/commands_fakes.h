/*
 * Lets tests drive the view's commands against small COM objects whose state is plain public
 * members: a test sets them beforehand and reads the logs afterwards. SnapshotDocument puts some
 * of these objects in front of a real document by answering chosen interfaces itself and passing
 * on the rest. ScopedFrame replaces the installed property frame for as long as it lives, so no
 * dialog has to open. NetworkCommandsFixture builds the view, sheet and layer on which nodes and
 * activities are placed. The lists of CalDisplayStub are static and carry over from one test to
 * the next unless they are cleared.
 */
#pragma once
// Stand-ins for the tests of the view's commands and menus: a document face that records the
// item-row calls it gets, item rows with children, a calendar display object with named sets,
// and a property frame that records what it was asked to show.
#include <common/json_face.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/storage/font.h>

#include <presetta/iqcaldisplay.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/not_implemented_faces.h>
#include <string>
#include <vector>

#include "property_frame.h"
#include "view_fixture.h"

namespace arrowpane_test {

// The document face the item commands use: every call is logged, rows are made on request.
class ItemRowPlan final
    : public platform::ComObject<ItemRowPlan,
                                 platform::DispatchImpl<ItemRowPlan, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    // One entry for each logged call, in call order, so a test can check the sequence as well as
    // the arguments: _insertItemRecMulti(5, 3, 1) adds "multi 5 3 1".
    std::vector<std::string> calls;
    // Compared by plain address in IsExistData, so a test must enter the very pointer the command
    // will pass. No references are held.
    std::vector<IUnknown*> rows_with_data;
    // Makes the insert and duplicate calls fail with E_FAIL; the attempt is logged all the same.
    bool refuse_inserts = false;

    // The comma expression logs the call first and then yields S_OK as the return value, a form
    // used by the short members throughout.
    HRESULT NotifyChanged() override { return calls.push_back("changed"), S_OK; }
    HRESULT RequestNotify(IUnknown*, LONG code) override
    {
        return calls.push_back("notify " + std::to_string(code)), S_OK;
    }
    HRESULT _insertItemRecMulti(SHORT bottom, SHORT top, LONG copy) override
    {
        calls.push_back("multi " + std::to_string(bottom) + " " + std::to_string(top) + " " + std::to_string(copy));
        return S_OK;
    }
    HRESULT InsertItemRec(IUnknown*, IUnknown** made) override { return make_row("insert", made); }
    HRESULT DuplicateItemRec(IUnknown* base, IUnknown* original, IUnknown** made) override
    {
        // Tells the two uses apart in the log: the copy is placed at the row it is made from, or
        // at another one.
        return make_row(base == original ? "duplicate" : "duplicate other", made);
    }
    HRESULT IsExistData(IUnknown* row) override
    {
        calls.push_back("data?");
        // S_FALSE is a success code too, so a caller must compare with S_OK; SUCCEEDED would be
        // true for either answer.
        return std::find(rows_with_data.begin(), rows_with_data.end(), row) != rows_with_data.end() ? S_OK : S_FALSE;
    }
    HRESULT DeleteItemRec(IUnknown*) override { return calls.push_back("delete"), S_OK; }
    HRESULT put_IsItemExpand(LONG v) override { return calls.push_back("expand " + std::to_string(v)), S_OK; }

private:
    // Each row is a new RecordingSink, used only as an object with an identity of its own. It has
    // no IRostel behaviour, so commands that look into a made row need ItemRowStub instead.
    HRESULT make_row(const char* what, IUnknown** made)
    {
        calls.push_back(what);
        // A failing call still writes null to its out parameter, as COM expects, so the caller
        // never sees a stale pointer.
        if (refuse_inserts) return *made = nullptr, E_FAIL;
        ComPtr<IUnknown> row(static_cast<IPropertyNotifySink*>(RecordingSink::make().get()));
        return row.copy_to(made);
    }
};

// An item row with a number of child rows.
class ItemRowStub final
    : public platform::ComObject<ItemRowStub, platform::DispatchImpl<ItemRowStub, schedra::RostelNotImpl<IRostel>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IRostel*) { return {}; }
    // Only a number: the count is reported without there being child objects behind it.
    SHORT children = 0;
    ComPtr<IUnknown> parent;
    HRESULT get_ChildCount(SHORT* p) override { return *p = children, S_OK; }
    HRESULT get_Parent(IUnknown** p) override { return parent.copy_to(p); }
    HRESULT put_Parent(IUnknown* v) override { return parent = ComPtr<IUnknown>(v), S_OK; }
};

// The calendar display object's named sets, by display unit (1 to 7).
class CalDisplayStub final
    : public platform::ComObject<CalDisplayStub, platform::DispatchImpl<CalDisplayStub, IQCalDisplay>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IQCalDisplay*) { return {}; }
    // Eight lists, so that units 1 to 7 index directly without a subtraction. Static, so a test
    // can fill them without having hold of the instance the code under test uses.
    static inline std::vector<std::vector<std::u16string>> names = std::vector<std::vector<std::u16string>>(8);
    // Every key passed to LoadDefault, in order; nothing is loaded, so names stays as the test
    // filled it.
    static inline std::vector<std::u16string> loaded_keys;

    HRESULT LoadDefault(BSTR key) override { return loaded_keys.emplace_back(platform::bstr_view(key)), S_OK; }
    HRESULT get_Count(SHORT mode, SHORT* p) override
    {
        if (mode < 1 || mode > 7) return E_INVALIDARG;
        return *p = static_cast<SHORT>(names[static_cast<std::size_t>(mode)].size()), S_OK;
    }
    HRESULT get_CalName(SHORT mode, SHORT index, BSTR* p) override
    {
        const auto& list = names[static_cast<std::size_t>(mode)];
        // Indexes count from 1: with three names, 1 to 3 are accepted, 1 gives list[0], and 0 or 4
        // is refused.
        if (index < 1 || index > static_cast<SHORT>(list.size())) return E_INVALIDARG;
        *p = SysAllocString(list[static_cast<std::size_t>(index - 1)].c_str());
        return S_OK;
    }
    // The members from here on fail without writing their out parameters, so a command that starts
    // to depend on one gets an error and not invented data. They are spelled out because this
    // class derives from the interface without a NotImpl base.
    HRESULT DoOrganizeDlg(HWND) override { return E_NOTIMPL; }
    HRESULT get_CalendarFont(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_CalendarFont(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SaveDefault(BSTR) override { return E_NOTIMPL; }
    HRESULT get_TimeGrid(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_TimeGrid(SHORT) override { return E_NOTIMPL; }
    HRESULT get_ViewHoliday(LONG*) override { return E_NOTIMPL; }
    HRESULT put_ViewHoliday(LONG) override { return E_NOTIMPL; }
    HRESULT get_HolidayFill(LONG*) override { return E_NOTIMPL; }
    HRESULT put_HolidayFill(LONG) override { return E_NOTIMPL; }
    HRESULT get_Sum(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Sum(LONG) override { return E_NOTIMPL; }
    HRESULT get_WorkDay(LONG*) override { return E_NOTIMPL; }
    HRESULT put_WorkDay(LONG) override { return E_NOTIMPL; }
    HRESULT DeleteAllItems() override { return E_NOTIMPL; }
    HRESULT get_DefaultID(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_DefaultID(SHORT) override { return E_NOTIMPL; }
    HRESULT put_Count(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT get_CalID(SHORT, SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT put_CalID(SHORT, SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT put_CalName(SHORT, SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT AddCalSet(SHORT, BSTR, SHORT) override { return E_NOTIMPL; }
    HRESULT RemoveCalSet(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT RemoveCalSetAtID(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT LoadDefaultFromKey(LONG_PTR) override { return E_NOTIMPL; }
    HRESULT SaveDefaultFromKey(LONG_PTR) override { return E_NOTIMPL; }
    HRESULT LoadDefaultFromXml(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SaveDefaultFromXml(IUnknown*) override { return E_NOTIMPL; }
};

// The document's complete state as its JSON face hands it out and takes it back.
class SnapshotJson final : public platform::ComObject<SnapshotJson, IQJson> {
public:
    // The state before a command runs. SetJson and an accepted Post replace it, so reading it
    // afterwards shows whether a command changed or restored the document.
    std::u16string state = u"{\"name\":\"before\"}";
    // Filled by Post alone. A direct SetJson changes state without an entry here, which lets a
    // test tell the two routes apart.
    std::vector<std::u16string> posted;
    HRESULT GetJson(BSTR* json) override { return *json = SysAllocString(state.c_str()), S_OK; }
    HRESULT SetJson(BSTR json) override { return state = platform::bstr_view(json), S_OK; }
    HRESULT Post(BSTR key, BSTR json, BSTR* status) override
    {
        *status = nullptr;
        // Only this key is known. The status is already null at this point, so a refused call
        // leaves it defined as well.
        if (platform::bstr_view(key) != u"jsonbackup") return E_INVALIDARG;
        posted.emplace_back(platform::bstr_view(json));
        return SetJson(json);
    }
    HRESULT Get(BSTR key, BSTR* json, BSTR* status) override
    {
        *status = nullptr;
        if (platform::bstr_view(key) != u"jsonbackup") return E_INVALIDARG;
        // Hands out the same text as GetJson in a new BSTR, which the caller frees.
        return GetJson(json);
    }
};

// An item document that is only its title row.
class TitleOnlyItems final
    : public platform::ComObject<
          TitleOnlyItems, platform::DispatchImpl<TitleOnlyItems, schedra::RostelDocumentNotImpl<IRostelDocument>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IRostelDocument*) { return {}; }
    // A row with no children and no parent, made together with the document, so get_Root has an
    // object to give from the start.
    ComPtr<ItemRowStub> root = ItemRowStub::make();
    HRESULT get_Root(IUnknown** p) override { return ComPtr<IUnknown>(static_cast<IRostel*>(root.get())).copy_to(p); }
};

// The document as a view sees it, with the JSON face above in place of the document's own (and
// an item document, when one is given).
class SnapshotDocument final : public IUnknown {
public:
    // The shown document is taken without AddRef, so the test must keep it alive for as long as
    // this object is in use.
    explicit SnapshotDocument(IUnknown* shown) : inner(shown) {}
    // Only the listed interfaces are diverted; the rest reach the inner document. A pointer
    // obtained this way belongs to the object that answered, so asking it for IUnknown leads there
    // and not back to this object.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (riid == IID_IQJson) return json->QueryInterface(riid, ppv);
        // Without an item document the query falls through to the inner document, which answers in
        // its own way.
        if (riid == IID_IRostelDocument && items) return items->QueryInterface(riid, ppv);
        return inner->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return ++refs; }
    // Counts down but does not delete: the test owns the storage and must keep the object until
    // the view has let go of it.
    ULONG Release() override { return --refs; }

    IUnknown* inner;
    ComPtr<SnapshotJson> json = SnapshotJson::make();
    ComPtr<IUnknown> items;
    ULONG refs = 1;
};

// A sheet that knows only its item rows and whether each is printed.
class PrintFlagSheet final : public platform::ComObject<PrintFlagSheet, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    std::vector<ComPtr<IUnknown>> rows;
    // Runs parallel to rows, but its own length sets the range for the visibility calls. A test
    // fills both to the same length; a row without a flag gets E_INVALIDARG.
    std::vector<LONG> printed;
    HRESULT get_ItemCount(SHORT* p) override { return *p = static_cast<SHORT>(rows.size()), S_OK; }
    SHORT STDMETHODCALLTYPE FindItemIndex(IUnknown* row) override
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (platform::same_object(rows[i].get(), row)) return static_cast<SHORT>(i);
        // The answer for a row the sheet does not hold; get_ItemVisibility refuses that index in
        // turn.
        return -1;
    }
    HRESULT get_ItemVisibility(SHORT i, LONG* p) override
    {
        if (i < 0 || i >= static_cast<SHORT>(printed.size())) return E_INVALIDARG;
        return *p = printed[static_cast<std::size_t>(i)], S_OK;
    }
    HRESULT put_ItemVisibility(SHORT i, LONG v) override
    {
        if (i < 0 || i >= static_cast<SHORT>(printed.size())) return E_INVALIDARG;
        return printed[static_cast<std::size_t>(i)] = v, S_OK;
    }
};

// What a property frame was asked to show; the frame answers `result` after running `during`.
struct FrameCall {
    // The strings and page ids are copies, because the pointers given to the frame belong to its
    // caller and may be gone once the call returns.
    std::u16string caption;
    std::vector<CLSID> pages;
    std::u16string colors, fonts;
    // Kept for comparison only. No reference is held, so it must not be used after the object may
    // have been released.
    IUnknown* object = nullptr;
};

// Installs a recording frame in its constructor and puts the former one back in its destructor.
// Nested instances must therefore end in reverse order of their making, or an ended one would be
// installed again.
class ScopedFrame {
public:
    explicit ScopedFrame(HRESULT answer) : result(answer)
    {
        previous_ =
            arrowpane::SetPropertyFrame([this](HWND, LPCOLESTR caption, IUnknown* object, ULONG count,
                                               const CLSID* pages, IUnknown*, LPCOLESTR colors, LPCOLESTR fonts) {
                // Null strings are stored as empty ones, so a test cannot tell the two apart. The
                // call is recorded before during runs, so that callback already finds its own
                // entry at the end of calls.
                calls.push_back({caption ? caption : u"", std::vector<CLSID>(pages, pages + count),
                                 colors ? colors : u"", fonts ? fonts : u"", object});
                if (during) during(object);
                // Read only after during has run, so the callback can still change the answer, for
                // instance from S_OK to a failure.
                return result;
            });
    }
    ~ScopedFrame() { arrowpane::SetPropertyFrame(std::move(previous_)); }
    // The installed function captures this. A copy would have no function of its own, and its
    // destructor would restore the former frame a second time.
    ScopedFrame(const ScopedFrame&) = delete;
    ScopedFrame& operator=(const ScopedFrame&) = delete;

    HRESULT result;
    std::function<void(IUnknown*)> during;
    std::vector<FrameCall> calls;

private:
    arrowpane::PropertyFrameFn previous_;
};

// A font of the objects' own (ten points).
inline ComPtr<IFontDisp> own_font()
{
    CY size{};
    // CY counts in ten-thousandths, so 100000 is 10.0000 points.
    size.int64 = 100000;
    FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(u"MS Gothic"), size, 400, 128, 0, 0, 0};
    ComPtr<IFontDisp> font;
    // EXPECT_EQ reports a failure without ending the function, so the caller then receives a null
    // font.
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    return font;
}

// A view over a network pane from x 200 and y 0, in columns and rows of 20, on a document with
// one layer; nodes stand where the test puts them.
class NetworkCommandsFixture : public ViewFixture {
protected:
    // The order matters: the base fixture provides doc_, the view is made, the document's own
    // sheet is matched to it, and UpdateLayout comes last. That call copies the sheet's figures
    // into layout_, on which the view's hit tests depend.
    void SetUp() override
    {
        ViewFixture::SetUp();
        view_ = view_on_sheet(network_sheet(0, 20), std::vector<SHORT>(20, 1));
        layer_ = current_layer(doc_.get());
        match_document_sheet(doc_.get(), 0);
        v_ = impl(view_.get());
        v_->UpdateLayout();
    }
    void TearDown() override
    {
        // The view is detached before the base fixture takes down what it set up, in reverse of
        // SetUp.
        view_->Detach();
        ViewFixture::TearDown();
    }
    ComPtr<IProjNode> node_at(LONG x, LONG y)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddNode(x, y, 0, made.put()), S_OK);
        auto node = made.query<IProjNode>();
        // Gives the node its display point directly, at the coordinates it was added with, so a
        // test knows where it stands without drawing first.
        node->put__dispPoint(0, POINT{x, y});
        return node;
    }
    // Joins two nodes on layer_, the layer on which node_at places them.
    ComPtr<IProjAct> act_between(IProjNode* a, IProjNode* b)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddAct(a, b, made.put()), S_OK);
        return made.query<IProjAct>();
    }

    ComPtr<IProjView> view_;
    ComPtr<IProjLayer> layer_;
    // A plain pointer to the object view_ holds, for reaching members beyond the interface; it is
    // valid only as long as view_ is.
    arrowpane::CProjView* v_ = nullptr;
};

}  // namespace arrowpane_test
