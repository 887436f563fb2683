#pragma once
// Test fixtures: a shape object with colour and font properties behind IDispatch and
// IPerPropertyBrowsing, and two property pages of its own that the frame creates by class id.
#include <platform/com.h>
#include <platform/storage/font.h>
#include <platform/storage/picture.h>
#include <platform/ui/propertypage.h>

#include <stockpage/stockpage.h>
#include <string>
#include <vector>

PLATFORM_INTERFACE(ITestShape, IDispatch, "6A0E4B51-2C7D-4E21-9F3A-5B8C7D6E1F01")
{
    virtual HRESULT get_LineColor(OLE_COLOR * out) = 0;
    virtual HRESULT put_LineColor(OLE_COLOR value) = 0;
    virtual HRESULT get_BackColor(OLE_COLOR * out) = 0;
    virtual HRESULT put_BackColor(OLE_COLOR value) = 0;
    virtual HRESULT get_Hidden(OLE_COLOR * out) = 0;
    virtual HRESULT put_Hidden(OLE_COLOR value) = 0;
    virtual HRESULT get_TextFont(IFontDisp * *out) = 0;
    virtual HRESULT put_TextFont(IFontDisp * value) = 0;
    virtual HRESULT putref_TextFont(IFontDisp * value) = 0;
    virtual HRESULT get_Label(BSTR * out) = 0;
    virtual HRESULT put_Label(BSTR value) = 0;
    virtual HRESULT get_Picture(IPictureDisp * *out) = 0;
    virtual HRESULT put_Picture(IPictureDisp * value) = 0;
    virtual HRESULT putref_Picture(IPictureDisp * value) = 0;
    virtual HRESULT get_SignedColor(LONG * out) = 0;
    virtual HRESULT put_SignedColor(LONG value) = 0;
};

namespace stockpage_test {

inline constexpr DISPID kLineColor = 1, kBackColor = 2, kHidden = 3, kTextFont = 4, kLabel = 5, kSignedColor = 6;

class TestShape
    : public platform::ComObject<TestShape, platform::DispatchImpl<TestShape, ITestShape>, IPerPropertyBrowsing> {
public:
    static std::span<const platform::DispMember> dispatch_table(const ITestShape*)
    {
        static const platform::DispMember table[] = {
            platform::disp_property<&TestShape::get_LineColor, &TestShape::put_LineColor>(kLineColor, u"LineColor",
                                                                                          VT_UI4, platform::disp_color),
            platform::disp_property<&TestShape::get_BackColor, &TestShape::put_BackColor>(kBackColor, u"BackColor",
                                                                                          VT_UI4, platform::disp_color),
            platform::disp_property<&TestShape::get_Hidden, &TestShape::put_Hidden>(kHidden, u"Hidden", VT_UI4,
                                                                                    platform::disp_color),
            platform::disp_property_ref<&TestShape::get_TextFont, &TestShape::put_TextFont,
                                        &TestShape::putref_TextFont>(kTextFont, u"TextFont", VT_DISPATCH,
                                                                     platform::disp_font),
            platform::disp_property<&TestShape::get_Label, &TestShape::put_Label>(kLabel, u"Label", VT_BSTR),
            platform::disp_property_ref<&TestShape::get_Picture, &TestShape::put_Picture, &TestShape::putref_Picture>(
                DISPID_PICTURE, u"Picture", VT_DISPATCH, platform::disp_picture),
            // A colour typed as a signed long, as some automation objects declare OLE colours.
            platform::disp_property<&TestShape::get_SignedColor, &TestShape::put_SignedColor>(
                kSignedColor, u"SignedColor", VT_I4, platform::disp_color),
        };
        return table;
    }

    OLE_COLOR line = 0x000000FF;
    OLE_COLOR back = 0x80000005;  // the window colour
    OLE_COLOR hidden = 0x00123456;
    platform::ComPtr<IFontDisp> font;
    platform::ComPtr<IPictureDisp> picture;
    LONG signed_color = static_cast<LONG>(0x80000008u);  // the window text colour
    std::u16string label = u"初期";
    std::vector<std::u16string> puts;  // the properties written, in order
    int putrefs = 0;

    HRESULT get_LineColor(OLE_COLOR* out) override { return *out = line, S_OK; }
    HRESULT put_LineColor(OLE_COLOR v) override { return line = v, puts.push_back(u"LineColor"), S_OK; }
    HRESULT get_BackColor(OLE_COLOR* out) override { return *out = back, S_OK; }
    HRESULT put_BackColor(OLE_COLOR v) override { return back = v, puts.push_back(u"BackColor"), S_OK; }
    HRESULT get_Hidden(OLE_COLOR* out) override { return *out = hidden, S_OK; }
    HRESULT put_Hidden(OLE_COLOR v) override { return hidden = v, puts.push_back(u"Hidden"), S_OK; }
    HRESULT get_TextFont(IFontDisp** out) override { return font.copy_to(out); }
    HRESULT put_TextFont(IFontDisp* v) override { return keep(font, v, u"TextFont"); }
    HRESULT putref_TextFont(IFontDisp* v) override { return ++putrefs, put_TextFont(v); }
    HRESULT get_SignedColor(LONG* out) override { return *out = signed_color, S_OK; }
    HRESULT put_SignedColor(LONG v) override { return signed_color = v, puts.push_back(u"SignedColor"), S_OK; }
    HRESULT get_Label(BSTR* out) override { return *out = SysAllocString(label.c_str()), S_OK; }
    HRESULT put_Label(BSTR v) override { return label = platform::bstr_view(v), puts.push_back(u"Label"), S_OK; }
    HRESULT get_Picture(IPictureDisp** out) override { return picture.copy_to(out); }
    HRESULT put_Picture(IPictureDisp* v) override { return keep(picture, v, u"Picture"); }
    HRESULT putref_Picture(IPictureDisp* v) override { return ++putrefs, put_Picture(v); }

    // Keeps an object-valued property and records the write.
    template <typename I> HRESULT keep(platform::ComPtr<I>& slot, I* v, const char16_t* name)
    {
        slot = platform::ComPtr<I>(v);
        puts.push_back(name);
        return S_OK;
    }

    // IPerPropertyBrowsing: the colours and the font belong to the stock pages.
    HRESULT GetDisplayString(DISPID, BSTR*) override { return E_NOTIMPL; }
    HRESULT MapPropertyToPage(DISPID id, CLSID* page) override
    {
        if (!page) return E_POINTER;
        if (id == kLineColor || id == kBackColor || id == kHidden || id == kSignedColor) return *page = stockpage::CLSID_StockColorPage, S_OK;
        if (id == kTextFont) return *page = stockpage::CLSID_StockFontPage, S_OK;
        *page = CLSID_NULL;
        return E_INVALIDARG;
    }
    HRESULT GetPredefinedStrings(DISPID, CALPOLESTR*, CADWORD*) override { return E_NOTIMPL; }
    HRESULT GetPredefinedValue(DISPID, DWORD, VARIANT*) override { return E_NOTIMPL; }
};

// A font with the given face and size.
inline platform::ComPtr<IFontDisp> make_font(const char16_t* face, int points, bool bold = false)
{
    FONTDESC desc{};
    desc.cbSizeofstruct = 40;
    desc.lpstrName = const_cast<LPOLESTR>(face);
    desc.cySize.int64 = static_cast<LONGLONG>(points) * 10000;
    desc.sWeight = bold ? 700 : 400;
    desc.sCharset = 1;
    platform::ComPtr<IFontDisp> font;
    OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
    return font;
}

// The object's own pages: an edit (control 300) whose text Apply writes to the shape's Label.
// The test scripts each page through the instances list.
class TestPage;
inline std::vector<TestPage*>& live_test_pages()
{
    static std::vector<TestPage*> pages;
    return pages;
}

class TestPage : public platform::ui::PropertyPageImpl<TestPage> {
public:
    static platform::ui::DialogTemplate page_template()
    {
        platform::ui::DialogTemplate t;
        t.cx = 200;
        t.cy = 120;
        t.controls = {platform::ui::control(300, platform::ui::ControlKind::Edit, 7, 7, 120, 14)};
        return t;
    }
    explicit TestPage(std::u16string title) : PropertyPageImpl(page_template(), std::move(title))
    {
        live_test_pages().push_back(this);
    }
    ~TestPage() override { std::erase(live_test_pages(), this); }

