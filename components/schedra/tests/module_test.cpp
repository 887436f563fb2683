// The library as other programs meet it: this program does not link it, creates its classes by
// class identifier and ProgID through the registry store, and shares its clipboard formats.
#include <common/testing/registration.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/ui/clipboard.h>

#include <gtest/gtest.h>

#include <schedra/schedra.h>
#include <string>

namespace {

using common::testing::expect_registered;
using common::testing::RegisteredClass;
using platform::ComPtr;

std::u16string wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    static std::u16string class_value(const std::u16string& clsid, const char16_t* sub, const char16_t* value)
    {
        HKEY key = nullptr;
        const std::u16string path = u"CLSID\\" + clsid + (sub ? u"\\" + std::u16string(sub) : u"");
        if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<none>";
        char16_t buffer[260] = {};
        DWORD size = sizeof buffer;
        const LSTATUS st = RegQueryValueEx(key, value, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
        RegCloseKey(key);
        return st == ERROR_SUCCESS ? std::u16string(buffer) : u"<none>";
    }
};

TEST_F(ModuleTest, EveryClassIsCreatedByClassIdAndBothProgIds)
{
    const RegisteredClass classes[] = {
        {&CLSID_ProjAct, u"Schedra.ProjAct.1", u"Schedra.ProjAct", &IID_IProjAct},
        {&CLSID_ProjNode, u"Schedra.ProjNode.1", u"Schedra.ProjNode", &IID_IProjNode},
        {&CLSID_ProjActs, u"Schedra.ProjActs.1", u"Schedra.ProjActs", &IID_IProjActs},
        {&CLSID_ProjNodes, u"Schedra.ProjNodes.1", u"Schedra.ProjNodes", &IID_IProjNodes},
        {&CLSID_ProjLeader, u"Schedra.ProjLeader.1", u"Schedra.ProjLeader", &IID_IProjLeader},
        {&CLSID_SubItems, u"Schedra.SubItems.1", u"Schedra.SubItems", &IID_ISubItems},
        {&CLSID_QThunderLine, u"Schedra.QThunderLine.1", u"Schedra.QThunderLine", &IID_IQThunderLine},
        {&CLSID_PrintRange, u"Schedra.PrintRange.1", u"Schedra.PrintRange", &IID_IPrintRange},
        {&CLSID_PrintRanges, u"Schedra.PrintRanges.1", u"Schedra.PrintRanges", &IID_IPrintRanges},
        {&CLSID_ProjOutlines, u"Schedra.ProjOutlines.1", u"Schedra.ProjOutlines", &IID_IProjOutlines},
        {&CLSID_ProjComment, u"Schedra.ProjComment.1", u"Schedra.ProjComment", &IID_IProjComment},
        {&CLSID_ProjComments, u"Schedra.ProjComments.1", u"Schedra.ProjComments", &IID_IProjComments},
    };
    for (const RegisteredClass& c : classes) {
        expect_registered(c);
        const std::u16string clsid = wide(platform::guid_to_string(*c.clsid));
        const std::u16string name = std::u16string(c.vi_prog_id).substr(8);  // after "Schedra."
        EXPECT_EQ(class_value(clsid, nullptr, nullptr), name + u" Class");
        EXPECT_EQ(class_value(clsid, u"InprocServer32", u"ThreadingModel"), u"Apartment");
        EXPECT_EQ(class_value(clsid, u"TypeLib", nullptr), wide(platform::guid_to_string(LIBID_SCHEDRALib)));
        HKEY programmable = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, (u"CLSID\\" + clsid + u"\\Programmable").c_str(), 0, KEY_READ,
                               &programmable),
                  ERROR_SUCCESS);
        RegCloseKey(programmable);
    }
    CLSID unknown{};
    EXPECT_TRUE(FAILED(CLSIDFromProgID(u"Schedra.Nothing", &unknown)));
}

TEST_F(ModuleTest, ClipboardFormatsAreRegisteredWhenTheLibraryLoads)
{
    ComPtr<IProjLeader> leader;
    ASSERT_EQ(CoCreateInstance(CLSID_ProjLeader, nullptr, CLSCTX_INPROC_SERVER, IID_IProjLeader, leader.put_void()),
              S_OK);
    // Formats are numbered in the order names are first registered in the process, and this
    // program registers none before the probe: the library's five, registered in their order
    // when it was loaded, come before it, and this program gets the same numbers.
    const UINT probe = RegisterClipboardFormat(u"SchedraTest.Probe");
    const UINT first = RegisterClipboardFormat(u"Velta2000.Document.1");
    EXPECT_LT(first, probe);
    EXPECT_EQ(RegisterClipboardFormat(u"VeltaX64.Document.1"), first + 1);
    EXPECT_EQ(RegisterClipboardFormat(u"veltax64.document.1"), first + 1) << "names compare without case";
    EXPECT_EQ(RegisterClipboardFormat(u"Embedded Object"), first + 2);
    EXPECT_EQ(RegisterClipboardFormat(u"Embed Source"), first + 3);
    EXPECT_EQ(RegisterClipboardFormat(u"Object Descriptor"), first + 4);
}

// The heading item keeps nothing of its own, so it has no persistence to report its class by.
TEST_F(ModuleTest, TheHeadingItemIsCreatedByClassIdAndBothProgIds)
{
    ComPtr<IProjItem> item;
    EXPECT_EQ(CoCreateInstance(CLSID_ProjItem, nullptr, CLSCTX_INPROC_SERVER, IID_IProjItem, item.put_void()), S_OK);
    for (const char16_t* name : {u"Schedra.ProjItem.1", u"Schedra.ProjItem"}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
        EXPECT_EQ(found, CLSID_ProjItem);
    }
}

}  // namespace
