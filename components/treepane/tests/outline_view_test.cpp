// The outline view's faces: its dispatch, attaching (by the host's answer or directly), the
// project's notices, the layout values and the scroll ranges.
#include <common/memory_storage.h>
#include <common/testing/mem_stream.h>
#include <platform/com/variant.h>
#include <platform/ui/controls.h>
#include <platform/ui/monitor.h>

#include "outline_fixture.h"

namespace treepane_test {
namespace {

// An object that is no project.
class Stranger final : public platform::ComObject<Stranger, IPropertyNotifySink> {
public:
    // The notice sink is the one interface this object adds to its identity, so handing it to
    // Attach tests a live COM object that is refused for what it lacks, apart from the null case.
    HRESULT OnChanged(DISPID) override { return S_OK; }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
};

using OutlineViewTest = OutlineFixture;

// The ids checked here are the ones passed to Invoke further down: 1 for Init, 4 for Attach and 5
// for Detach. The fourth name, pdocunk, is looked up on its own and gives 0, the position of a
// first parameter rather than the id of a member.
TEST_F(OutlineViewTest, DispatchKnowsItsFourNamesInAnyCaseAndChecksTheArguments)
{
    auto view = make_view();
    struct Case {
        const char16_t* name;
        DISPID id;
    };
    for (const Case& c : {Case{u"init", 1}, Case{u"ATTACH", 4}, Case{u"Detach", 5}, Case{u"pdocunk", 0}}) {
        std::u16string text = c.name;
        LPOLESTR names[] = {text.data()};
        // Starts at a value no case expects, so a lookup that succeeds without writing the id
        // still fails the comparison.
        DISPID id = -99;
        EXPECT_EQ(view->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << platform::utf16_to_utf8(text);
        EXPECT_EQ(id, c.id);
    }
    std::u16string unknown = u"Refresh";
    LPOLESTR names[] = {unknown.data()};
    DISPID id = 0;
    EXPECT_EQ(view->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);

    VARIANT arg;
    VariantInit(&arg);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The parameter block points at arg and does not copy it, so each change to arg below changes
    // what the next Invoke with this block receives.
    DISPPARAMS one{&arg, nullptr, 1, 0};
    // Init and Detach refuse one argument and Attach refuses none. The variant is still empty
    // here, so the answer must come from the count and not from the type.
    EXPECT_EQ(view->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(view->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(view->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
    // No member has the id 9; the answer must differ from the one for a wrong count.
    EXPECT_EQ(view->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"text");
    UINT bad = 99;
    EXPECT_EQ(view->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, &bad), DISP_E_TYPEMISMATCH);
    // Invoke reports the place of the offending argument in the array. It was preset to 99, so 0
    // shows that the index was really written.
    EXPECT_EQ(bad, 0u);
    // Frees the string before the variant is reused. Overwriting the pointer below without this
    // would leak it.
    VariantClear(&arg);

    // Through the dispatch face a project attaches and detaches.
    LendingDocument* shown = project(1);
    arg.vt = VT_UNKNOWN;
    // The pointer is lent without an AddRef, as the fixture owns the project. The variant must
    // therefore not be cleared afterwards: VariantClear would release a reference that was never
    // taken.
    arg.punkVal = shown;
    EXPECT_EQ(view->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(impl(view.get())->document(), shown);
    EXPECT_EQ(view->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(impl(view.get())->document(), nullptr);
}

// What a container asks of a stored control: the persistence, safety, event and class faces, all
// of the one object.
TEST_F(OutlineViewTest, TheControlAnswersTheFacesOfAStoredControl)
{
    auto view = make_view();
    const IID faces[] = {IID_IPersistStreamInit,
                         IID_IPersistStorage,
                         IID_IPersist,
                         IID_IObjectSafety,
                         IID_IConnectionPointContainer,
                         IID_IProvideClassInfo,
                         IID_IProvideClassInfo2,
                         IID_IOleObject,
                         IID_IViewObject2,
                         IID_IQuickActivate,
                         IID_IPropertyNotifySink};
    for (const IID& iid : faces) {
        ComPtr<IUnknown> face;
        // Asserted rather than expected, because the face is dereferenced just below.
        ASSERT_EQ(view->QueryInterface(iid, face.put_void()), S_OK);
        ComPtr<IUnknown> identity;
        face->QueryInterface(IID_IUnknown, identity.put_void());
        ComPtr<IUnknown> self;
        view->QueryInterface(IID_IUnknown, self.put_void());
        // COM requires a query for IUnknown to give the same pointer from every interface of an
        // object, so equal pointers prove that this face belongs to the control and not to a
        // separate helper object.
        EXPECT_EQ(identity.get(), self.get());
    }
    CLSID clsid{};
    EXPECT_EQ(view.query<IPersistStreamInit>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_COutlineView);

    // The event interface has a point of its own, which a sink may join and leave; no other.
    auto container = view.query<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IOutlineViewEvents, point.put()), S_OK);
    IID named{};
    EXPECT_EQ(point->GetConnectionInterface(&named), S_OK);
    EXPECT_EQ(named, DIID__IOutlineViewEvents);
    ComPtr<IConnectionPoint> none;
    // The control implements this sink itself, as the list of faces above shows, but it is a
    // listener there and not a source, so it offers no connection point for it.
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, none.put()), CONNECT_E_NOCONNECTION);

    // The class information names the event interface and the three members.
    auto info = view.query<IProvideClassInfo2>();
    GUID source{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__IOutlineViewEvents);
    ComPtr<ITypeInfo> type;
    ASSERT_EQ(info->GetClassInfo(type.put()), S_OK);
    for (const char16_t* name : {u"Init", u"Attach", u"Detach"}) {
        std::u16string text = name;
        LPOLESTR names[] = {text.data()};
        MEMBERID id = -1;
        EXPECT_EQ(type->GetIDsOfNames(names, 1, &id), S_OK) << platform::utf16_to_utf8(text);
    }
    UINT count = 0;
    EXPECT_EQ(view->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    DWORD supported = 0, enabled = 0;
    EXPECT_EQ(view.query<IObjectSafety>()->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    // Masked, so that further supported options do not fail the test.
    EXPECT_EQ(supported & INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
}

// The control keeps its extent, and nothing else, by stream and by storage; a new extent is an
// unsaved change and a refused record leaves the control as it was.
TEST_F(OutlineViewTest, TheExtentSurvivesAStreamAndAStorage)
{
    using common::testing::Bytes;
    using common::testing::stream_of;
    auto view = make_view();
    auto stream_face = view.query<IPersistStreamInit>();
    EXPECT_EQ(stream_face->InitNew(), S_OK);
    // S_FALSE means unchanged and S_OK means unsaved changes. Both are success codes, so the exact
    // value has to be compared; SUCCEEDED would accept either.
    EXPECT_EQ(stream_face->IsDirty(), S_FALSE);
    SIZEL size{7000, 3000};
    EXPECT_EQ(view.query<IOleObject>()->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    EXPECT_EQ(stream_face->IsDirty(), S_OK);
    auto saved = stream_of();
    // TRUE asks the control to clear its changed state after writing, which the next check relies
    // on.
    EXPECT_EQ(stream_face->Save(saved.get(), TRUE), S_OK);
    EXPECT_EQ(stream_face->IsDirty(), S_FALSE);
    // The record is ten bytes, little-endian: a 16-bit version, then the width and the height as
    // 32-bit values. The width 7000 is 0x1B58 and is stored as 58 1B 00 00. Changing this layout
    // makes extents already saved unreadable.
    Bytes expected;
    common::testing::le16(expected, 1);
    common::testing::le32(expected, 7000);
    common::testing::le32(expected, 3000);
    EXPECT_EQ(saved->data(), expected);
    SIZEL same{7000, 3000};
    // The same size arrives through another interface and must not mark the control as changed:
    // the new extent is compared with the old one, not just stored.
    EXPECT_EQ(view.query<IQuickActivate>()->SetContentExtent(&same), S_OK);
    EXPECT_EQ(stream_face->IsDirty(), S_FALSE);

    auto copy = make_view();
    EXPECT_EQ(copy.query<IPersistStreamInit>()->Load(stream_of(saved->data()).get()), S_OK);
    SIZEL read{};
    EXPECT_EQ(copy.query<IOleObject>()->GetExtent(DVASPECT_CONTENT, &read), S_OK);
    EXPECT_EQ(read.cx, 7000);
    EXPECT_EQ(read.cy, 3000);
    EXPECT_EQ(copy.query<IPersistStreamInit>()->IsDirty(), S_FALSE);

    common::MemoryStorage storage;
    ASSERT_EQ(common::CreateMemoryStorage(storage), S_OK);
    EXPECT_EQ(view.query<IPersistStorage>()->Save(storage.storage.get(), FALSE), S_OK);
    auto from_storage = make_view();
    EXPECT_EQ(from_storage.query<IPersistStorage>()->Load(storage.storage.get()), S_OK);
    EXPECT_EQ(from_storage.query<IOleObject>()->GetExtent(DVASPECT_CONTENT, &read), S_OK);
    EXPECT_EQ(read.cx, 7000);

    // Another version, a negative size or a record cut short: refused, the extent unchanged.
    std::vector<Bytes> refused;
    // Each of these two records has the full length and a single fault, so a refusal can be put
    // down to the version in one and to the negative height in the other.
    Bytes other_version, negative;
    common::testing::le16(other_version, 2);
    common::testing::le32(other_version, 100);
    common::testing::le32(other_version, 100);
    common::testing::le16(negative, 1);
    common::testing::le32(negative, 100);
    common::testing::le32(negative, static_cast<std::uint32_t>(-5));
    refused.push_back(other_version);
    refused.push_back(negative);
    // Takes the prefixes of 0 to 9 bytes of the valid ten-byte record. The loop stops before the
    // full length, since that record would load. With the two above this makes twelve refused
    // records.
    for (std::size_t n = 0; n < expected.size(); ++n)
        refused.emplace_back(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(n));
    for (const Bytes& bytes : refused) {
        // The loads all go to the same control, which already holds 7000 by 3000. The negative
        // record carries a width of 100, so storing the width before checking the height would
        // show up below as 100.
        EXPECT_TRUE(FAILED(copy.query<IPersistStreamInit>()->Load(stream_of(bytes).get()))) << bytes.size();
        EXPECT_EQ(copy.query<IOleObject>()->GetExtent(DVASPECT_CONTENT, &read), S_OK);
        EXPECT_EQ(read.cx, 7000);
        EXPECT_EQ(read.cy, 3000);
    }
}

TEST_F(OutlineViewTest, AttachTakesOnlyProjectsAndAdvisesOnce)
{
    LendingDocument* shown = project(2);
    auto view = make_view();
    EXPECT_EQ(view->Detach(), S_OK);  // nothing attached
    auto stranger = Stranger::make();
    EXPECT_EQ(view->Attach(static_cast<IPropertyNotifySink*>(stranger.get())), E_NOINTERFACE);
    // Null gets the same answer as an object that is no project.
    EXPECT_EQ(view->Attach(nullptr), E_NOINTERFACE);

    // Sinks are counted relative to this number, so the test does not depend on whether the
    // project has other listeners.
    const int before = advised_sinks();
    ASSERT_EQ(view->Attach(shown), S_OK);
    const DWORD cookie = impl(view.get())->advise_cookie();
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(advised_sinks(), before + 1);
    const int queries = shown->sheet_queries;
    EXPECT_EQ(view->Attach(shown), S_OK);  // the same project: nothing done
    EXPECT_EQ(advised_sinks(), before + 1);
    EXPECT_EQ(impl(view.get())->advise_cookie(), cookie);
    // An unchanged count shows that the second Attach returned before asking for the sheet again.
    // The lending document counts each sheet query before passing it on.
    EXPECT_EQ(shown->sheet_queries, queries);

    SHORT size = 0;
    doc_->get_ScreenFontSize(&size);
    EXPECT_EQ(impl(view.get())->screen_font_size(), size);
    EXPECT_EQ(view->Detach(), S_OK);
    EXPECT_EQ(advised_sinks(), before);
    // Detach keeps the last screen font size and does not reset it.
    EXPECT_EQ(impl(view.get())->screen_font_size(), size);
}

TEST_F(OutlineViewTest, InitAttachesTheProjectTheHostAnswers)
{
    // Without a site there is no host to ask.
    EXPECT_EQ(make_view()->Init(), E_NOINTERFACE);

    auto view = host();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Init(), E_NOINTERFACE);  // no project open
    // The request from the control without a site never reached the main window, so this counts
    // the hosted control alone.
    EXPECT_EQ(requests_, 1);
    EXPECT_EQ(impl(view.get())->document(), nullptr);

    LendingDocument* shown = project(1);
    // The main window reads this pointer when a request arrives, so it can be set after the
    // control was created.
    answer_ = shown;
    EXPECT_EQ(view->Init(), S_OK);
    EXPECT_EQ(impl(view.get())->document(), shown);
    EXPECT_EQ(view->Init(), S_OK);  // attached: the host is not asked again
    // One request was refused and one answered; the third Init on this control added none.
    EXPECT_EQ(requests_, 2);
}

TEST_F(OutlineViewTest, NoticesFetchTheSheetAnewRelayOutOrDetach)
{
    LendingDocument* shown = project(3);
    auto view = host();
    ASSERT_EQ(view->Attach(shown), S_OK);
    treepane::COutlineView* v = impl(view.get());
    // Queried from the real document and not through the lending one, so the test's own access is
    // not added to sheet_queries.
    auto sheet = doc_.query<IQSheetDC>();

    // -3: the network scrolled; the layout follows the sheet's left column.
    sheet->put_LeftColumn(0, 5);
    EXPECT_EQ(v->OnChanged(-3), S_OK);
    EXPECT_EQ(v->layout().left_column, 5);

    // -1, -10 and -12 query the sheet again; -3 does not.
    for (DISPID id : {-1, -10, -12, -3}) {
        // Taken anew for each notice, so the check sees that notice's queries alone.
        const int before = shown->sheet_queries;
        v->OnChanged(id);
        EXPECT_EQ(shown->sheet_queries - before, id == -3 ? 0 : 1) << id;
    }

    // While hidden nothing is fetched or laid out.
    ShowWindow(window_of(view.get()), SW_HIDE);
    // Differs from the 5 already laid out, so a layout made while hidden would be noticed.
    sheet->put_LeftColumn(0, 7);
    const int before = shown->sheet_queries;
    v->OnChanged(-1);
    v->OnChanged(-3);
    EXPECT_EQ(shown->sheet_queries, before);
    EXPECT_EQ(v->layout().left_column, 5);
    ShowWindow(window_of(view.get()), SW_SHOW);

    // -2: the project goes away.
    const int sinks = advised_sinks();
    v->OnChanged(-2);
    EXPECT_EQ(v->document(), nullptr);
    EXPECT_EQ(advised_sinks(), sinks - 1);
}

TEST_F(OutlineViewTest, LayoutFromTheSheetAndWithoutOne)
{
    auto view = make_view();
    treepane::COutlineView* v = impl(view.get());
    v->Layout(RECT{0, 0, 800, 300});
    // A reference into the control: later calls to Layout change what it shows, without fetching
    // it again.
    const treepane::OutlineLayout& l = v->layout();
    EXPECT_EQ(l.columns, 100);
    EXPECT_EQ(l.W, 200);
    EXPECT_EQ(l.H, 2 * GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(l.cu, 20);
    EXPECT_EQ(l.r, 20);
    // Integer division, giving 6.
    EXPECT_EQ(l.char_width, 200 / 30);
    EXPECT_EQ(l.rows, 0);
    EXPECT_EQ(l.node_radius, 5);
    // Three times the node radius, here 3 * 5 and in the smaller sheet below 3 * 1.
    EXPECT_EQ(l.arrow_length, 15);
    EXPECT_EQ(l.h_page, 11);  // 30 * 7 / 20 = 10.5, rounded
    // A hundred columns of 20 after the strip would end at 200 + 2000 = 2200, so the window's edge
    // limits the extent.
    EXPECT_EQ(l.right_extent, 800);
    EXPECT_EQ(l.bottom_extent, l.H);  // no rows

    ASSERT_EQ(view->Attach(project(3)), S_OK);
    auto sheet = doc_.query<IQSheetDC>();
    // The sizes are set after attaching and differ from the values used without a sheet, so the
    // next Layout must read them from the sheet to pass.
    sheet->put_ColumnUnitWidth(0, 8);
    sheet->put_RowUnitHeight(0, 6);
    sheet->put_RowHeaderWidth(0, 150);
    LONG columns = 0, header = 0;
    sheet->get_Columns(0, &columns);
    sheet->get_ColumnHeaderHeight(0, &header);  // from the calendar rows, none here
    v->Layout(RECT{0, 0, 800, 300});
    EXPECT_EQ(l.columns, columns);
    EXPECT_EQ(l.W, 150);
    EXPECT_EQ(l.H, header);
    EXPECT_EQ(l.cu, 8);
    EXPECT_EQ(l.r, 6);
    // Two rows for each of the three outlines.
    EXPECT_EQ(l.rows, 6);
    EXPECT_EQ(l.max_top_row, 6);
    EXPECT_EQ(l.node_radius, 1);  // 6 / 4, at least 1
    EXPECT_EQ(l.arrow_length, 3);
    EXPECT_EQ(l.h_page, 26);  // 210 / 8 = 26.25
    LONG title = 0;
    ComPtr<IUnknown>(doc_.get()).query<IRostelFieldSet>()->get_TitleLen(&title);
    EXPECT_EQ(l.title_len, title);
    EXPECT_EQ(l.char_width, 150 / title);
    // Six rows of 6 fit below the header: the sheet ends at the last row.
    EXPECT_EQ(l.bottom_extent, header + 6 * 6);
    // The columns run past the window when they do not fit; they end where they end otherwise.
    EXPECT_EQ(l.right_extent, (800 - 150) / 8 >= columns ? 150 + 8 * columns : 800);
    // The window is made 50 wider than the columns need, whatever their number. With 40 columns
    // they would end at 150 + 320 = 470 in a window of 520, and the extent must be 470.
    v->Layout(RECT{0, 0, 150 + 8 * columns + 50, 300});
    EXPECT_EQ(l.right_extent, 150 + 8 * columns);
}

TEST_F(OutlineViewTest, ScrollRangesFollowTheOutlines)
{
    auto view = host();
    ASSERT_EQ(view->Attach(project(0)), S_OK);
    HWND w = window_of(view.get());
    const SCROLLINFO& empty = impl(view.get())->vertical_bar();
    EXPECT_EQ(empty.nMin, 0);
    // The last row's index: no outlines give 0 - 1 = -1, an empty range.
    EXPECT_EQ(empty.nMax, -1);
    EXPECT_EQ(empty.nPage, 1u);

    // Attached without a Detach in between: the new project replaces the old one. From here doc_
    // also means the new project.
    ASSERT_EQ(view->Attach(project(3)), S_OK);
    SCROLLINFO info{};
    // GetScrollInfo needs the size and the mask filled in before the call.
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &info));
    // Three outlines take six rows, numbered 0 to 5.
    EXPECT_EQ(info.nMax, 5);
    EXPECT_EQ(info.nPage, 5u);
    SCROLLINFO h{};
    h.cbSize = sizeof h;
    h.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(w, SB_HORZ, &h));
    // The horizontal range ends at the column count itself, unlike the vertical one, which ends
    // one below the row count.
    EXPECT_EQ(h.nMax, impl(view.get())->layout().columns);
    EXPECT_EQ(h.nPos, impl(view.get())->layout().left_column);
}

}  // namespace
}  // namespace treepane_test
