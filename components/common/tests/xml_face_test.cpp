#include <common/xml_face.h>

#include <gtest/gtest.h>

namespace {

class XmlThing final : public common::IQXmlImpl<XmlThing> {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

TEST(XmlFace, StoresTwoSeparateCopies)
{
    XmlThing x;
    BSTR out = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(x.GetXml(&out), S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(x.GetXml(nullptr), E_INVALIDARG);

    BSTR in = SysAllocString(u"<a/>");
    EXPECT_EQ(x.SetXml(in), S_OK);
    SysFreeString(in);  // the stored copy is our own
    ASSERT_EQ(x.GetXml(&out), S_OK);
    EXPECT_EQ(platform::bstr_view(out), u"<a/>");
    EXPECT_EQ(x.SetXml2(out), S_OK);
    SysFreeString(out);

    BSTR second = nullptr;
    ASSERT_EQ(x.GetXml2(&second), S_OK);
    EXPECT_EQ(platform::bstr_view(second), u"<a/>");
    EXPECT_EQ(x.SetXml2(second), S_OK);
    SysFreeString(second);

    EXPECT_EQ(x.SetXml(nullptr), S_OK);
    EXPECT_EQ(x.GetXml(&out), S_OK);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
