// The built library registers its classes: they are created by class identifier and by both
// forms of their ProgIDs from the registry store of the build tree, without linking the library.
#include <common/json_face.h>
#include <common/release_check.h>
#include <common/testing/registration.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <penline/iqline2.h>
#include <presetta/presetta.h>

using platform::ComPtr;

namespace {

// COM is initialised before a test body and uninitialised after it. The ComPtr locals of a body
// are destroyed when it returns, so their interfaces are released before TearDown closes COM; a
// ComPtr kept as a fixture member would outlive CoUninitialize.
class Registered : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

// Both calendar classes go through the same steps: expect_registered supplies the object, then
// each shared interface is asked for and dropped again, and last the error info answer is
// compared.
TEST_F(Registered, ClassesAreCreatedByClsidAndProgIdWithTheirFaces)
{
    // A row holds the class identifier, the versioned ProgID, the ProgID without version and the
    // class's main interface. The last one is read again below as c.iid.
    const common::testing::RegisteredClass cases[] = {
        {&CLSID_QCalSet, u"Presetta.QCalSet.1", u"Presetta.QCalSet", &IID_IQCalSet},
        {&CLSID_QCalDisplay, u"Presetta.QCalDisplay.1", u"Presetta.QCalDisplay", &IID_IQCalDisplay},
    };
    for (const auto& c : cases) {
        ComPtr<IUnknown> object;
        common::testing::expect_registered(c, &object);
        // The lines below call through object, so a class that could not be created has to end the
        // test here; an EXPECT would go on with a null pointer.
        ASSERT_TRUE(object);
        for (const IID* iid : {&IID_IPersistStorage, &IID_IQJson, &IID_IQXml, &IID_IQReleaseCheck,
                               &IID_ISpecifyPropertyPages, &IID_IPerPropertyBrowsing, &IID_ISupportErrorInfo}) {
            ComPtr<IUnknown> face;
            EXPECT_EQ(object->QueryInterface(*iid, face.put_void()), S_OK) << platform::guid_to_string(*iid);
        }
        ComPtr<ISupportErrorInfo> errors;
        object->QueryInterface(errors.put());
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(*c.iid), S_OK);
        // The object does answer QueryInterface for IQJson, yet it reports S_FALSE here: having an
        // interface and promising error info for it are separate answers. S_FALSE passes
        // SUCCEEDED, so the exact code is compared.
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQJson), S_FALSE);
    }
}

// Pages are created straight as IPropertyPage, and their ProgIDs are only resolved to a class
// identifier, not used to create a second object. The checks are EXPECTs, so one unregistered page
// does not hide the state of those after it.
TEST_F(Registered, TheCalendarPagesAreRegistered)
{
    struct Page {
        const CLSID* clsid;
        const char16_t* prog_ids[2];
    };
    const Page pages[] = {
        {&CLSID_QCalSetProp, {u"Presetta.QCalSetProp.1", u"Presetta.QCalSetProp"}},
        {&CLSID_QCalDispProp, {u"Presetta.QCalDispProp.1", u"Presetta.QCalDispProp"}},
        {&CLSID_VeltaSysNew, {u"Presetta.VeltaSysNew.1", u"Presetta.VeltaSysNew"}},
        {&CLSID_TablonNew, {u"Presetta.TablonNew.1", u"Presetta.TablonNew"}},
        {&CLSID_RostelFieldProp, {u"Presetta.RostelFieldProp.1", u"Presetta.RostelFieldProp"}},
        {&CLSID_RostelFieldSetProp, {u"Presetta.RostelFieldSetProp.1", u"Presetta.RostelFieldSetProp"}},
        {&CLSID_VeltaSysLayer, {u"Presetta.VeltaSysLayer.1", u"Presetta.VeltaSysLayer"}},
        {&CLSID_VeltaSysLayer2, {u"Presetta.VeltaSysLayer2.1", u"Presetta.VeltaSysLayer2"}},
    };
    for (const auto& page : pages) {
        ComPtr<IPropertyPage> made;
        EXPECT_EQ(CoCreateInstance(*page.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, made.put_void()),
                  S_OK);
        for (const char16_t* name : page.prog_ids) {
            // Declared inside the loop and zeroed, so a name that fails to resolve cannot pass the
            // comparison with the identifier left from the name before it.
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
            EXPECT_EQ(found, *page.clsid);
        }
    }
}

