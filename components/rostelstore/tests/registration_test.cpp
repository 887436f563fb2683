// The built library's classes, created by class id as other components create them.
#include <common/testing/registration.h>

#include "test_util.h"

namespace rostel_test {
namespace {

using common::testing::expect_registered;

// Creates the library's classes through COM and checks what a caller gets back. The first test has
// the item and the document checked by class id and prog id, then takes the created document
// through start, add, undo and shutdown. The second creates further classes by class id alone,
// checks their fixed answers and ends with a refused aggregation.
class RegistrationTest : public ComTest {};

TEST_F(RegistrationTest, TheItemAndTheDocumentAreCreatedByClassIdAndProgId)
{
    expect_registered({&CLSID_Rostel, u"Rostelstore.Rostel.1", u"Rostelstore.Rostel", &IID_IRostel});
    ComPtr<IUnknown> made;
    expect_registered(
        {&CLSID_RostelDocument, u"Rostelstore.RostelDocument.1", u"Rostelstore.RostelDocument", &IID_IRostelDocument},
        &made);
    ComPtr<IRostelDocument> doc = made.query<IRostelDocument>();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Init(0), S_OK);
    ASSERT_EQ(doc->Add(nullptr, TRUE), S_OK);
    ComPtr<IQCmdProc> engine = doc.query<IQCmdProc>();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->Undo(), S_OK);
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    // Starts at -1 so that a get_Count that wrote nothing could not pass for the 0 expected once
    // Undo has taken the Add back.
    SHORT count = -1;
    root.query<IRostel>()->get_Count(&count);
    EXPECT_EQ(count, 0);
    doc->Init(1);
}

TEST_F(RegistrationTest, TheClassesWithoutBehaviourCanBeCreated)
{
    ComPtr<IRostelNotifySink> sink;
    ASSERT_EQ(
        CoCreateInstance(CLSID_RostelNotifySink, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelNotifySink, sink.put_void()),
        S_OK);
    EXPECT_EQ(sink->OnChanged(1, nullptr), E_NOTIMPL);
    ComPtr<IRostelColumn> column;
    ASSERT_EQ(CoCreateInstance(CLSID_RostelColumn, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelColumn, column.put_void()),
              S_OK);
    // Both getters answer S_OK and leave the variable alone, so a caller has to give it a value
    // beforehand.
    SHORT untouched = 42;
    EXPECT_EQ(column->get_ColWidth(0, &untouched), S_OK);
    EXPECT_EQ(untouched, 42);
    EXPECT_EQ(column->FindIndex(5), 5);
    ComPtr<IRostelRow> row;
    ASSERT_EQ(CoCreateInstance(CLSID_RostelRow, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelRow, row.put_void()), S_OK);
    EXPECT_EQ(row->get_Height(&untouched), S_OK);
    EXPECT_EQ(untouched, 42);
    ComPtr<IQCmd> cmd;
    ASSERT_EQ(CoCreateInstance(CLSID_RostelCmd, nullptr, CLSCTX_INPROC_SERVER, IID_IQCmd, cmd.put_void()), S_OK);
    ComPtr<IPropertyPage> page;
    EXPECT_EQ(CoCreateInstance(CLSID_RostelProp, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()),
              S_OK);
    // A listener may not be aggregated.
    common::testing::NullOuter outer;
    // COM aggregation requires IID_IUnknown. With another interface the refusal could come from
    // the interface and not from the outer object.
    ComPtr<IUnknown> inner;
    EXPECT_EQ(CoCreateInstance(CLSID_RostelNotifySink, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()),
              CLASS_E_NOAGGREGATION);
}

}  // namespace
}  // namespace rostel_test