    HRESULT apply_result = S_OK;
    int applies = 0;
    bool refuse_objects = false;

    // Marks the page edited with a new label.
    void edit(std::u16string text)
    {
        pending = std::move(text);
        SetDirty(true);
    }

protected:
    HRESULT OnApply() override
    {
        ++applies;
        if (FAILED(apply_result)) return apply_result;
        for (const auto& object : objects())
            if (auto shape = object.query<ITestShape>()) shape->put_Label(platform::Bstr(pending).get());
        return S_OK;
    }

private:
    std::u16string pending;
};

inline constexpr CLSID CLSID_TestPageA = make_guid("6A0E4B51-2C7D-4E21-9F3A-5B8C7D6E1F10");
inline constexpr CLSID CLSID_TestPageB = make_guid("6A0E4B51-2C7D-4E21-9F3A-5B8C7D6E1F11");
inline constexpr CLSID CLSID_NoSuchPage = make_guid("6A0E4B51-2C7D-4E21-9F3A-5B8C7D6E1F12");

template <const char16_t* Title> HRESULT create_test_page(IUnknown* outer, REFIID riid, void** ppv)
{
    return TestPage::create_instance(outer, riid, ppv, std::u16string(Title));
}
inline constexpr char16_t kTitleA[] = u"一般";
inline constexpr char16_t kTitleB[] = u"詳細";
inline constexpr char16_t kTitleNew[] = u"新規";

// Registers the test pages in this process for the lifetime of the object.
class RegisteredTestPages {
public:
    RegisteredTestPages()
    {
        add(CLSID_TestPageA, &create_test_page<kTitleA>);
        add(CLSID_TestPageB, &create_test_page<kTitleB>);
        add(stockpage::CLSID_ProjNewProp, &create_test_page<kTitleNew>);
    }
    ~RegisteredTestPages()
    {
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
    }
    RegisteredTestPages(const RegisteredTestPages&) = delete;
    RegisteredTestPages& operator=(const RegisteredTestPages&) = delete;

private:
    void add(REFCLSID clsid, platform::ClassCreator create)
    {
        platform::ComPtr<IClassFactory> factory;
        platform::ClassFactory::create_instance(nullptr, IID_IClassFactory, factory.put_void(), create);
        DWORD cookie = 0;
        if (SUCCEEDED(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
            cookies_.push_back(cookie);
    }
    std::vector<DWORD> cookies_;
};

}  // namespace stockpage_test