TEST_F(Registered, TheDrawingAttributesAreCreatedByClsidAndProgId)
{
    const common::testing::RegisteredClass c{&CLSID_VeltaDrawAttr, u"Presetta.VeltaDrawAttr.1",
                                             u"Presetta.VeltaDrawAttr", &IID_IVeltaDrawAttr};
    ComPtr<IUnknown> object;
    common::testing::expect_registered(c, &object);
    ASSERT_TRUE(object);
    // Compared with the calendar classes this list adds IPersistStreamInit and IEnumVARIANT and
    // leaves out IQReleaseCheck and ISpecifyPropertyPages, so the two lists cannot be merged
    // without changing what is tested.
    for (const IID* iid : {&IID_IPersistStreamInit, &IID_IPersistStorage, &IID_IQJson, &IID_IQXml, &IID_IEnumVARIANT,
                           &IID_IPerPropertyBrowsing, &IID_ISupportErrorInfo}) {
        ComPtr<IUnknown> face;
        EXPECT_EQ(object->QueryInterface(*iid, face.put_void()), S_OK) << platform::guid_to_string(*iid);
    }
    ComPtr<IPerPropertyBrowsing> browsing;
    ASSERT_EQ(object->QueryInterface(browsing.put()), S_OK);
    CLSID page{};
    // The first argument is the property's dispatch identifier: 5 leads to the stock colour page,
    // while 15 is refused with E_INVALIDARG.
    EXPECT_EQ(browsing->MapPropertyToPage(5, &page), S_OK);
    EXPECT_EQ(page, presetta::kStockColorPage);
    EXPECT_EQ(browsing->MapPropertyToPage(15, &page), E_INVALIDARG);
    ComPtr<ISupportErrorInfo> errors;
    object->QueryInterface(errors.put());
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IVeltaDrawAttr), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQJson), S_FALSE);
}

TEST_F(Registered, TheItemColumnsAreCreatedByClsidAndProgIdWithTheirPages)
{
    const common::testing::RegisteredClass column_class{&CLSID_RostelField, u"Presetta.RostelField.1",
                                                        u"Presetta.RostelField", &IID_IRostelField};
    const common::testing::RegisteredClass set_class{&CLSID_RostelFieldSet, u"Presetta.RostelFieldSet.1",
                                                     u"Presetta.RostelFieldSet", &IID_IRostelFieldSet};
    ComPtr<IUnknown> column, set;
    common::testing::expect_registered(column_class, &column);
    common::testing::expect_registered(set_class, &set);
    ASSERT_TRUE(column && set);
    for (const IID* iid : {&IID_IDispatch, &IID_IQLine2, &IID_ISpecifyPropertyPages, &IID_IPerPropertyBrowsing,
                           &IID_IPersistStreamInit, &IID_IPersistStorage, &IID_IQXml, &IID_IQJson,
                           &IID_ISupportErrorInfo}) {
        ComPtr<IUnknown> face;
        EXPECT_EQ(column->QueryInterface(*iid, face.put_void()), S_OK) << platform::guid_to_string(*iid);
    }
    for (const IID* iid : {&IID_IDispatch, &IID_IEnumVARIANT, &IID_ISpecifyPropertyPages, &IID_IPerPropertyBrowsing,
                           &IID_IPersistStreamInit, &IID_IPersistStorage, &IID_ISupportErrorInfo, &IID_IQReleaseCheck,
                           &IID_IQXml, &IID_IQJson}) {
        ComPtr<IUnknown> face;
        EXPECT_EQ(set->QueryInterface(*iid, face.put_void()), S_OK) << platform::guid_to_string(*iid);
    }
    // GetPages fills a counted array that the caller owns and frees with CoTaskMemFree, which
    // accepts null, so the column's empty answer needs no special case. After the free, pElems is
    // stale until the next GetPages call overwrites it.
    CAUUID pages{};
    ASSERT_EQ(column.query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 0u);
    CoTaskMemFree(pages.pElems);
    ASSERT_EQ(set.query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[0], CLSID_RostelFieldSetProp);
    EXPECT_EQ(pages.pElems[1], presetta::kStockFontPage);
    CoTaskMemFree(pages.pElems);
    CLSID page{};
    auto browsing = column.query<IPerPropertyBrowsing>();
    // The column lists no pages through GetPages but still names one for a single property: 1
    // leads to its own page, 8 to the stock colour page, and 6 is refused.
    EXPECT_EQ(browsing->MapPropertyToPage(1, &page), S_OK);
    EXPECT_EQ(page, CLSID_RostelFieldProp);
    EXPECT_EQ(browsing->MapPropertyToPage(8, &page), S_OK);
    EXPECT_EQ(page, presetta::kStockColorPage);
    EXPECT_EQ(browsing->MapPropertyToPage(6, &page), E_INVALIDARG);
}

