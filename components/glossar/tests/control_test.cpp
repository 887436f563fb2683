// The list control: its items follow its document, its columns, its enumeration, a refused XML
// text, its stream form and its data face.
#include <platform/ui/clipboard.h>

#include "test_util.h"

using namespace glossar_test;

namespace {

SHORT count_of(IUnknown* object)
{
    SHORT n = -1;
    EXPECT_EQ(face<IRostel>(object)->get_Count(&n), S_OK);
    return n;
}

ULONG refs(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

}  // namespace

TEST(ResourceControl, ItsItemsAreTheChildrenOfTheDataRoot)
{
    auto control = new_control();
    EXPECT_EQ(count_of(control.get()), 0);
    ComPtr<IDispatch> first;
    EXPECT_EQ(face<IRostel>(control.get())->get_Children(first.put()), S_FALSE);

    put_xml(control.get(), sample_xml());
    EXPECT_EQ(count_of(control.get()), 3);
    ASSERT_EQ(face<IRostel>(control.get())->get_Children(first.put()), S_OK);
    EXPECT_TRUE(face<IRDOMItem>(first.get()));
    ComPtr<IUnknown> past;
    EXPECT_EQ(face<IRostel>(control.get())->FindIndex(3, past.put()), S_OK);
    EXPECT_FALSE(past);

    // A change made in the document shows after UpdateRapper.
    auto document = document_of(control.get());
    auto root = glossar::DataRoot(document.get());
    ComPtr<IXMLDOMNode> last, removed;
    root->get_lastChild(last.put());
    root->removeChild(last.get(), removed.put());
    EXPECT_EQ(count_of(control.get()), 3);
    EXPECT_EQ(control->UpdateRapper(), S_OK);
    EXPECT_EQ(count_of(control.get()), 2);

    // A text that does not parse is refused and changes nothing.
    const std::u16string before = xml_of(control.get());
    EXPECT_EQ(control->put_xml(platform::Bstr(u"<pm:dataRoot>").get()), E_FAIL);
    EXPECT_EQ(xml_of(control.get()), before);
    EXPECT_EQ(count_of(control.get()), 2);

    // Another document put in is taken and listed.
    auto other = new_control();
    put_xml(other.get(), sample_xml());
    EXPECT_EQ(control->put_XMLDOMUnknown(document_of(other.get()).get()), S_OK);
    EXPECT_EQ(count_of(control.get()), 3);
    EXPECT_EQ(control->put_XMLDOMUnknown(face<IUnknown>(control.get()).get()), S_OK);  // answers its document
}

TEST(ResourceControl, ColumnsKeepTheirWidthsInRange)
{
    auto control = new_control();
    auto columns = face<IRostelColumn>(control.get());
    SHORT n = 0;
    columns->get_Columns(&n);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(columns->put_ColWidth(3, 90), S_OK);
    BSTR name = nullptr;
    SHORT format = 0, width = 0;
    ASSERT_EQ(columns->GetColumnInfo(3, &name, &format, &width), S_OK);
    EXPECT_EQ(platform::bstr_view(name), u"数量");
    SysFreeString(name);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(width, 90);
    EXPECT_EQ(columns->get_ColWidth(10, &width), E_INVALIDARG);
    EXPECT_EQ(columns->put_ColWidth(-1, 5), E_INVALIDARG);
    EXPECT_EQ(columns->FindIndex(SHORT{7}), 7);

    // A resource item asks its control for the column definitions.
    put_xml(control.get(), sample_xml());
    ComPtr<IUnknown> item;
    face<IRostel>(control.get())->FindIndex(0, item.put());
    EXPECT_EQ(face<IRostelColumn>(item.get())->get_ColWidth(3, &width), S_OK);
    EXPECT_EQ(width, 90);
}

TEST(ResourceControl, TheEnumerationHandsOutCountedItems)
{
    auto control = new_control();
    auto items = face<IEnumVARIANT>(control.get());
    VARIANT v;
    VariantInit(&v);
    ULONG fetched = 0;
    EXPECT_EQ(items->Next(1, &v, &fetched), E_FAIL);  // empty
    put_xml(control.get(), sample_xml());
    EXPECT_EQ(items->Next(2, &v, nullptr), E_POINTER);

    ComPtr<IUnknown> first;
    face<IRostel>(control.get())->FindIndex(0, first.put());
    const ULONG held = refs(first.get());
    ASSERT_EQ(items->Next(1, &v, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(v.vt, VT_DISPATCH);
    EXPECT_EQ(refs(first.get()), held + 1);
    VariantClear(&v);
    EXPECT_EQ(refs(first.get()), held);

    EXPECT_EQ(items->Skip(1), S_OK);
    EXPECT_EQ(items->Skip(5), S_FALSE);
    EXPECT_EQ(items->Next(1, &v, &fetched), S_FALSE);
    EXPECT_EQ(items->Reset(), S_OK);
    VARIANT three[3];
    for (auto& each : three)
        VariantInit(&each);
    EXPECT_EQ(items->Next(3, three, &fetched), S_OK);
    EXPECT_EQ(fetched, 3u);
    for (auto& each : three)
        VariantClear(&each);
    ComPtr<IEnumVARIANT> copy;
    EXPECT_EQ(items->Clone(copy.put()), E_NOTIMPL);
}

TEST(ResourceControl, TheStreamFormRebuildsTheItemsAndTheDataFaceGivesOnlyAPicture)
{
    auto control = new_control();
    put_xml(control.get(), sample_xml());
    auto stream = MemStream::make();
    auto persist = face<IPersistStreamInit>(control.get());
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    auto copy = new_control();
    stream->rewind();
    ASSERT_EQ(face<IPersistStreamInit>(copy.get())->Load(stream.get()), S_OK);
    EXPECT_EQ(count_of(copy.get()), 3);
    EXPECT_EQ(xml_of(copy.get()), xml_of(control.get()));
    CLSID clsid{};
    persist->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_RDOMCtl);

    auto data = face<IDataObject>(control.get());
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
    FORMATETC picture{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    ASSERT_EQ(data->GetData(&picture, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ENHMF));
    ReleaseStgMedium(&medium);
    EXPECT_EQ(data->QueryGetData(&picture), E_NOTIMPL);
    ComPtr<IEnumFORMATETC> formats;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.put()), S_OK);
    FORMATETC listed{};
    ULONG listed_count = 9;
    // The cache is empty: the enumerator lists nothing.
    EXPECT_EQ(formats->Next(1, &listed, &listed_count), E_FAIL);
}

// The control holds its items and they do not hold it: released, it goes, and an item kept by
// a client answers as an item without a root.
TEST(ResourceControl, AnItemKeptByAClientOutlivesItsControlWithoutHoldingIt)
{
    ComPtr<IUnknown> item;
    ComPtr<IUnknown> root;
    {
        auto control = new_control();
        put_xml(control.get(), sample_xml());
        face<IRostel>(control.get())->FindIndex(0, item.put());
        ASSERT_EQ(face<IRDOMItem>(item.get())->get_Root(root.put()), S_OK);
        EXPECT_EQ(root.get(), face<IUnknown>(control.get()).get());
        root.reset();
        // Only the test's own reference is left on the control.
        EXPECT_EQ(refs(face<IUnknown>(control.get()).get()), 2u);
    }
    ASSERT_EQ(face<IRDOMItem>(item.get())->get_Root(root.put()), S_OK);
    EXPECT_FALSE(root);
    SHORT width = 0;
    EXPECT_EQ(face<IRostelColumn>(item.get())->get_ColWidth(3, &width), S_OK);
    EXPECT_EQ(width, 50);
    platform::Bstr name;
    EXPECT_EQ(face<IRostelColumn>(item.get())->get_ColName(1, name.put()), S_OK);
    EXPECT_EQ(name.view(), u"足場");
}

// A container saves an embedded control only when it asks to be saved: a control made new in a
// container's storage asks until it is written, and again once its pages changed the document.
TEST(ResourceControl, ANewControlAndOneItsPagesChangedAskToBeSaved)
{
    auto control = new_control();
    auto persist = face<IPersistStreamInit>(control.get());
    ASSERT_EQ(face<IPersistStorage>(control.get())->InitNew(nullptr), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    auto stream = MemStream::make();
    ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(face<IRDOMCtl>(control.get())->UpdateRapper(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
}
