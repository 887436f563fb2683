#include <platform/com.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::Bstr;
using platform::ComObject;
using platform::ComPtr;
using platform::Variant;

namespace {

PLATFORM_INTERFACE(IDoc, IDispatch, "5E0C7A30-2B9D-4C1E-8F6A-ABCDEF000001")
{
    virtual HRESULT get_BackColor(OLE_COLOR * out) = 0;
    virtual HRESULT put_BackColor(OLE_COLOR v) = 0;
};
constexpr IID IID_IDocEvents = make_guid("5E0C7A30-2B9D-4C1E-8F6A-ABCDEF000002");
constexpr CLSID CLSID_Doc = make_guid("5E0C7A30-2B9D-4C1E-8F6A-ABCDEF000003");

class Doc final : public ComObject<Doc, platform::DispatchImpl<Doc, IDoc>, platform::SupportErrorInfoImpl<IID_IDoc>,
                                   platform::ProvideClassInfo2Impl<Doc, CLSID_Doc, IDoc, IID_IDocEvents>> {
public:
    HRESULT get_BackColor(OLE_COLOR* out) override
    {
        *out = back_;
        return S_OK;
    }
    HRESULT put_BackColor(OLE_COLOR v) override
    {
        back_ = v;
        return S_OK;
    }
    HRESULT get_ForeColor(OLE_COLOR* out)
    {
        *out = fore_;
        return S_OK;
    }
    HRESULT put_ForeColor(OLE_COLOR v)
    {
        fore_ = v;
        return S_OK;
    }
    HRESULT get_Caption(BSTR* out)
    {
        *out = caption_.copy();
        return S_OK;
    }
    HRESULT put_Caption(BSTR v)
    {
        caption_ = Bstr(platform::bstr_view(v));
        return S_OK;
    }
    HRESULT get_Count(LONG* out)
    {
        *out = 3;
        return S_OK;
    }
    HRESULT get_Visible(VARIANT_BOOL* out)
    {
        *out = visible_;
        return S_OK;
    }
    HRESULT put_Visible(VARIANT_BOOL v)
    {
        visible_ = v;
        return S_OK;
    }
    HRESULT get_Font(IDispatch** out) { return font_.copy_to(out); }
    HRESULT put_Font(IDispatch* f)
    {
        last_font_call = "put";
        font_ = ComPtr<IDispatch>(f);
        return S_OK;
    }
    HRESULT putref_Font(IDispatch* f)
    {
        last_font_call = "putref";
        font_ = ComPtr<IDispatch>(f);
        return S_OK;
    }
    HRESULT get_Item(LONG index, BSTR* out)
    {
        if (index < 0 || index > 2) return E_INVALIDARG;
        *out = SysAllocString(index == 0 ? u"zero" : index == 1 ? u"one" : u"two");
        return S_OK;
    }
    HRESULT put_Item(LONG index, BSTR value)
    {
        if (index < 0 || index > 2) return E_INVALIDARG;
        last_item_put = std::to_string(index) + "=" + std::string(value, value + SysStringLen(value));
        return S_OK;
    }
    HRESULT Add(LONG a, SHORT b, LONG* result)
    {
        *result = a + b;
        return S_OK;
    }
    HRESULT Clear()
    {
        caption_ = Bstr();
        return S_OK;
    }
    HRESULT Fail() { return platform::report_error(IID_IDoc, u"Doc", u"それは無理です", E_ACCESSDENIED); }
    // Several out-values, filled through by-reference arguments.
    HRESULT Probe(SHORT* s, OLE_COLOR* c, VARIANT_BOOL* b, DATE* d, BSTR* t)
    {
        ++probe_calls;
        if (probe_fails) return E_FAIL;
        *s = -2;
        *c = 0x80000005;
        *b = VARIANT_TRUE;
        *d = 45000.5;
        *t = SysAllocString(u"名前");
        return S_OK;
    }
    // An in-value, an object and a VARIANT through by-reference arguments, and a result.
    HRESULT Lookup(LONG key, IDispatch** found, VARIANT* extra, LONG* count)
    {
        *found = static_cast<IDoc*>(this);
        AddRef();
        extra->vt = VT_BSTR;
        extra->bstrVal = SysAllocString(u"extra");
        *count = key * 2;
        return S_OK;
    }

    static std::span<const platform::DispMember> dispatch_table(const IDoc*)
    {
        using namespace platform;
        static const DispMember table[] = {
            disp_property<&Doc::get_Caption, &Doc::put_Caption>(DISPID_VALUE, u"Caption", VT_BSTR),
            disp_property<&Doc::get_BackColor, &Doc::put_BackColor>(DISPID_BACKCOLOR, u"BackColor", VT_UI4, disp_color),
            disp_property<&Doc::get_ForeColor, &Doc::put_ForeColor>(2, u"ForeColor", VT_UI4, disp_color),
            disp_property_get<&Doc::get_Count>(3, u"Count", VT_I4),
            disp_property<&Doc::get_Visible, &Doc::put_Visible>(4, u"Visible", VT_BOOL),
            disp_property_ref<&Doc::get_Font, &Doc::put_Font, &Doc::putref_Font>(5, u"TextFont", VT_DISPATCH,
                                                                                 disp_font),
            disp_property<&Doc::get_Item, &Doc::put_Item>(6, u"Item", VT_BSTR),
            disp_method<&Doc::Add>(7, u"Add", VT_I4),
            disp_method<&Doc::Clear>(8, u"Clear"),
            disp_method<&Doc::Fail>(9, u"Fail"),
            disp_method_byref<&Doc::Probe, VT_I2, VT_UI4, VT_BOOL, VT_DATE, VT_BSTR>(10, u"Probe"),
            disp_method_byref_retval<&Doc::Lookup>(11, u"Lookup", VT_I4),
        };
        return table;
    }

    std::string last_font_call;
    std::string last_item_put;
    int probe_calls = 0;
    bool probe_fails = false;

private:
    OLE_COLOR back_ = 0xFFFFFF, fore_ = 0;
    Bstr caption_{u"untitled"};
    VARIANT_BOOL visible_ = VARIANT_FALSE;
    ComPtr<IDispatch> font_;
};

HRESULT invoke(IDispatch* d, DISPID id, WORD flags, std::vector<Variant> args, VARIANT* result = nullptr,
               UINT* arg_err = nullptr, EXCEPINFO* excep = nullptr)
{
    // Arguments are passed in reverse order.
    std::vector<VARIANT> raw;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        raw.push_back(it->get());
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    DISPPARAMS dp{raw.data(), put ? &named : nullptr, static_cast<UINT>(raw.size()), put ? 1u : 0u};
    return d->Invoke(id, IID_NULL, 0x0400, flags, &dp, result, excep, arg_err);
}

// Arguments given in parameter order (Invoke receives them reversed); they are lent, not owned.
HRESULT invoke_raw(IDispatch* d, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr,
                   UINT* arg_err = nullptr, EXCEPINFO* excep = nullptr)
{
    std::vector<VARIANT> raw(args.rbegin(), args.rend());
    DISPPARAMS dp{raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
    return d->Invoke(id, IID_NULL, 0x0400, DISPATCH_METHOD, &dp, result, excep, arg_err);
}

// A caller's variable of every type a by-reference argument can name, each holding a marker
// value, and the by-reference argument pointing at the one of a given type.
struct RefTarget {
    BYTE ui1 = 7;
    SHORT i2 = 7;
    LONG i4 = 7;
    ULONG ui4 = 7;
    DOUBLE r8 = 7;
    DATE date = 7;
    VARIANT_BOOL boolean = 7;
    BSTR bstr = SysAllocString(u"old");
    IDispatch* disp = nullptr;
    VARIANT var;

    RefTarget()
    {
        VariantInit(&var);
        var.vt = VT_BSTR;
        var.bstrVal = SysAllocString(u"old variant");
    }
    ~RefTarget()
    {
        SysFreeString(bstr);
        if (disp) disp->Release();
        VariantClear(&var);
    }
    RefTarget(const RefTarget&) = delete;
    RefTarget& operator=(const RefTarget&) = delete;

    VARIANT ref(VARTYPE vt)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BYREF | vt;
        switch (vt) {
        case VT_UI1:
            v.pbVal = &ui1;
            break;
        case VT_I2:
            v.piVal = &i2;
            break;
        case VT_I4:
            v.plVal = &i4;
            break;
        case VT_UI4:
            v.pulVal = &ui4;
            break;
        case VT_R8:
            v.pdblVal = &r8;
            break;
        case VT_DATE:
            v.pdate = &date;
            break;
        case VT_BOOL:
            v.pboolVal = &boolean;
            break;
        case VT_BSTR:
            v.pbstrVal = &bstr;
            break;
        case VT_DISPATCH:
            v.ppdispVal = &disp;
            break;
        case VT_VARIANT:
            v.pvarVal = &var;
            break;
        default:
            ADD_FAILURE() << "no variable of type " << vt;
        }
        return v;
    }
};

// What a by-reference argument's variable holds now.
Variant read_ref(const VARIANT& ref)
{
    Variant out;
    EXPECT_EQ(VariantCopyInd(out.put(), &ref), S_OK);
    return out;
}

TEST(TableDispatch, NamesAreFoundWithoutRegardToCase)
{
    auto doc = Doc::make();
    DISPID id = 0;
    EXPECT_EQ(platform::dispatch_get_id(doc.get(), u"textfont", &id), S_OK);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(platform::dispatch_get_id(doc.get(), u"BACKCOLOR", &id), S_OK);
    EXPECT_EQ(id, DISPID_BACKCOLOR);
    EXPECT_EQ(platform::dispatch_get_id(doc.get(), u"Nothing", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    std::u16string a = u"Add", b = u"b";
    LPOLESTR names[] = {a.data(), b.data()};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(doc->GetIDsOfNames(IID_NULL, names, 2, 0x0400, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST(TableDispatch, GetAndPutConvertThroughVariants)
{
    auto doc = Doc::make();
    Variant r;
    ASSERT_EQ(invoke(doc.get(), DISPID_BACKCOLOR, DISPATCH_PROPERTYGET, {}, r.put()), S_OK);
    EXPECT_EQ(r.vt(), VT_UI4);
    EXPECT_EQ(r.get().ulVal, 0xFFFFFFu);

    // A system colour passed as a signed value keeps its bits.
    ASSERT_EQ(invoke(doc.get(), DISPID_BACKCOLOR, DISPATCH_PROPERTYPUT, {Variant(LONG(0x80000005))}), S_OK);
    OLE_COLOR c = 0;
    doc->get_BackColor(&c);
    EXPECT_EQ(c, 0x80000005u);

    ASSERT_EQ(invoke(doc.get(), DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant(LONG(123))}), S_OK);
    ASSERT_EQ(invoke(doc.get(), DISPID_VALUE, DISPATCH_PROPERTYGET, {}, r.put()), S_OK);
    EXPECT_EQ(r.as_string(), u"123");

    ASSERT_EQ(invoke(doc.get(), 4, DISPATCH_PROPERTYPUT, {Variant(u"True")}), S_OK);
    ASSERT_EQ(invoke(doc.get(), 4, DISPATCH_PROPERTYGET, {}, r.put()), S_OK);
    EXPECT_EQ(r.vt(), VT_BOOL);
    EXPECT_EQ(r.get().boolVal, VARIANT_TRUE);

    ASSERT_EQ(invoke(doc.get(), 6, DISPATCH_PROPERTYGET, {Variant(LONG(1))}, r.put()), S_OK);
    EXPECT_EQ(r.as_string(), u"one");
    // An indexed put: the index first, the value (the named DISPID_PROPERTYPUT argument) last.
    ASSERT_EQ(invoke(doc.get(), 6, DISPATCH_PROPERTYPUT, {Variant(SHORT(2)), Variant(u"zwei")}), S_OK);
    EXPECT_EQ(doc->last_item_put, "2=zwei");
    EXPECT_TRUE(doc.query<IDispatch>());  // the dual interface's base
}

TEST(TableDispatch, ErrorsNameTheArgumentAndTheCause)
{
    auto doc = Doc::make();
    Variant r;
    UINT arg_err = 99;
    EXPECT_EQ(invoke(doc.get(), 7, DISPATCH_METHOD, {Variant(LONG(1)), Variant(u"x")}, r.put(), &arg_err),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(arg_err, 0u);  // the last parameter is rgvarg[0]
    EXPECT_EQ(invoke(doc.get(), 7, DISPATCH_METHOD, {Variant(LONG(1))}, r.put()), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(invoke(doc.get(), 77, DISPATCH_PROPERTYGET, {}, r.put()), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(doc.get(), 3, DISPATCH_PROPERTYPUT, {Variant(LONG(1))}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(doc.get(), 8, DISPATCH_PROPERTYGET, {}, r.put()), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(doc->Invoke(3, IID_IDoc, 0, DISPATCH_PROPERTYGET, nullptr, r.put(), nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);

    // A failing member is reported as an exception carrying its error object.
    EXCEPINFO ex{};
    EXPECT_EQ(invoke(doc.get(), 9, DISPATCH_METHOD, {}, r.put(), nullptr, &ex), DISP_E_EXCEPTION);
    EXPECT_EQ(ex.scode, E_ACCESSDENIED);
    EXPECT_EQ(platform::bstr_view(ex.bstrDescription), u"それは無理です");
    EXPECT_EQ(platform::bstr_view(ex.bstrSource), u"Doc");
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrHelpFile);
    // Without an EXCEPINFO the member's own code comes back.
    EXPECT_EQ(invoke(doc.get(), 9, DISPATCH_METHOD, {}, r.put()), E_ACCESSDENIED);
}

TEST(TableDispatch, MethodsAndPropertyGetsAnswerMethodCalls)
{
    auto doc = Doc::make();
    Variant r;
    ASSERT_EQ(invoke(doc.get(), 7, DISPATCH_METHOD, {Variant(LONG(40)), Variant(2.0)}, r.put()), S_OK);
    EXPECT_EQ(r.vt(), VT_I4);
    EXPECT_EQ(r.get().lVal, 42);
    ASSERT_EQ(invoke(doc.get(), 3, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, r.put()), S_OK);
    EXPECT_EQ(r.get().lVal, 3);
    ASSERT_EQ(invoke(doc.get(), 8, DISPATCH_METHOD, {}, r.put()), S_OK);
    EXPECT_TRUE(r.empty());
    ASSERT_EQ(invoke(doc.get(), DISPID_VALUE, DISPATCH_PROPERTYGET, {}, r.put()), S_OK);
    EXPECT_EQ(r.as_string(), u"");
}

TEST(TableDispatch, ByRefArgumentsReceiveOutValuesConverted)
{
    // Probe's parameters, in order, and the by-reference type each gets when a case leaves it be.
    constexpr VARTYPE natural[] = {VT_I2, VT_UI4, VT_BOOL, VT_DATE, VT_BSTR};
    constexpr VARTYPE plain_short = VT_I2, missing = VT_ERROR, null_ref = VT_BYREF | VT_EMPTY;
    struct Case {
        int param;
        VARTYPE vt;  // VT_BYREF | type, or one of the three malformed arguments above
        HRESULT hr;
        bool called;  // whether the member ran before the failure
        Variant expected;
    };
    const Case cases[] = {
        {0, VT_BYREF | VT_I2, S_OK, true, Variant(SHORT(-2))},
        {0, VT_BYREF | VT_I4, S_OK, true, Variant(LONG(-2))},
        {0, VT_BYREF | VT_R8, S_OK, true, Variant(-2.0)},
        {0, VT_BYREF | VT_BSTR, S_OK, true, Variant(u"-2")},
        {0, VT_BYREF | VT_VARIANT, S_OK, true, Variant(SHORT(-2))},
        {0, VT_BYREF | VT_UI1, DISP_E_OVERFLOW, true, {}},
        {0, VT_BYREF | VT_DISPATCH, DISP_E_TYPEMISMATCH, false, {}},
        {0, plain_short, DISP_E_TYPEMISMATCH, false, {}},
        {0, missing, DISP_E_PARAMNOTOPTIONAL, false, {}},
        {0, null_ref, DISP_E_TYPEMISMATCH, false, {}},
        {1, VT_BYREF | VT_UI4, S_OK, true, Variant(ULONG(0x80000005))},
        {1, VT_BYREF | VT_I4, S_OK, true, Variant(LONG(-2147483643))},  // a system colour keeps its bits
        {1, VT_BYREF | VT_I2, DISP_E_OVERFLOW, true, {}},
        {2, VT_BYREF | VT_BOOL, S_OK, true, Variant::from_bool(VARIANT_TRUE)},
        {2, VT_BYREF | VT_I2, S_OK, true, Variant(SHORT(-1))},
        {2, VT_BYREF | VT_VARIANT, S_OK, true, Variant::from_bool(VARIANT_TRUE)},
        {3, VT_BYREF | VT_DATE, S_OK, true, Variant::from_date(45000.5)},
        {3, VT_BYREF | VT_VARIANT, S_OK, true, Variant::from_date(45000.5)},
        {3, VT_BYREF | VT_BSTR, S_OK, true, Variant(u"2023/03/15 12:00:00")},
        {4, VT_BYREF | VT_BSTR, S_OK, true, Variant(u"名前")},
        {4, VT_BYREF | VT_VARIANT, S_OK, true, Variant(u"名前")},
        {4, VT_BYREF | VT_I4, DISP_E_TYPEMISMATCH, true, {}},  // no number in the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.param << ", vt 0x" << std::hex << c.vt);
        auto doc = Doc::make();
        RefTarget targets[5];
        std::vector<VARIANT> args;
        for (int p = 0; p < 5; ++p)
            args.push_back(targets[p].ref(p == c.param && (c.vt & VT_BYREF) && c.vt != null_ref ? c.vt & VT_TYPEMASK
                                                                                                : natural[p]));
        VARIANT& arg = args[c.param];
        if (c.vt == plain_short) {
            VariantInit(&arg);
            arg.vt = VT_I2;
        } else if (c.vt == missing) {
            arg.vt = VT_ERROR;
            arg.scode = DISP_E_PARAMNOTFOUND;
        } else if (c.vt == null_ref) {
            arg.byref = nullptr;
        }
        std::vector<Variant> before;
        for (int p = 0; p < 5; ++p)
            before.push_back(p == c.param && !((arg.vt & VT_BYREF) && arg.byref) ? Variant() : read_ref(args[p]));

        Variant result;
        UINT arg_err = 99;
        EXCEPINFO ex{};
        ASSERT_EQ(invoke_raw(doc.get(), 10, args, result.put(), &arg_err, &ex), c.hr);
        EXPECT_EQ(doc->probe_calls, c.called ? 1 : 0);
        if (SUCCEEDED(c.hr)) {
            EXPECT_TRUE(result.empty());
            const Variant got = read_ref(arg);
            EXPECT_EQ(got.vt(), c.expected.vt());
            EXPECT_EQ(got.as_string(), c.expected.as_string());
            if (c.param != 0) {
                EXPECT_EQ(targets[0].i2, -2);  // the others are written too
            }
        } else {
            EXPECT_EQ(arg_err, static_cast<UINT>(4 - c.param));  // rgvarg holds the arguments reversed
            // A failure writes none of the caller's variables.
            for (int p = 0; p < 5; ++p) {
                if (before[p].empty()) continue;
                const Variant now = read_ref(args[p]);
                EXPECT_EQ(now.vt(), before[p].vt()) << "parameter " << p;
                EXPECT_EQ(now.as_string(), before[p].as_string()) << "parameter " << p;
            }
        }
    }
}

TEST(TableDispatch, ByRefCountsParametersAndKeepsVariablesOnFailure)
{
    auto doc = Doc::make();
    RefTarget t;
    Variant r;
    UINT arg_err = 99;
    // One argument per parameter, however many out-values.
    EXPECT_EQ(invoke_raw(doc.get(), 10, {t.ref(VT_I2), t.ref(VT_UI4), t.ref(VT_BOOL), t.ref(VT_DATE)}, r.put()),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(doc->probe_calls, 0);

    // A failing member leaves every variable as it was.
    doc->probe_fails = true;
    EXPECT_EQ(invoke_raw(doc.get(), 10, {t.ref(VT_I2), t.ref(VT_UI4), t.ref(VT_BOOL), t.ref(VT_DATE), t.ref(VT_BSTR)},
                         r.put()),
              E_FAIL);
    EXPECT_EQ(t.i2, 7);
    EXPECT_EQ(platform::bstr_view(t.bstr), u"old");

    // A left-out in-argument is a missing required parameter, for every method.
    EXPECT_EQ(invoke(doc.get(), 7, DISPATCH_METHOD, {Variant(LONG(1)), Variant::from_error(DISP_E_PARAMNOTFOUND)},
                     r.put(), &arg_err),
              DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(arg_err, 0u);
    EXCEPINFO ex{};
    EXPECT_EQ(invoke_raw(doc.get(), 11,
                         {Variant::from_error(DISP_E_PARAMNOTFOUND).get(), t.ref(VT_DISPATCH), t.ref(VT_VARIANT)},
                         r.put(), &arg_err, &ex),
              DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(arg_err, 2u);
}

TEST(TableDispatch, ByRefReplacesObjectsAndStringsAndReturnsTheResult)
{
    auto doc = Doc::make();
    auto previous = Doc::make();
    IDispatch* previous_disp = static_cast<IDoc*>(previous.get());
    previous_disp->AddRef();  // the caller's variable holds its own reference
    const ULONG held = previous_disp->AddRef() - 1;
    previous_disp->Release();

    RefTarget t;
    t.disp = previous_disp;
    Variant key(LONG(21));
    Variant r;
    ASSERT_EQ(invoke_raw(doc.get(), 11, {key.get(), t.ref(VT_DISPATCH), t.ref(VT_VARIANT)}, r.put()), S_OK);
    EXPECT_EQ(r.vt(), VT_I4);
    EXPECT_EQ(r.get().lVal, 42);  // the [out, retval] value
    // The old object gave up the variable's reference; the new one came with its own.
    EXPECT_EQ(previous_disp->AddRef() - 1, held - 1);
    previous_disp->Release();
    EXPECT_TRUE(platform::same_object(t.disp, doc->controlling_unknown()));
    // The VARIANT's old string went with VariantClear (a sanitizer build reports it otherwise).
    EXPECT_EQ(read_ref(t.ref(VT_VARIANT)).as_string(), u"extra");

    // Both values may land in one VARIANT: the later parameter wins and the earlier value is
    // released. Nobody need want the result.
    const VARIANT by_variant = t.ref(VT_VARIANT);
    ASSERT_EQ(invoke_raw(doc.get(), 11, {key.get(), by_variant, by_variant}), S_OK);
    EXPECT_EQ(read_ref(by_variant).as_string(), u"extra");
    // A value variable cannot take the object.
    EXPECT_EQ(invoke_raw(doc.get(), 11, {key.get(), t.ref(VT_I4), t.ref(VT_VARIANT)}, r.put()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(invoke_raw(doc.get(), 11, {key.get(), t.ref(VT_DISPATCH), t.ref(VT_VARIANT), t.ref(VT_I4)}, r.put()),
              DISP_E_BADPARAMCOUNT);  // the result takes no argument
}

TEST(TableDispatch, PutRefFallsBackToPut)
{
    auto doc = Doc::make();
    auto font = Doc::make();  // any IDispatch will do
    Variant f(static_cast<IDispatch*>(static_cast<IDoc*>(font.get())));
    ASSERT_EQ(invoke(doc.get(), 5, DISPATCH_PROPERTYPUTREF, {f}), S_OK);
    EXPECT_EQ(doc->last_font_call, "putref");
    ASSERT_EQ(invoke(doc.get(), 5, DISPATCH_PROPERTYPUT, {f}), S_OK);
    EXPECT_EQ(doc->last_font_call, "put");
    // Caption has no putref: the put answers.
    ASSERT_EQ(invoke(doc.get(), DISPID_VALUE, DISPATCH_PROPERTYPUTREF, {Variant(u"ref")}), S_OK);
    EXPECT_EQ(Variant(doc.get()).as_string(), u"ref");  // through the value property

    // The helper tries PUTREF first for objects.
    doc->last_font_call.clear();
    ASSERT_EQ(platform::dispatch_put_property(doc.get(), 5, f.get()), S_OK);
    EXPECT_EQ(doc->last_font_call, "putref");
    Variant got;
    ASSERT_EQ(platform::dispatch_get_property(doc.get(), 5, got.put()), S_OK);
    EXPECT_EQ(got.vt(), VT_DISPATCH);
    EXPECT_TRUE(platform::same_object(got.get().punkVal, font->controlling_unknown()));
}

TEST(TableDispatch, ListsColourAndFontProperties)
{
    auto doc = Doc::make();
    const auto colours = platform::list_dispatch_properties(doc.get(), platform::disp_color);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].dispid, DISPID_BACKCOLOR);
    EXPECT_EQ(colours[0].name, u"BackColor");
    EXPECT_EQ(colours[1].name, u"ForeColor");
    const auto fonts = platform::list_dispatch_properties(doc.get(), platform::disp_font);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].name, u"TextFont");
    EXPECT_EQ(fonts[0].vt, VT_DISPATCH);

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(doc->GetTypeInfo(0, 0, info.put()), S_OK);
    Bstr name;
    UINT n = 0;
    BSTR names[1] = {nullptr};
    ASSERT_EQ(info->GetNames(7, names, 1, &n), S_OK);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(platform::bstr_view(names[0]), u"Add");
    SysFreeString(names[0]);
    EXPECT_EQ(info->GetNames(1234, names, 1, &n), TYPE_E_ELEMENTNOTFOUND);
}

TEST(TableDispatch, ValuePropertyConvertsObjects)
{
    auto doc = Doc::make();
    doc->put_Caption(Bstr(u"17"));
    Variant v(static_cast<IDispatch*>(static_cast<IDoc*>(doc.get())));
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, v.ptr(), 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, 17);
    EXPECT_EQ(VariantChangeType(&out, v.ptr(), VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(VariantChangeType(&out, v.ptr(), 0, VT_UNKNOWN), S_OK);
    EXPECT_TRUE(platform::same_object(out.punkVal, doc->controlling_unknown()));
    VariantClear(&out);
}

TEST(ErrorInfoObjects, BelongToTheCallingThread)
{
    auto doc = Doc::make();
    EXPECT_EQ(doc->InterfaceSupportsErrorInfo(IID_IDoc), S_OK);
    EXPECT_EQ(doc->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

    platform::report_error(IID_IDoc, u"src", u"desc", E_FAIL);
    bool other_thread_saw = true;
    std::thread([&] {
        ComPtr<IErrorInfo> e;
        other_thread_saw = GetErrorInfo(0, e.put()) == S_OK;
    }).join();
    EXPECT_FALSE(other_thread_saw);
    ComPtr<IErrorInfo> e;
    ASSERT_EQ(GetErrorInfo(0, e.put()), S_OK);
    Bstr d;
    ASSERT_EQ(e->GetDescription(d.put()), S_OK);
    EXPECT_EQ(d.view(), u"desc");
    GUID g{};
    e->GetGUID(&g);
    EXPECT_EQ(g, IID_IDoc);
    ComPtr<IErrorInfo> again;
    EXPECT_EQ(GetErrorInfo(0, again.put()), S_FALSE);  // handed over once
    EXPECT_FALSE(again);
}

TEST(ClassInfo, AnswersTheDefaultSourceInterface)
{
    auto doc = Doc::make();
    auto pci = doc.query<IProvideClassInfo2>();
    ASSERT_TRUE(pci);
    GUID g{};
    ASSERT_EQ(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &g), S_OK);
    EXPECT_EQ(g, IID_IDocEvents);
    EXPECT_EQ(pci->GetGUID(7, &g), E_INVALIDARG);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(pci->GetClassInfo(info.put()), S_OK);
    ASSERT_EQ(info->GetGuid(&g), S_OK);
    EXPECT_EQ(g, CLSID_Doc);
    EXPECT_TRUE(doc.query<IProvideClassInfo>());
}

}  // namespace