TEST_F(Registered, TheSystemDefaultsAreCreatedByClsidAndProgId)
{
    const common::testing::RegisteredClass c{&CLSID_VeltaSystem, u"Presetta.VeltaSystem.1", u"Presetta.VeltaSystem",
                                             &IID_IVeltaSystem};
    ComPtr<IUnknown> object;
    common::testing::expect_registered(c, &object);
    ASSERT_TRUE(object);
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(object->QueryInterface(dispatch.put()), S_OK);
    DISPID id = 0;
    ASSERT_EQ(platform::dispatch_get_id(dispatch.get(), u"Clone", &id), S_OK);
    // Late-bound callers may keep the number instead of the name, so it is part of the contract:
    // renumbering Clone would break them even though the name still resolved.
    EXPECT_EQ(id, 67);
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(platform::dispatch_get_property(dispatch.get(), 25, &value), S_OK);  // BlankLines
    // VARIANT is a union, so iVal means something only once vt is known to be VT_I2. A 16-bit
    // integer owns no memory, so no VariantClear is needed.
    EXPECT_EQ(value.vt, VT_I2);
    EXPECT_EQ(value.iVal, 1);
}

TEST_F(Registered, PagesAndTheColourAndFontPropertiesAreNamed)
{
    ComPtr<ISpecifyPropertyPages> set_pages, display_pages;
    ASSERT_EQ(
        CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_ISpecifyPropertyPages, set_pages.put_void()),
        S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_QCalDisplay, nullptr, CLSCTX_INPROC_SERVER, IID_ISpecifyPropertyPages,
                               display_pages.put_void()),
              S_OK);
    CAUUID pages{};
    ASSERT_EQ(set_pages->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], presetta::kStockColorPage);
    CoTaskMemFree(pages.pElems);
    ASSERT_EQ(display_pages->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[0], CLSID_QCalDispProp);
    EXPECT_EQ(pages.pElems[1], presetta::kStockFontPage);
    CoTaskMemFree(pages.pElems);

    ComPtr<IPerPropertyBrowsing> browsing;
    ASSERT_EQ(set_pages->QueryInterface(browsing.put()), S_OK);
    CLSID page{};
    EXPECT_EQ(browsing->MapPropertyToPage(19, &page), S_OK);
    EXPECT_EQ(page, presetta::kStockColorPage);
    // Numbers belong to one class: property 1 is refused on this set, while on the item column the
    // same number leads to CLSID_RostelFieldProp.
    EXPECT_EQ(browsing->MapPropertyToPage(1, &page), E_INVALIDARG);
    ASSERT_EQ(display_pages->QueryInterface(browsing.put()), S_OK);
    EXPECT_EQ(browsing->MapPropertyToPage(2, &page), S_OK);
    EXPECT_EQ(page, presetta::kStockFontPage);
}

TEST_F(Registered, TheSetAnswersThroughItsDispatchFace)
{
    ComPtr<IDispatch> set;
    ASSERT_EQ(CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, set.put_void()), S_OK);
    DISPID id = 0;
    ASSERT_EQ(platform::dispatch_get_id(set.get(), u"CreateSystemDefault", &id), S_OK);
    EXPECT_EQ(id, 12);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I2;
    arg.iVal = 6;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    // Invoke is called with the number the name lookup just confirmed. The result pointer may be
    // null because the return value is not wanted.
    ASSERT_EQ(set->Invoke(12, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    VARIANT count;
    VariantInit(&count);
    ASSERT_EQ(platform::dispatch_get_property(set.get(), 1, &count), S_OK);
    EXPECT_EQ(count.vt, VT_I2);
    // The count read back is 2 for the argument 6, so the argument is not itself the resulting
    // count.
    EXPECT_EQ(count.iVal, 2);
}

}  // namespace
