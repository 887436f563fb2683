// The faces a container asks the item view controls for: which interfaces each one answers, the
// stored property record (round trips, refused records), object safety, class information, and
// the faces that carry no content.
#include <common/memory_storage.h>
#include <common/testing/mem_stream.h>
#include <platform/com/connection.h>

#include <QTreeWidget>

#include "rostel_list_view.h"
#include "rostel_tree_view.h"
#include "rostelstore_list.h"
#include "view_fixture.h"

using namespace view_test;
using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::stream_of;

namespace {

using Creator = HRESULT (*)(IUnknown*, REFIID, void**);

// Creates the control with no outer object, so the pointer returned is the control's own identity.
// A failed create is recorded but does not stop the test, and an empty pointer comes back, so
// assert on the result where the rest of the test depends on it.
ComPtr<IUnknown> make(Creator create)
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(create(nullptr, IID_IUnknown, object.put_void()), S_OK);
    return object;
}

// One control under test. The class id is held by pointer and compared by value after
// dereferencing; the name serves as a label in failure messages.
struct Control {
    const char* name;
    Creator create;
    const CLSID* clsid;
};
// The order matters: tests take kViews[0] as the tree and kViews[1] as the list when they pair a
// view with its missing faces or its member name.
const Control kViews[] = {
    {"tree", &platform::create_class_instance<rostelpane::CRostelTreeView>, &CLSID_RostelTreeView},
    {"list", &platform::create_class_instance<rostelpane::CRostelListView>, &CLSID_RostelListView},
};

// The view settings through the dual interface of either view.
struct Settings {
    // The field order is relied on by the brace initialisers and matches the tail of the stored
    // record: Settings{0, 1, 1, 2} is auto activate 0, frame 1, edit mode 1, sort mode 2.
    LONG auto_activate, is_frame;
    SHORT edit_mode, sort_mode;
    bool operator==(const Settings&) const = default;
};
// Works on either view interface because the getters are found by name at compile time. Their
// results are not checked; the struct starts at zero, so a getter that fails without writing reads
// as 0.
template <typename I> Settings read_settings(I* view)
{
    Settings s{};
    view->get_AutoActivate(&s.auto_activate);
    view->get_IsFrame(&s.is_frame);
    view->get_EditMode(&s.edit_mode);
    view->get_SortMode(&s.sort_mode);
    return s;
}
// Each value must be one the view accepts, since a refusal counts as a test failure here. Tests of
// refused values call the setter directly instead.
template <typename I> void write_settings(I* view, const Settings& s)
{
    EXPECT_EQ(view->put_AutoActivate(s.auto_activate), S_OK);
    EXPECT_EQ(view->put_IsFrame(s.is_frame), S_OK);
    EXPECT_EQ(view->put_EditMode(s.edit_mode), S_OK);
    EXPECT_EQ(view->put_SortMode(s.sort_mode), S_OK);
}
// A view answers just one of the two view interfaces, so a failed query for the tree means the
// list. Pass nothing but the two views: the document list answers neither, and the second query
// would then give a null pointer to read through.
Settings settings_of(IUnknown* view)
{
    if (auto tree = ComPtr<IUnknown>(view).query<IRostelTreeView>()) return read_settings(tree.get());
    return read_settings(ComPtr<IUnknown>(view).query<IRostelListView>().get());
}
void set_settings(IUnknown* view, const Settings& s)
{
    if (auto tree = ComPtr<IUnknown>(view).query<IRostelTreeView>()) return write_settings(tree.get(), s);
    write_settings(ComPtr<IUnknown>(view).query<IRostelListView>().get(), s);
}
// OLE extents are in hundredths of a millimetre, so 7000 is 70 mm and 5080 is two inches.
SIZEL extent_of(IUnknown* view)
{
    SIZEL size{};
    ComPtr<IUnknown>(view).query<IOleObject>()->GetExtent(DVASPECT_CONTENT, &size);
    return size;
}

