// Copies through a memory compound file, the memory-storage save, font copies, and the item
// wrappers with the extended combo box filled from a real item tree.
#include <platform/storage/font.h>
#include <platform/ui/dialog.h>
#include <platform/ui/window.h>

#include <rostelstore/rostelstore.h>

#include "com_clone.h"
#include "item_helpers.h"
#include "test_util.h"

namespace schedra_test {
namespace {

// Needs no state of its own between tests; each test builds its originals afresh and compares
// copies or wrapper answers against them.
class CloneTest : public SchedraTest {
protected:
    // Makes a named item through its class factory. EXPECT is used because gtest's ASSERT macros
    // can only leave a function that returns void.
    static ComPtr<IRostel> item(const char* name)
    {
        ComPtr<IRostel> made;
        EXPECT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, made.put_void()), S_OK);
        made->put_Name(bstr(name).get());
        return made;
    }
};

TEST_F(CloneTest, CopiesCarryTheRecordAndWhatTheHookGives)
{
    auto original = member(42);
    IUnknown* seen = nullptr;
    ComPtr<IUnknown> copy;
    // The hook runs between creation and loading, and the test keeps just the raw address it was
    // given. That address is compared with the finished copy and takes no reference.
    ASSERT_EQ(schedra::CloneThroughStorage(original->controlling_unknown(), copy.put(),
                                           [&](IUnknown* made) { seen = made; }),
              S_OK);
    EXPECT_EQ(seen, copy.get()) << "the hook sees the new object before it loads";
    auto face = copy.query<ITestMember>();
    SHORT v = 0;
    face->get_Value(&v);
    EXPECT_EQ(v, 42);
    // Changing the copy must not reach the original, which shows that the two share no state.
    face->put_Value(1);
    EXPECT_EQ(original->value, 42);

    // An object without storage persistence, and a copy that refuses the record.
    auto stream = MemStream::make();
    // copy goes in after holding the first clone, so finding it empty afterwards shows that a
    // failed call leaves no stale pointer behind.
    EXPECT_EQ(schedra::CloneThroughStorage(static_cast<IStream*>(stream.get()), copy.put()), E_NOINTERFACE);
    EXPECT_FALSE(copy);
    // 0x7777 is a value whose record a test member will not load. Saving works, the load into the
    // new object fails, and the half-made copy must not be handed out.
    original->value = 0x7777;
    EXPECT_EQ(schedra::CloneThroughStorage(original->controlling_unknown(), copy.put()), E_FAIL);
    EXPECT_FALSE(copy);
}

