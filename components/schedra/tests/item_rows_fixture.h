#pragma once
// A real project document with named item rows ("item 0" ...), two layers whose nodes, routed
// activities and comments stand on every row, and print ranges over rows: each object carries
// the name of the item it stands on, so that a test sees at once whether the items, the sheet's
// rows and the row references still agree after a row operation.
#include <chronoruler/iqtimescale.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>

#include <string>

#include "by_name.h"
#include "layer_network.h"
#include "planwork_fixture.h"
#include "proj_node.h"
#include "sheet_rows.h"

namespace schedra_test {

class ItemRowsFixture : public PlanworkFixture {
protected:
    static constexpr int kRows = 8;

    void SetUp() override
    {
        PlanworkFixture::SetUp();
        doc = new_document();
        use_days(45383.0, 100);
        make_rows(kRows);
        while (layer_count(doc.get()) < 2)
            add_layer(doc.get());
        for (SHORT l = 0; l < 2; ++l)
            fill_layer(layer_at(doc.get(), l).get(), l);
        steps.clear();
    }
    void TearDown() override
    {
        doc = nullptr;
        PlanworkFixture::TearDown();
    }

    schedra::CPlanwork* plan() { return impl(doc.get()); }
    schedra::SheetState& sheet() { return plan()->sheet(); }
    ComPtr<IQSheetDC> sheet_face() { return doc.query<IQSheetDC>(); }
    ComPtr<IRostel> root()
    {
        ComPtr<IUnknown> r;
        auto items = doc.query<IRostelDocument>();
        if (!items) return {};
        items->get_Root(r.put());
        if (!r) items->Init(0), items->get_Root(r.put());
        return r.query<IRostel>();
    }