// A record as the controls write it.
Bytes record(int version, int cx, int cy, int auto_activate, int is_frame, int edit_mode, int sort_mode)
{
    // The fields are packed in this order without padding: 2 + 4 + 4 + 4 + 4 + 2 + 2 = 22 bytes.
    // The casts keep the bit pattern of negative values, so a width of -1 goes in as 0xFFFFFFFF,
    // which is how the refused records below get their negative extents.
    Bytes b;
    le16(b, version);
    le32(b, static_cast<std::uint32_t>(cx));
    le32(b, static_cast<std::uint32_t>(cy));
    le32(b, static_cast<std::uint32_t>(auto_activate));
    le32(b, static_cast<std::uint32_t>(is_frame));
    le16(b, edit_mode);
    le16(b, sort_mode);
    return b;
}

class FacesTest : public ViewHost {};

// The table is checked both ways: a face listed as missing must give E_NOINTERFACE, and one not
// listed must give S_OK. Giving a control a new face, or taking one away, therefore means updating
// its list of missing names.
TEST_F(FacesTest, EachControlAnswersItsFacesAndOnlyThoseWithOneIdentity)
{
    const std::vector<std::pair<const char*, IID>> faces = {
        {"IDispatch", IID_IDispatch},
        {"IRostelNotifySink", IID_IRostelNotifySink},
        {"IViewObjectEx", IID_IViewObjectEx},
        {"IViewObject2", IID_IViewObject2},
        {"IViewObject", IID_IViewObject},
        {"IOleInPlaceObjectWindowless", IID_IOleInPlaceObjectWindowless},
        {"IOleInPlaceObject", IID_IOleInPlaceObject},
        {"IOleWindow", IID_IOleWindow},
        {"IOleInPlaceActiveObject", IID_IOleInPlaceActiveObject},
        {"IOleControl", IID_IOleControl},
        {"IOleObject", IID_IOleObject},
        {"IPersistStreamInit", IID_IPersistStreamInit},
        {"IPersist", IID_IPersist},
        {"ISupportErrorInfo", IID_ISupportErrorInfo},
        {"ISpecifyPropertyPages", IID_ISpecifyPropertyPages},
        {"IQuickActivate", IID_IQuickActivate},
        {"IPersistStorage", IID_IPersistStorage},
        {"IDataObject", IID_IDataObject},
        {"IObjectSafety", IID_IObjectSafety},
        {"IDropTarget", IID_IDropTarget},
        {"IDropSource", IID_IDropSource},
        {"IProvideClassInfo", IID_IProvideClassInfo},
        {"IProvideClassInfo2", IID_IProvideClassInfo2},
        {"IQReleaseCheck", IID_IQReleaseCheck},
        {"IConnectionPointContainer", IID_IConnectionPointContainer},
        {"IPersistFile", IID_IPersistFile},
        {"IRostelTreeView", IID_IRostelTreeView},
        {"IRostelListView", IID_IRostelListView},
        {"IRostelstoreList", IID_IRostelstoreList},
    };
    // What each control does not answer; everything else in the table it does.
    const std::vector<std::pair<Control, std::vector<std::string>>> cases = {
        {kViews[0], {"IConnectionPointContainer", "IPersistFile", "IRostelListView", "IRostelstoreList"}},
        {kViews[1], {"IConnectionPointContainer", "IPersistFile", "IRostelTreeView", "IRostelstoreList"}},
        {{"document list", &platform::create_class_instance<rostelpane::CRostelstoreList>, &CLSID_RostelstoreList},
         {"IRostelNotifySink", "IObjectSafety", "IDropTarget", "IDropSource", "IPersistFile", "IRostelTreeView",
          "IRostelListView"}},
    };
    for (const auto& [control, missing] : cases) {
        ComPtr<IUnknown> object = make(control.create);
        ASSERT_TRUE(object);
        for (const auto& [name, iid] : faces) {
            // The missing names are std::string, so the comparison is by text and not by pointer.
            // A misspelt name in a list would match nothing, and the face it was meant for would
            // then be expected to answer.
            const bool expected = std::find(missing.begin(), missing.end(), name) == missing.end();
            ComPtr<IUnknown> face;
            const HRESULT hr = object->QueryInterface(iid, face.put_void());
            EXPECT_EQ(hr, expected ? S_OK : E_NOINTERFACE) << control.name << " " << name;
            // A refused face has no pointer to ask for its identity, so the check below applies to
            // the answered ones.
            if (!face) continue;
            ComPtr<IUnknown> identity;
            face->QueryInterface(IID_IUnknown, identity.put_void());
            // COM identifies an object by its IUnknown pointer, so a query for it through any face
            // has to lead back to the same address. A face implemented by a helper object with its
            // own IUnknown would fail here.
            EXPECT_EQ(identity.get(), object.get()) << control.name << " " << name;
        }
        CLSID clsid{};
        EXPECT_EQ(object.query<IPersistStreamInit>()->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, *control.clsid) << control.name;
    }
}

