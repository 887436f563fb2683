#pragma once
// A project document laid out field by field as its stream carries it: each part's block taken
// from that part's own Save, so that a test can write the bytes of one version (or of a
// snapshot) from the layout and cut or spoil the stream at any field.
#include <common/first_start.h>
#include <common/record_forms.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>

#include <map>
#include <presetta/iveltadrawattr.h>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojoutlines.h>
#include <spanset/iprojtemplate.h>

#include "common_node.h"
#include "planwork_fixture.h"
#include "project_stream_blocks.h"
#include "sheet_block.h"
#include "stream_bytes.h"
#include "real_form.h"

namespace schedra_test {

using common::testing::le16;
using common::testing::le32;

// The stream of a document as named fields, so that a test can write the bytes of one version
// from the layout and cut or spoil the stream at any field.
struct StreamField {
    std::string name;
    Bytes bytes;
};
using StreamFields = std::vector<StreamField>;

inline Bytes joined(const StreamFields& fields)
{
    Bytes all;
    for (const auto& f : fields)
        append(all, f.bytes);
    return all;
}
// The stream against its fields, naming the first field that differs.
inline void expect_stream(const Bytes& actual, const StreamFields& fields)
{
    std::size_t at = 0;
    for (const auto& f : fields) {
        const Bytes got(actual.begin() + static_cast<long>(std::min(at, actual.size())),
                        actual.begin() + static_cast<long>(std::min(at + f.bytes.size(), actual.size())));
        if (got != f.bytes) {
            std::size_t i = 0;
            while (i < got.size() && i < f.bytes.size() && got[i] == f.bytes[i])
                ++i;
            ADD_FAILURE() << "field " << f.name << " at " << at << " differs from its byte " << i << " (" << got.size()
                          << " bytes, " << f.bytes.size() << " expected)";
            return;
        }
        at += f.bytes.size();
    }
    EXPECT_EQ(actual.size(), at) << "bytes after the last field";
}
// The index of the named field, or the field count.
inline std::size_t offset_index(const StreamFields& fields, const std::string& name)
{
    std::size_t i = 0;
    while (i < fields.size() && fields[i].name != name)
        ++i;
    return i;
}
inline std::size_t offset_of(const StreamFields& fields, const std::string& name)
{
    std::size_t at = 0;
    for (const auto& f : fields) {
        if (f.name == name) return at;
        at += f.bytes.size();
    }
    ADD_FAILURE() << "no field " << name;
    return at;
}
inline Bytes u16_bytes(int v)
{
    Bytes b;
    le16(b, v);
    return b;
}
inline Bytes u32_bytes(std::uint32_t v)
{
    Bytes b;
    le32(b, v);
    return b;
}
inline Bytes text_bytes(std::u16string_view text)
{
    Bytes b;
    le32(b, static_cast<std::uint32_t>((text.size() + 1) * 2));
    for (char16_t c : text)
        le16(b, c);
    le16(b, 0);
    return b;
}
inline Bytes font_bytes(IFontDisp* font)
{
    Bytes b;
    le16(b, VT_DISPATCH);
    auto out = MemStream::make();
    EXPECT_EQ(OleSaveToStream(ComPtr<IUnknown>(font).query<IPersistStream>().get(), out.get()), S_OK);
    append(b, out->data());
    return b;
}

inline ComPtr<IFontDisp> test_font(const char16_t* face, LONGLONG size)
{
    FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(face), CY{}, 400, 128, FALSE, FALSE, FALSE};
    desc.cySize.int64 = size;
    ComPtr<IFontDisp> f;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, f.put_void()), S_OK);
    return f;
}

class ProjectStreamTest : public PlanworkFixture {
protected:
    // The print form a sample project is given: the meta form's default form, as a new project
    // of a user who has defaults (as each program prepares them at start) gets it.
    virtual ComPtr<IUnknown> sample_form()
    {
        EXPECT_EQ(common::PrepareUserDefaults(), S_OK);
        return ComPtr<IUnknown>(default_print_form().get());
    }