    // A time scale of `days` days from `first` (holidays shown), so that nodes take columns.
    void use_days(DATE first, LONG days)
    {
        ComPtr<IUnknown> unk;
        doc->get_TimeScale(unk.put());
        auto scale = unk ? unk.query<IQTimeScale>() : ComPtr<IQTimeScale>();
        ASSERT_TRUE(scale);
        scale->put_StartDate(first);
        scale->put_Units(days);
        ASSERT_EQ(scale->CreateFromDays(first, days, nullptr, nullptr, 0, 1), S_OK);
        plan()->RecalcSheetLayout();
    }
    // `count` items named "item 0" ..., one sheet row each (height 1), the only children of the
    // item document's root.
    void make_rows(int count)
    {
        auto r = root();
        ASSERT_TRUE(r);
        r->RemoveAll();
        sheet().items = std::make_unique<schedra::SheetRowList>();
        for (int i = 0; i < count; ++i) {
            ComPtr<IRostel> item;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()), S_OK);
            item->put_Name(bstr("item " + std::to_string(i)).get());
            r->Add(item.get());
            auto row = schedra::CreateItemRow();
            item->QueryInterface(IID_IUnknown, row->item.put_void());
            sheet().items->push_back(std::move(row));
        }
        plan()->RecalcSheetLayout();
    }
    // On every row: two nodes (sub-lines 1 and 2), a routed activity between them on sub-line 1
    // and a comment, each named after the row's item; the layer's own offset in columns keeps
    // the layers apart.
    void fill_layer(IProjLayer* layer, SHORT which)
    {
        for (SHORT r = 0; r < kRows; ++r) {
            const auto name = bstr("item " + std::to_string(r));
            IProjNode* ends[2] = {};
            for (LONG k = 0; k < 2; ++k)
                ends[k] = add_node(layer, 4 * r + k + which, r, k + 1, name.get());
            ComPtr<IUnknown> act_unk, cmt_unk;
            ASSERT_EQ(layer->AddAct(ends[0], ends[1], act_unk.put()), S_OK);
            auto act = act_unk.query<IProjAct>();
            act->put_Shape(3);
            act->put_HeadingPosition(r);
            act->put_HeadingPositionY(1);
            act->put_Name(name.get());
            ASSERT_EQ(layer->AddComment(4 * r, 4 * r + 2, r, cmt_unk.put()), S_OK);
            cmt_unk.query<IProjComment>()->put_Text(name.get());
        }
    }
    // A node of the layer at the place, named; borrowed from the layer.
    static IProjNode* add_node(IProjLayer* layer, LONG column, SHORT row, LONG sub, BSTR name = nullptr)
    {
        auto node = schedra::CProjNode::make();
        node->put_Layer(layer);
        node->put_HorzID(column);
        node->put_HeadingPosition(row);
        node->put_VertID(sub);
        node->OnUpdateTimeFromPosition();  // its date from its column
        if (name) node->put_Name(name);
        IUnknown* n = node->controlling_unknown();
        n->AddRef();
        ComPtr<IUnknown> nodes;
        layer->get_Nodes(nodes.put());
        nodes.query<IProjNodes>()->Add(schedra::PointerArg(n));
        return node.get();
    }
    ComPtr<IPrintRange> add_range(SHORT from, SHORT to)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(doc->AddPrintRange(0, 10, from, to, made.put()), S_OK);
        auto range = made.query<IPrintRange>();
        range->put_Name(bstr(item_name(from) + "|" + item_name(to)).get());
        return range;
    }

    static std::string text(BSTR b) { return b ? common::BstrToUtf8(b) : std::string(); }
    std::string item_name(SHORT row)
    {
        ComPtr<IUnknown> item;
        if (FAILED(sheet_face()->get_ItemObject(row, item.put())) || !item) return "<none>";
        platform::Bstr name;
        item.query<IRostel>()->get_Name(name.put());
        return text(name.get());
    }
    // The item names of the rows, in the sheet's order.
    std::vector<std::string> row_names()
    {
        std::vector<std::string> names;
        for (SHORT i = 0; i < sheet().row_count(); ++i)
            names.push_back(item_name(i));
        return names;
    }
    // Every way in which the three copies of the rows disagree, one line each (empty: they agree).
    std::vector<std::string> disagreements()
    {
        std::vector<std::string> out;
        SHORT children = 0;
        root()->get_ChildCount(&children);
        if (children != sheet().row_count())
            out.push_back("items " + std::to_string(children) + " rows " + std::to_string(sheet().row_count()));
        for (SHORT i = 0; i < sheet().row_count(); ++i)
            if (plan()->FindItemIndex(sheet().row(i)->item.get()) != i) out.push_back("row " + std::to_string(i));
        const auto check = [&](const char* what, SHORT row, BSTR name) {
            if (item_name(row) != text(name)) out.push_back(std::string(what) + " " + text(name) + " on " + item_name(row));
        };
        for (SHORT l = 0; l < layer_count(doc.get()); ++l) {
            auto layer = layer_at(doc.get(), l);
            ComPtr<IUnknown> nodes, acts, comments;
            layer->get_Nodes(nodes.put());
            layer->get_Activities(acts.put());
            layer->get_Comments(comments.put());
            schedra::ForEachItem<IProjNode>(nodes.query<IProjNodes>().get(), [&](IProjNode* n) {
                SHORT row = 0;
                platform::Bstr name;
                n->get_HeadingPosition(&row), n->get_Name(name.put());
                check("node", row, name.get());
            });
            schedra::ForEachItem<IProjAct>(acts.query<IProjActs>().get(), [&](IProjAct* a) {
                SHORT row = 0;
                platform::Bstr name;
                a->get_HeadingPosition(&row), a->get_Name(name.put());
                check("act", row, name.get());
            });
            schedra::ForEachItem<IProjComment>(comments.query<IProjComments>().get(), [&](IProjComment* c) {
                SHORT row = 0;
                platform::Bstr name;
                c->get_HeadingPosition(&row), c->get_Text(name.put());
                check("comment", row, name.get());
            });
        }
        ComPtr<IUnknown> ranges;
        doc->get_PrintRanges(ranges.put());
        schedra::ForEachItem<IPrintRange>(ranges.query<IPrintRanges>().get(), [&](IPrintRange* r) {
            SHORT from = 0, to = 0;
            platform::Bstr name;
            r->get_HeadingPosition(0, &from), r->get_HeadingPosition(1, &to), r->get_Name(name.put());
            if (item_name(from) + "|" + item_name(to) != text(name.get())) out.push_back("range " + text(name.get()));
        });
        return out;
    }
    // The project as far as the row operations touch it: the layers' JSON, the rows (item name,
    // height, texts), the print header and footer and the print ranges' rows.
    std::string state()
    {
        std::string s;
        for (SHORT l = 0; l < layer_count(doc.get()); ++l) {
            platform::Bstr json;
            layer_at(doc.get(), l).query<IQJson>()->GetJson(json.put());
            s += text(json.get()) + "\n";
        }
        for (SHORT i = 0; i < sheet().row_count(); ++i) {
            const auto* row = sheet().row(i);
            s += item_name(i) + "/" + std::to_string(row->height);
            for (const auto& t : row->texts)
                s += "/" + common::ToUtf8(t);
            s += "\n";
        }
        SHORT header = 0, footer = 0;
        doc->get_PrintHeaderPosition(&header), doc->get_PrintFooterPosition(&footer);
        s += std::to_string(header) + " " + std::to_string(footer) + "\n";
        ComPtr<IUnknown> ranges;
        doc->get_PrintRanges(ranges.put());
        schedra::ForEachItem<IPrintRange>(ranges.query<IPrintRanges>().get(), [&](IPrintRange* r) {
            SHORT from = 0, to = 0;
            r->get_HeadingPosition(0, &from), r->get_HeadingPosition(1, &to);
            s += std::to_string(from) + "-" + std::to_string(to) + "\n";
        });
        return s;
    }
    static ComPtr<IFontDisp> make_font()
    {
        FONTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.lpstrName = const_cast<LPOLESTR>(u"MS Gothic");
        desc.cySize.int64 = 12 * 10000;
        desc.sWeight = 700;
        ComPtr<IFontDisp> font;
        OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
        return font;
    }
    ComPtr<IUnknown> item_at(SHORT row)
    {
        ComPtr<IUnknown> item;
        sheet_face()->get_ItemObject(row, item.put());
        return item;
    }
    // The undo steps recorded since the last clear, as one string ("+ + - commit ...").
    std::string recorded()
    {
        std::string s;
        for (const auto& step : steps)
            s += (s.empty() ? "" : " ") + step;
        steps.clear();
        return s;
    }

    ComPtr<IPlanwork> doc;
};

}  // namespace schedra_test
