#pragma once
// A small real project drawn into a print form: a form whose schedule area and resolution the
// test sets, a time scale of a few weeks, a calendar band of two rows, an item field of given
// columns, three item rows and two layers with an activity each.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>

#include "real_form.h"
#include "sheet_fixture.h"

namespace schedra_test {

class SheetDrawTest : public SheetTest {
protected:
    static constexpr DATE kDrawStart = 45292.0;  // Monday 1 January 2024

    void SetUp() override
    {
        SheetTest::SetUp();
        form = print_form_with_area(area);
        impl()->set_form(form.get(), nullptr);
        auto scale = doc.query<IQTimeScale>();
        ASSERT_TRUE(scale);
        ASSERT_EQ(S_OK, scale->CreateFromDays(kDrawStart, 14, nullptr, nullptr, 0, 1));
        ComPtr<IQCalSet> cal;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IQCalSet, cal.put_void()));
        cal->RemoveAll();
        cal->Add(2, bstr("%d").get(), 0);
        cal->Add(7, bstr("%d").get(), 0);
        impl()->set_cal_set(cal.get());
        item_font = make_font(10);
        cal_font = make_font(9);
        impl()->set_sheet_fonts(item_font.get(), cal_font.get());
        set_fields({6, 4});
        add_rows_with_items(3);
        ASSERT_EQ(1, impl()->InitNewSheet());
        ASSERT_TRUE(impl()->AddNewLayer(0, 2, 4, 3));
        impl()->set_page_state(2, 0, -1, -1);
        ASSERT_EQ(S_OK, impl()->EnsureDrawHelper());
    }
    void TearDown() override
    {
        if (dc) DeleteDC(dc);
        form = nullptr;  // before the form's library is let go
        SheetTest::TearDown();
    }

    // The item field's columns, of the given widths in character units.
    void set_fields(std::initializer_list<SHORT> widths)
    {
        ComPtr<IRostelFieldSet> set;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelFieldSet,
                                         set.put_void()));
        set->RemoveAll();
        for (SHORT w : widths) {
            ComPtr<IRostelField> field;
            ASSERT_EQ(S_OK, CoCreateInstance(CLSID_RostelField, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelField,
                                             field.put_void()));
            field->put_Width(w);
            ASSERT_EQ(S_OK, set->Add(field.detach()));
        }
        fields = set;
        impl()->set_field_set(set.get());
    }
    ComPtr<IRostelField> field(SHORT index)
    {
        IUnknown* item = nullptr;  // lent by the set
        fields->get_Item(index, &item);
        return item ? ComPtr<IUnknown>(item).query<IRostelField>() : ComPtr<IRostelField>();
    }
    ComPtr<IProjLayer> layer(SHORT index)
    {
        ComPtr<IUnknown> list;
        doc->get_Layers(list.put());
        ComPtr<IDispatch> item;
        list.query<IProjLayers>()->Item(index, item.put());
        return item ? item.query<IProjLayer>() : ComPtr<IProjLayer>();
    }
    // An activity of the layer from column `from` to `to` on the row, named.
    ComPtr<IUnknown> add_activity(IProjLayer* l, LONG from, LONG to, SHORT row, const char* name)
    {
        ComPtr<IUnknown> a, b, act;
        l->AddNode(0, 0, 1, a.put());
        l->AddNode(0, 0, 1, b.put());
        for (auto [node, column] : {std::pair{a.get(), from}, std::pair{b.get(), to}}) {
            auto n = ComPtr<IUnknown>(node).query<IProjNode>();
            n->put_HorzID(column);
            n->put_HeadingPosition(row);
            n->put_VertID(1);
        }
        EXPECT_EQ(S_OK, l->AddAct(a.get(), b.get(), act.put()));
        if (act) act.query<IProjAct>()->put_Name(bstr(name).get());
        return act;
    }
    // Lays the sheet out and draws it as the form's system object asks: the whole sheet, or
    // its body, into the form area on a recording context. Answers the calls recorded.
    std::string draw(bool whole = true)
    {
        impl()->RecalcSheetLayout();
        impl()->draw_state().dpi = impl()->FormDpi();
        if (!dc) dc = platform::CreateRecordingDC(area.right + 20, area.bottom + 20);
        platform::ClearRecordedCalls(dc);
        if (whole)
            impl()->DrawWholeSheet(dc, area, 1);
        else
            impl()->DrawSheetBody(dc, area, 1);
        return platform::GetRecordedCalls(dc);
    }
    const schedra::FormDrawState& state() { return impl()->draw_state(); }

    RECT area{20, 10, 620, 410};
    ComPtr<ITablonDocument> form;
    ComPtr<IRostelFieldSet> fields;
    ComPtr<IFontDisp> item_font, cal_font;
    HDC dc = nullptr;
};

}  // namespace schedra_test