TEST_F(FacesTest, ViewSettingsAndExtentSurviveAStreamAndAStorage)
{
    // Each value differs from what a new view holds (1, 0, 2, 0), so a field that was not saved or
    // not loaded shows up in the comparison.
    const Settings changed{0, 1, 1, 2};
    for (const Control& control : kViews) {
        SCOPED_TRACE(control.name);
        ComPtr<IUnknown> view = make(control.create);
        auto stream_face = view.query<IPersistStreamInit>();
        // IsDirty answers S_FALSE for unchanged and S_OK for changed. Both are success codes, so
        // the exact value has to be compared; SUCCEEDED would accept either.
        EXPECT_EQ(stream_face->IsDirty(), S_FALSE);
        set_settings(view.get(), changed);
        SIZEL size{7000, 3000};
        view.query<IOleObject>()->SetExtent(DVASPECT_CONTENT, &size);
        EXPECT_EQ(stream_face->IsDirty(), S_OK);
        // A refused setting marks nothing.
        EXPECT_EQ(stream_face->Save(stream_of().get(), TRUE), S_OK);
        // The save above passed TRUE, which clears the unsaved mark. The S_FALSE below can
        // therefore be put down to the refused setter leaving the mark alone.
        EXPECT_EQ(view.query<IRostelTreeView>() ? view.query<IRostelTreeView>()->put_EditMode(3)
                                                : view.query<IRostelListView>()->put_EditMode(3),
                  E_INVALIDARG);
        EXPECT_EQ(stream_face->IsDirty(), S_FALSE);
        // A new extent, by either face, is an unsaved change.
        SIZEL same{7000, 3000};
        // The extent set here equals the current one, so it must not count as a change; the wider
        // one further down must.
        EXPECT_EQ(view.query<IQuickActivate>()->SetContentExtent(&same), S_OK);
        EXPECT_EQ(stream_face->IsDirty(), S_FALSE);
        SIZEL wider{7100, 3000};
        EXPECT_EQ(view.query<IQuickActivate>()->SetContentExtent(&wider), S_OK);
        EXPECT_EQ(stream_face->IsDirty(), S_OK);
        // Puts the width back from 7100 to 7000, which the expected record below depends on.
        EXPECT_EQ(view.query<IOleObject>()->SetExtent(DVASPECT_CONTENT, &size), S_OK);

        auto saved = stream_of();
        EXPECT_EQ(stream_face->Save(saved.get(), FALSE), S_OK);
        // The bytes are compared whole, so this fixes the stored layout as well as the values.
        // Changing field order or width breaks it, and with it the reading of records already
        // stored.
        EXPECT_EQ(saved->data(), record(1, 7000, 3000, 0, 1, 1, 2));
        ULARGE_INTEGER max{};
        EXPECT_EQ(stream_face->GetSizeMax(&max), S_OK);
        // The size reported has to be exact and not just an upper bound: it must equal the number
        // of bytes that Save wrote.
        EXPECT_EQ(max.QuadPart, saved->data().size());

        ComPtr<IUnknown> copy = make(control.create);
        // Loads from a new stream over the saved bytes, because the stream just written to is left
        // positioned after them.
        EXPECT_EQ(copy.query<IPersistStreamInit>()->Load(stream_of(saved->data()).get()), S_OK);
        EXPECT_EQ(settings_of(copy.get()), changed);
        EXPECT_EQ(extent_of(copy.get()).cx, 7000);
        EXPECT_EQ(extent_of(copy.get()).cy, 3000);
        // Loading replaces the settings but leaves nothing to save, so a view just loaded must not
        // report itself as changed.
        EXPECT_EQ(copy.query<IPersistStreamInit>()->IsDirty(), S_FALSE);

        common::MemoryStorage storage;
        ASSERT_EQ(common::CreateMemoryStorage(storage), S_OK);
        // FALSE says that this is not the storage the view was loaded from. The new view below
        // reads the same storage object back, so both directions of the storage face are covered.
        EXPECT_EQ(view.query<IPersistStorage>()->Save(storage.storage.get(), FALSE), S_OK);
        ComPtr<IUnknown> from_storage = make(control.create);
        EXPECT_EQ(from_storage.query<IPersistStorage>()->Load(storage.storage.get()), S_OK);
        EXPECT_EQ(settings_of(from_storage.get()), changed);
    }
}