TEST_F(CloneTest, MemoryStorageHoldsTheObjectsRecord)
{
    auto original = member(7);
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    ASSERT_EQ(schedra::SaveObjectToMemoryStorage(original->controlling_unknown(), bytes.put(), storage.put()), S_OK);
    CLSID clsid{};
    ASSERT_EQ(ReadClassStg(storage.get(), &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestMember);
    // Loading into a fresh member checks the record itself, beyond the class id that was written
    // beside it.
    auto back = TestMember::make();
    ASSERT_EQ(static_cast<IPersistStorage*>(back.get())->Load(storage.get()), S_OK);
    EXPECT_EQ(back->value, 7);

    auto stream = MemStream::make();
    // Both out pointers were filled by the successful save above; the failure must leave neither
    // of them set.
    EXPECT_EQ(schedra::SaveObjectToMemoryStorage(static_cast<IStream*>(stream.get()), bytes.put(), storage.put()),
              E_NOINTERFACE);
    EXPECT_FALSE(bytes);
    EXPECT_FALSE(storage);
}

TEST_F(CloneTest, FontCopiesAreIndependent)
{
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    platform::Bstr face(u"Gothic");
    desc.lpstrName = face.get();
    // CY amounts are scaled by 10000, so 90000 is a 9 point font.
    desc.cySize.int64 = 90000;
    desc.sWeight = 400;
    ComPtr<IFont> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFont, font.put_void()), S_OK);
    ComPtr<IFontDisp> copy;
    ASSERT_EQ(schedra::CloneFontDisp(font.get(), copy.put()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(platform::same_object(copy.get(), font.get()));
    copy.query<IFont>()->put_Bold(TRUE);
    // Starts as TRUE so that the check below fails if get_Bold writes nothing. The original has
    // normal weight and must stay that way after its copy is made bold.
    BOOL bold = TRUE;
    font->get_Bold(&bold);
    EXPECT_FALSE(bold);

    // Unlike CloneThroughStorage, a missing font or an object that is no font counts as success
    // with an empty result.
    EXPECT_EQ(schedra::CloneFontDisp(nullptr, copy.put()), S_OK);
    EXPECT_FALSE(copy);
    auto stream = MemStream::make();
    EXPECT_EQ(schedra::CloneFontDisp(static_cast<IStream*>(stream.get()), copy.put()), S_OK);
    EXPECT_FALSE(copy);
}

TEST_F(CloneTest, ItemWrappersAnswerEmptyForWhatIsNoItem)
{
    auto root = item("root");
    auto a = item("A");
    root->Add(a.get());
    EXPECT_EQ(schedra::GetItemName(a.get()), u"A");
    schedra::SetItemName(a.get(), u"甲");
    EXPECT_EQ(schedra::GetItemName(a.get()), u"甲");
    EXPECT_EQ(schedra::GetItemChildCount(root.get()), 1);
    EXPECT_EQ(schedra::IsItemLeaf(root.get()), 0);
    EXPECT_EQ(schedra::IsItemLeaf(a.get()), 1);
    EXPECT_FALSE(schedra::GetItemObject(a.get()));

    // A stream is a live COM object without the item interface, so the wrappers have to cope with
    // a failed query and not just with null.
    auto stream = MemStream::make();
    IUnknown* not_item = static_cast<IStream*>(stream.get());
    EXPECT_EQ(schedra::GetItemName(not_item), u"");
    // There is no result to check here: setting a name on something that is no item simply has to
    // return.
    schedra::SetItemName(not_item, u"x");
    EXPECT_EQ(schedra::GetItemChildCount(not_item), 0);
    // Null has no children and therefore counts as a leaf.
    EXPECT_EQ(schedra::IsItemLeaf(nullptr), 1);
    EXPECT_FALSE(schedra::GetItemDocumentRoot(not_item));

    ComPtr<IRostelDocument> doc;
    ASSERT_EQ(CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument,
                               doc.put_void()),
              S_OK);
    doc->Init(0);
    auto doc_root = schedra::GetItemDocumentRoot(doc.get());
    ASSERT_TRUE(doc_root);
    // The temporary reference ends with this statement, so the lookups below find the item only
    // because the tree holds it.
    doc_root.query<IRostel>()->Add(item("工事").get());
    EXPECT_EQ(schedra::GetRootChildName(doc.get(), 0), u"工事");
    EXPECT_TRUE(schedra::GetRootChildObject(doc.get(), 0));
    // The root has one child, so index 1 is just past the end and gives an empty object and an
    // empty name.
    EXPECT_FALSE(schedra::GetRootChildObject(doc.get(), 1));
    EXPECT_EQ(schedra::GetRootChildName(doc.get(), 1), u"");
    doc->Init(1);
    root->put_Parent(nullptr);  // items and their parents hold one another until the tree is taken apart
}

TEST_F(CloneTest, ComboBoxShowsTheItemTreeWithIndentsAndImages)
{
    auto root = item("root");
    auto a = item("A");
    root->Add(a.get());
    a->Add(item("A1").get());
    a->Add(item("A2").get());
    root->Add(item("B").get());

    platform::ui::DialogTemplate tmpl;
    tmpl.cx = tmpl.cy = 100;
    tmpl.controls = {
        platform::ui::control(300, platform::ui::ControlKind::ComboBoxEx, 0, 0, 90, 60, u"", CBS_DROPDOWNLIST)};
    platform::ui::Dialog dialog(tmpl);
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND box = dialog.GetDlgItem(300);
    ASSERT_TRUE(box);

    // The index is passed by reference and advances with every row inserted. It ends at 4 because
    // the root itself gets no row.
    int index = 0;
    schedra::FillItemComboEx(box, root.get(), index, 0);
    EXPECT_EQ(index, 4);
    // A has children and shows image 2, while the leaves show image 1. A1 and A2 lie one level
    // below A and are indented by 2.
    struct Row {
        const char16_t* text;
        int image, indent;
    } rows[] = {{u"A", 2, 0}, {u"A1", 1, 2}, {u"A2", 1, 2}, {u"B", 1, 0}};
    ASSERT_EQ(SendMessage(box, CB_GETCOUNT), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(platform::ui::combo_box_text(box, i), rows[i].text);
        COMBOBOXEXITEMW got{};
        // The control fills in just the fields named in the mask, so all four that are checked
        // below must be asked for.
        got.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT;
        got.iItem = i;
        ASSERT_TRUE(SendMessage(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&got)));
        EXPECT_EQ(got.iImage, rows[i].image) << i;
        EXPECT_EQ(got.iSelectedImage, rows[i].image) << i;
        EXPECT_EQ(got.iOverlay, 2) << i;
        EXPECT_EQ(got.iIndent, rows[i].indent) << i;
    }
    // Nothing without a window.
    index = 0;
    schedra::FillItemComboEx(nullptr, root.get(), index, 0);
    EXPECT_EQ(index, 0);
    root->put_Parent(nullptr);
}

}  // namespace
}  // namespace schedra_test
