// The stand-in print form's block: the item columns' widths as a tagged record after the form's
// own (empty) data, read back into the default columns; a block written before widths were kept
// reads as the defaults and leaves the next block's bytes where they are.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/storage.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "velta_doc_form.h"

namespace {

using platform::ComPtr;

// Works on the form purely through COM: the fixture registers its class, each test creates the
// form by class id, then saves or loads it through IPersistStreamInit and judges the outcome by
// the column widths. Those widths come from the same object by another way: IDispatch gives the
// field set, and each field gives its width. Registration has to come before the first make_form,
// and a test's forms are released when its body ends, before TearDown revokes the class and closes
// COM.
constexpr CLSID kFormClsid = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");

class StandInForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        cookie_ = veltax::RegisterStandInPrintForm();
        // A zero cookie means the class was not registered; the fatal assertion here keeps the
        // test body from running.
        ASSERT_NE(cookie_, 0u);
    }
    void TearDown() override
    {
        // Revoking needs COM still initialised, so it comes before CoUninitialize.
        CoRevokeClassObject(cookie_);
        CoUninitialize();
    }

    static ComPtr<IPersistStreamInit> make_form()
    {
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed creation is
        // recorded and an empty pointer goes back to the caller.
        ComPtr<IPersistStreamInit> form;
        EXPECT_EQ(CoCreateInstance(kFormClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit,
                                   form.put_void()),
                  S_OK);
        return form;
    }
    // The form's item columns, through its "MetaClass" property as the document reads them.
    static ComPtr<IRostelFieldSet> fields_of(IPersistStreamInit* form)
    {
        ComPtr<IDispatch> disp;
        form->QueryInterface(IID_IDispatch, disp.put_void());
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR name = const_cast<LPOLESTR>(u"MetaClass");
        ComPtr<IRostelFieldSet> set;
        // The property is late bound: its name is turned into an id first, and the id is then read
        // with Invoke. An object without IDispatch or without the name yields an empty set.
        if (!disp || FAILED(disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) return set;
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        if (SUCCEEDED(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr)) &&
            result.vt == VT_UNKNOWN && result.punkVal)
            result.punkVal->QueryInterface(IID_IRostelFieldSet, set.put_void());
        // By now the set holds its own reference from QueryInterface, so releasing the one inside
        // the result does not end it.
        VariantClear(&result);
        return set;
    }
    static ComPtr<IRostelField> field(IRostelFieldSet* set, SHORT index)
    {
        IUnknown* lent = nullptr;  // the set lends its columns
        ComPtr<IRostelField> out;
        // The QueryInterface gives the caller a reference of its own; the lent pointer is not
        // released here.
        if (SUCCEEDED(set->get_Item(index, &lent)) && lent) lent->QueryInterface(IID_IRostelField, out.put_void());
        return out;
    }
    static std::vector<SHORT> widths(IRostelFieldSet* set)
    {
        std::vector<SHORT> out;
        SHORT count = 0;
        set->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            // A column that cannot be read counts as width 0, so a position in the vector stays
            // equal to the column's index.
            SHORT w = 0;
            if (auto f = field(set, i)) f->get_Width(&w);
            out.push_back(w);
        }
        return out;
    }
    static ComPtr<IStream> stream_of(const std::vector<std::uint8_t>& bytes)
    {
        ComPtr<IStream> s;
        EXPECT_EQ(platform::create_memory_stream(bytes.data(), bytes.size(), s.put()), S_OK);
        return s;
    }
    static ULONGLONG position(IStream* s)
    {
        // Seeking by zero from the current position moves nothing and only reports the offset.
        LARGE_INTEGER zero{};
        ULARGE_INTEGER at{};
        s->Seek(zero, STREAM_SEEK_CUR, &at);
        return at.QuadPart;
    }

    DWORD cookie_ = 0;
};

TEST_F(StandInForm, AWidenedColumnIsAChangeSavedAndReadBack)
{
    auto form = make_form();
    ASSERT_TRUE(form);
    auto set = fields_of(form.get());
    ASSERT_TRUE(set);
    const std::vector<SHORT> defaults = widths(set.get());
    ASSERT_FALSE(defaults.empty());
    EXPECT_EQ(form->IsDirty(), S_FALSE);
    ASSERT_EQ(field(set.get(), 0)->put_Width(static_cast<SHORT>(defaults[0] + 5)), S_OK);
    EXPECT_EQ(form->IsDirty(), S_OK) << "a widened column is no change";

    ComPtr<IStream> saved;
    ASSERT_EQ(platform::create_memory_stream(nullptr, 0, saved.put()), S_OK);
    // TRUE asks Save to clear the changed state, which the next IsDirty confirms.
    ASSERT_EQ(form->Save(saved.get(), TRUE), S_OK);
    EXPECT_EQ(form->IsDirty(), S_FALSE);
    // The tag "VXCW", the count and each width, little-endian.
    std::vector<std::uint8_t> expected{'V', 'X', 'C', 'W', static_cast<std::uint8_t>(defaults.size()), 0};
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        const SHORT w = i == 0 ? static_cast<SHORT>(defaults[0] + 5) : defaults[i];
        // Low byte first: a width of 305 is 0x0131 and gives 0x31, then 0x01.
        expected.push_back(static_cast<std::uint8_t>(w & 0xFF));
        expected.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    }
    LARGE_INTEGER zero{};
    // Save leaves the position behind what it wrote, so the stream is rewound before it is read.
    saved->Seek(zero, STREAM_SEEK_SET, nullptr);
    // Eight bytes more than expected are asked for, so that surplus output shows up as a
    // difference instead of being cut off; the buffer then shrinks to what was really read.
    std::vector<std::uint8_t> bytes(expected.size() + 8);
    ULONG got = 0;
    saved->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    bytes.resize(got);
    EXPECT_EQ(bytes, expected);

    auto again = make_form();
    saved->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(again->Load(saved.get()), S_OK);
    // The first form's live columns still hold the widened first width, so equality proves that
    // the width travelled through the stream.
    EXPECT_EQ(widths(fields_of(again.get()).get()), widths(set.get()));
    EXPECT_EQ(again->IsDirty(), S_FALSE);
}

// Blocks without the record: nothing is consumed and the columns keep their defaults. A record
// with more columns than a form has is refused.
TEST_F(StandInForm, ABlockWithoutWidthsReadsAsTheDefaults)
{
    const std::vector<SHORT> defaults = widths(fields_of(make_form().get()).get());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        HRESULT expected;
        ULONGLONG position;
    };
    // Two bytes are fewer than the four of the tag, so even a short read has to be undone for the
    // position to be 0. The last case has the right tag and the count 65, low byte first, with no
    // widths after it.
    const Case cases[] = {
        {"the end of the stream", {}, S_OK, 0},
        {"two bytes of another block", {1, 2}, S_OK, 0},
        {"another block", {1, 0, 0, 0, 9, 9, 9, 9}, S_OK, 0},
        {"too many columns", {'V', 'X', 'C', 'W', 65, 0}, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        auto form = make_form();
        auto s = stream_of(c.bytes);
        const HRESULT hr = form->Load(s.get());
        // Only success against failure is compared, so a refusal may carry another failure code
        // than the one in the table.
        EXPECT_EQ(hr == S_OK, c.expected == S_OK) << c.what;
        if (c.expected == S_OK) {
            EXPECT_EQ(position(s.get()), c.position) << c.what;
        }
        // Checked after a refused load too: it must not leave the columns half changed.
        EXPECT_EQ(widths(fields_of(form.get()).get()), defaults) << c.what;
    }
}

}  // namespace