TEST_F(FacesTest, ALoadedFrameSettingRestylesAHostedView)
{
    auto view = host<IRostelTreeView>(CLSID_RostelTreeView, RECT{0, 0, 300, 200});
    ASSERT_TRUE(view);
    // Goes from the interface to the implementing object, because the frame shape can be seen on
    // the widget but not through the interface.
    auto* tree = rostelpane::CRostelTreeView::internal(view.get())->tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->frameShape(), QFrame::NoFrame);
    // The load comes after the view has its widget, so it must restyle a live one and not merely
    // store the flag. Apart from the frame flag, the record holds the values of a new view, so the
    // flag is what changes the shape.
    EXPECT_EQ(view.query<IPersistStreamInit>()->Load(stream_of(record(1, 5080, 5080, 1, 1, 2, 0)).get()), S_OK);
    EXPECT_NE(tree->frameShape(), QFrame::NoFrame);
}

TEST_F(FacesTest, ARefusedRecordLeavesTheViewAsItWas)
{
    // Every setting and both extents differ from those of a new view, so a loader that applied
    // fields while still reading would be caught by the comparisons below. This record is not
    // loaded itself; it supplies the truncated cases.
    const Bytes good = record(1, 6000, 4000, 0, 1, 1, 2);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each of these changes a single field of the good record, so a refusal can be traced to that
    // field.
    std::vector<Case> cases = {
        {"other version", record(2, 6000, 4000, 0, 1, 1, 2)},
        {"negative width", record(1, -1, 4000, 0, 1, 1, 2)},
        {"negative height", record(1, 6000, -5, 0, 1, 1, 2)},
        {"edit mode 3", record(1, 6000, 4000, 0, 1, 3, 2)},
        {"edit mode -1", record(1, 6000, 4000, 0, 1, -1, 2)},
        {"sort mode 3", record(1, 6000, 4000, 0, 1, 1, 3)},
    };
    // Adds every proper prefix, from the empty stream up to all but the last byte. The longest
    // lacks only half of the sort mode, so the view must have read the whole record before it
    // changes anything.
    for (std::size_t n = 0; n < good.size(); ++n)
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))});

    // What a view holds when newly made. Nothing below sets it, and the extent of 5080 by 5080 is
    // likewise the starting one.
    const Settings before{1, 0, 2, 0};
    for (const Control& control : kViews) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(control.name) + " " + c.what + " " + std::to_string(c.bytes.size()));
            // A new view for each case, so that a field altered by one bad record cannot affect
            // the next.
            ComPtr<IUnknown> view = make(control.create);
            EXPECT_TRUE(FAILED(view.query<IPersistStreamInit>()->Load(stream_of(c.bytes).get())));
            EXPECT_EQ(settings_of(view.get()), before);
            EXPECT_EQ(extent_of(view.get()).cx, 5080);
            EXPECT_EQ(extent_of(view.get()).cy, 5080);
        }
    }
}

