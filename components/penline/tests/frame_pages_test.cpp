// The drawing object and the pages are registered with the library, and an attribute's
// ShowProperty runs the stock frame with its own page as the first tab.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>

#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include <penline/penline.h>

#include "test_util.h"

using platform::ComPtr;

namespace {

class RegisteredDrawing : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(RegisteredDrawing, DrawingObjectAndPagesAreCreatedByClsidAndProgId)
{
    struct Case {
        const CLSID* clsid;
        const char16_t* prog_id;
        const char16_t* vi_prog_id;
        const IID* iid;
    };
    const Case cases[] = {
        {&CLSID_VeltaDrawHelper, u"Penline.VeltaDrawHelper.1", u"Penline.VeltaDrawHelper", &IID_IVeltaDrawHelper},
        {&CLSID_QLine2Prop, u"Penline.QLine2Prop.1", u"Penline.QLine2Prop", &IID_IPropertyPage},
        {&CLSID_QRect2Prop, u"Penline.QRect2Prop.1", u"Penline.QRect2Prop", &IID_IPropertyPage},
        {&CLSID_QLineProp, u"Penline.QLineProp.1", u"Penline.QLineProp", &IID_IPropertyPage},
        {&CLSID_QRectProp, u"Penline.QRectProp.1", u"Penline.QRectProp", &IID_IPropertyPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::guid_to_string(*c.clsid));
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, object.put_void()), S_OK);
        for (const char16_t* name : {c.prog_id, c.vi_prog_id}) {
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
            EXPECT_EQ(found, *c.clsid);
        }
    }
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_ISupportErrorInfo,
                               errors.put_void()),
              S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IVeltaDrawHelper), S_OK);
}

TEST_F(RegisteredDrawing, ShowPropertyOpensTheFrameOnTheAttributesOwnPage)
{
    struct Case {
        const CLSID* clsid;
        const IID* iid;
        std::u16string first_tab;
    };
    const Case cases[] = {
        {&CLSID_QLine2, &IID_IQLine2, u"描画"},
        {&CLSID_QRect2, &IID_IQRect2, u"描画"},
        {&CLSID_QLine, &IID_IQLine, u"線種"},
        {&CLSID_QRect, &IID_IQRect, u"矩形"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::guid_to_string(*c.clsid));
        ComPtr<IDispatch> attribute;
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, attribute.put_void()), S_OK);
        std::u16string tab;
        platform::testing::when_shown([&](QDialog* d) {
            if (auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221"))) tab = tabs->tabText(0).toStdU16String();
            if (auto* ok = d->findChild<QPushButton*>(QString::number(IDOK))) ok->click();
        });
        HRESULT hr = E_FAIL;
        if (auto line2 = attribute.query<IQLine2>())
            hr = line2->ShowProperty(nullptr, nullptr);
        else if (auto box2 = attribute.query<IQRect2>())
            hr = box2->ShowProperty(nullptr, nullptr);
        else if (auto line = attribute.query<IQLine>())
            hr = line->ShowProperty(nullptr, nullptr);
        else if (auto box = attribute.query<IQRect>())
            hr = box->ShowProperty(nullptr, nullptr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(tab, c.first_tab);
    }
}

}  // namespace