    // A project of two items and rows, two layers (the second current), a print form, settings
    // off their defaults and three fonts.
    ComPtr<IPlanwork> sample_document()
    {
        auto doc = new_document();
        EXPECT_EQ(doc->put_Form(sample_form().get()), S_OK);
        auto items = part(doc.get(), IID_IRostelDocument).query<IRostelDocument>();
        EXPECT_TRUE(items);
        if (items) {
            items->Init(0);
            ComPtr<IUnknown> root_unk;
            items->get_Root(root_unk.put());
            auto root = root_unk.query<IRostel>();
            for (const char* name : {"基礎", "躯体"}) {
                ComPtr<IRostel> item;
                CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void());
                item->put_Name(bstr(name).get());
                root->Add(item.get());
            }
        }
        EXPECT_EQ(impl(doc.get())->InitNewSheet(), 1);
        auto second = add_layer(doc.get());
        doc->put_CurrentLayer(second.get());
        doc->put_Name(bstr("新築工事").get());
        doc->put_IsAutoRelocate(0);
        doc->put_IsShowHoliday(0);
        doc->put_IsOptimizeCritical(1);
        doc->put_PageSetMode(4);
        doc.query<IQSheetDC>()->put_UnitPerPage(30);
        doc->put_NodeRadius(6);
        doc->put_IsPrevMonth(1);
        doc->put_IsNextWeek(0);
        doc->put_PrintHeaderPosition(0);
        doc->put_PrintFooterPosition(1);
        doc->put_ScreenFontSize(14);
        doc->put_ActivityFont(test_font(u"ＭＳ ゴシック", 90000).get());
        doc->put_ItemFont(test_font(u"ＭＳ 明朝", 100000).get());
        doc->put_CalFont(test_font(u"Arial", 80000).get());
        doc->put_ActivityFontColor(0x000000FF);
        doc->put_ItemFontColor(0x0000FF00);
        doc->put_CalFontColor(0x00FF0000);
        // The sheet as a loaded project lays it out.
        impl(doc.get())->DeriveScreenMetrics();
        impl(doc.get())->RecalcSheetLayout();
        // The project as read from its stream: reading puts the first item column's font and
        // colour (which the puts above gave the column) into the project's own item font and
        // colour, as every project opened from a file has them.
        auto read = new_document();
        EXPECT_EQ(load(read.get(), saved(doc.get())), S_OK);
        return read;
    }
    static ComPtr<IPersistStreamInit> persist(IPlanwork* doc)
    {
        return part(doc, IID_IPersistStreamInit).query<IPersistStreamInit>();
    }
    static Bytes saved(IPlanwork* doc, BOOL clear = FALSE)
    {
        auto out = MemStream::make();
        EXPECT_EQ(persist(doc)->Save(out.get(), clear), S_OK);
        return out->data();
    }
    static HRESULT load(IPlanwork* doc, const Bytes& bytes) { return persist(doc)->Load(MemStream::make(bytes).get()); }
    static SHORT current_index(IPlanwork* doc)
    {
        SHORT at = -1;
        auto c = current(doc);
        if (c) layers(doc)->FindIndex(c.get(), &at);
        return at;
    }

    // The stream of `doc` in `version` as the layout lays it out, each part's block from that
    // part's own Save. A snapshot carries every field whatever the version, the print form's own
    // snapshot in place of its block, and the extension JSON text.
    StreamFields expected_fields(IPlanwork* doc, LONG stored_version, bool snapshot = false) const
    {
        auto* d = impl(doc);
        StreamFields f;
        f.push_back({"version", u32_bytes(static_cast<std::uint32_t>(stored_version))});
        const LONG version = snapshot ? 13 : stored_version;
        if (auto attributes = part(doc, IID_IVeltaDrawAttr); attributes && version >= 8)
            f.push_back({"draw attributes", saved_form(attributes.get())});
        f.push_back({"template", saved_form(part(doc, IID_IProjTemplate).get())});
        f.push_back({"time scale", saved_form(part(doc, IID_IQTimeScale).get())});
        f.push_back({"items", saved_form(part(doc, IID_IRostelDocument).get())});
        f.push_back({"layers", saved_form(part(doc, IID_IProjLayers).get())});
        if (snapshot) {
            auto out = MemStream::make();
            auto form = part(doc, schedra::kIidTablonDocument).query<IBackupObject>();
            EXPECT_TRUE(form && form->bkoSave(out.get(), FALSE) == S_OK);
            f.push_back({"form", out->data()});
        } else {
            f.push_back({"form", saved_form(part(doc, schedra::kIidTablonDocument).get())});
        }
        f.push_back({"ranges", saved_form(part(doc, schedra::kIidPrintRanges).get())});
        f.push_back({"sub-items", saved_form(part(doc, IID_ISubItems).get())});
        {
            auto out = MemStream::make();
            EXPECT_EQ(schedra::SaveSheetBlock(d->sheet().screen, d->sheet().items.get(), true, out.get(), FALSE), S_OK);
            f.push_back({"sheet", out->data()});
        }
        SHORT mode = 0;
        doc->get_PageSetMode(&mode);
        if (version >= 7) {
            f.push_back({"page set mode", u16_bytes(mode == 3 || mode == 4 ? 2 : mode)});
            LONG per_page = 0;
            doc_sheet(doc)->get_UnitPerPage(&per_page);
            f.push_back({"unit per page", u16_bytes(per_page)});
        }
        f.push_back({"current layer", u16_bytes(current_index(doc))});
        f.push_back({"current range", u16_bytes(0xFFFF)});
        platform::Bstr name;
        doc->get_Name(name.put());
        f.push_back({"name", text_bytes(name.view())});
        LONG critical = 0, holiday = 0, relocate = 0, optimize = 0;
        doc->get_IsCritical(&critical);
        doc->get_IsShowHoliday(&holiday);
        doc->get_IsAutoRelocate(&relocate);
        doc->get_IsOptimizeCritical(&optimize);
        const bool shared = d->common_node_count() > 0;
        const bool ext_json = snapshot && d->ext_json() && !d->ext_json()->empty();
        f.push_back({"content flags", u16_bytes((critical ? 0x01 : 0) | (holiday ? 0x02 : 0) | (shared ? 0x10 : 0) |
                                               (relocate ? 0x20 : 0) | (optimize ? 0x40 : 0) | (ext_json ? 0x80 : 0))});
        if (shared) {
            Bytes block = u16_bytes(static_cast<int>(d->common_node_count()));
            for (const auto& g : groups)
                append(block, saved_form(g.get()));
            f.push_back({"shared nodes", block});
        }
        SHORT font_size = 0;
        doc->get_ScreenFontSize(&font_size);
        f.push_back({"screen font size", u16_bytes(font_size)});
        ComPtr<IFontDisp> activity, item, cal;
        doc->get_ActivityFont(activity.put());
        doc->get_ItemFont(item.put());
        doc->get_CalFont(cal.put());
        f.push_back({"activity font", font_bytes(activity.get())});
        f.push_back({"item font", font_bytes(item.get())});
        f.push_back({"calendar font", font_bytes(cal.get())});
        OLE_COLOR a = 0, i = 0, c = 0;
        doc->get_ActivityFontColor(&a);
        doc->get_ItemFontColor(&i);
        doc->get_CalFontColor(&c);
        Bytes colours = u32_bytes(a);
        append(colours, u32_bytes(i));
        append(colours, u32_bytes(c));
        f.push_back({"colours", colours});
        if (ext_json) f.push_back({"ext json", text_bytes(*d->ext_json())});
        SHORT radius = 0;
        doc->get_NodeRadius(&radius);
        f.push_back({"node radius", u16_bytes(radius)});
        LONG pm = 0, nm = 0, pw = 0, nw = 0;
        doc->get_IsPrevMonth(&pm);
        doc->get_IsNextMonth(&nm);
        doc->get_IsPrevWeek(&pw);
        doc->get_IsNextWeek(&nw);
        f.push_back({"view flags", u16_bytes((mode == 3 || mode == 4 ? 0x01 : 0) | (pm ? 0x02 : 0) | (nm ? 0x04 : 0) |
                                             (pw ? 0x08 : 0) | (nw ? 0x10 : 0) | (mode == 4 ? 0x20 : 0))});
        if (version >= 12) {
            SHORT header = 0, footer = 0;
            doc->get_PrintHeaderPosition(&header);
            doc->get_PrintFooterPosition(&footer);
            f.push_back({"header", u16_bytes(header)});
            f.push_back({"footer", u16_bytes(footer)});
            if (auto outlines = part(doc, schedra::kIidProjOutlines))
                f.push_back({"outlines", saved_form(outlines.get())});
        }
        return f;
    }
    // The page and view settings of the sample project (page set mode 4, node radius 6, header
    // and footer rows 0 and 1, previous month on, next week off) found in a document read back.
    static void expect_sample_settings(IPlanwork* doc)
    {
        SHORT mode = 0, radius = 0, header = 0, footer = 0;
        doc->get_PageSetMode(&mode);
        doc->get_NodeRadius(&radius);
        doc->get_PrintHeaderPosition(&header);
        doc->get_PrintFooterPosition(&footer);
        EXPECT_EQ(mode, 4);
        EXPECT_EQ(radius, 6);
        EXPECT_EQ(header, 0);
        EXPECT_EQ(footer, 1);
        LONG prev_month = 0, next_week = 1;
        doc->get_IsPrevMonth(&prev_month);
        doc->get_IsNextWeek(&next_week);
        EXPECT_EQ(prev_month, 1);
        EXPECT_EQ(next_week, 0);
    }
    static ComPtr<IQSheetDC> doc_sheet(IPlanwork* doc) { return part(doc, IID_IQSheetDC).query<IQSheetDC>(); }

    std::vector<ComPtr<IUnknown>> groups;  // the shared-node groups a test gave its document, in order
};

}  // namespace schedra_test