TEST_F(FacesTest, ObjectSafetyClaimsUntrustedDataForThePersistenceFacesOnly)
{
    for (const Control& control : kViews) {
        SCOPED_TRACE(control.name);
        // The temporary pointer from make is gone after this statement; the reference held by the
        // queried face keeps the control alive.
        auto safety = make(control.create).query<IObjectSafety>();
        ASSERT_TRUE(safety);
        struct Row {
            IID iid;
            DWORD supported;
        };
        const Row rows[] = {
            {IID_IPersistStreamInit, INTERFACESAFE_FOR_UNTRUSTED_DATA},
            {IID_IPersistStorage, INTERFACESAFE_FOR_UNTRUSTED_DATA},
            {IID_IPersist, INTERFACESAFE_FOR_UNTRUSTED_DATA},
            {IID_IDispatch, 0},
            {IID_IDropTarget, 0},
        };
        for (const Row& row : rows) {
            // 99 is neither of the expected values, so an output left unwritten is noticed even
            // where 0 is expected.
            DWORD supported = 99, enabled = 99;
            EXPECT_EQ(safety->GetInterfaceSafetyOptions(row.iid, &supported, &enabled), S_OK);
            EXPECT_EQ(supported, row.supported);
            // On a new control the enabled options equal the supported ones: the data option is on
            // from the start for the persistence faces, without the container asking.
            EXPECT_EQ(enabled, row.supported);
            // Asking for caller safety never succeeds; data safety only where it holds.
            EXPECT_EQ(safety->SetInterfaceSafetyOptions(row.iid, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                        INTERFACESAFE_FOR_UNTRUSTED_CALLER),
                      E_FAIL);
            EXPECT_EQ(safety->SetInterfaceSafetyOptions(row.iid, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                                        INTERFACESAFE_FOR_UNTRUSTED_DATA),
                      row.supported ? S_OK : E_FAIL);
        }
        // Turning an option off is always taken.
        DWORD supported = 0, enabled = 0;
        // The mask picks the option and the zero value turns it off. The read that follows shows
        // that the change is remembered.
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IPersistStreamInit, INTERFACESAFE_FOR_UNTRUSTED_DATA, 0), S_OK);
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistStreamInit, &supported, &enabled), S_OK);
        EXPECT_EQ(enabled, 0u);
        // An interface the control does not answer is refused with E_NOINTERFACE, unlike one it
        // answers without any option, which gives S_OK and zero. The set call is refused too, even
        // though its empty mask asks for nothing.
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistFile, &supported, &enabled), E_NOINTERFACE);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IPersistFile, 0, 0), E_NOINTERFACE);
    }
}

TEST_F(FacesTest, ClassInfoPagesDataAndEventsOfEachControl)
{
    struct Case {
        Control control;
        IID events;
        const char16_t* member;
    };
    const Case cases[] = {
        {kViews[0], rostelpane::kNoEventInterface, u"AttachNode"},
        {kViews[1], rostelpane::kNoEventInterface, u"AttachDocument"},
        {{"document list", &platform::create_class_instance<rostelpane::CRostelstoreList>, &CLSID_RostelstoreList},
         IID__IRostelstoreListEvents,
         u"SelectedRostelstore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control.name);
        ComPtr<IUnknown> object = make(c.control.create);
        auto info = object.query<IProvideClassInfo2>();
        GUID events{};
        // The views have no event interface, yet the call succeeds for them and returns
        // kNoEventInterface, so a container sees a definite id and not an error.
        EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
        EXPECT_EQ(events, c.events);
        ComPtr<ITypeInfo> type;
        // Asserted because the type information is used through the pointer just below.
        ASSERT_EQ(info->GetClassInfo(type.put()), S_OK);
        GUID described{};
        EXPECT_EQ(type->GetGuid(&described), S_OK);
        EXPECT_EQ(described, *c.control.clsid);
        // GetIDsOfNames takes an array of non-const strings, hence the cast. One type description
        // must give both the class id and the ids of the control's own members.
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.member)};
        MEMBERID id = 0;
        EXPECT_EQ(type->GetIDsOfNames(names, 1, &id), S_OK);

        CAUUID pages{};
        EXPECT_EQ(object.query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
        // No property pages is a success with a zero count and a null array, so the caller has
        // nothing to free.
        EXPECT_EQ(pages.cElems, 0u);
        EXPECT_EQ(pages.pElems, nullptr);

        auto data = object.query<IDataObject>();
        FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        EXPECT_EQ(data->QueryGetData(&format), DV_E_FORMATETC);
        EXPECT_EQ(data->GetData(&format, &medium), DV_E_FORMATETC);
        ComPtr<IEnumFORMATETC> formats;
        // The data face is present but offers no formats: a query or a fetch gives DV_E_FORMATETC,
        // while enumeration is not implemented and must leave the output pointer empty.
        EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.put()), E_NOTIMPL);
        EXPECT_FALSE(formats);
    }
    // The document list's empty event interface can be connected to.
    auto list = make(&platform::create_class_instance<rostelpane::CRostelstoreList>);
    // Being found is enough here; no sink is attached and no event is fired.
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(list.query<IConnectionPointContainer>()->FindConnectionPoint(IID__IRostelstoreListEvents, point.put()),
              S_OK);
    EXPECT_TRUE(point);
}

}  // namespace
