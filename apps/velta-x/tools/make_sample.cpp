// Writes the sample project the editor opens on a first look (data/samples/sample.veltax):
// three layers, about a hundred activities and a few comments over three months, with item rows
// named after the trades of a small building job. The project is generated as the benchmarks
// generate theirs and saved through the editor document's own native save.
//
//   veltax_make_sample <output path>
#include <platform/com/com_ptr.h>
#include <rostelstore/irostel.h>
#include <schedra/iqsheetdc.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "project_gen.h"
#include "velta_doc.h"

namespace {

using platform::ComPtr;

constexpr const char16_t* kRowNames[] = {
    u"仮設工事", u"土工事",   u"基礎工事", u"鉄骨工事", u"躯体工事", u"屋根工事",
    u"外壁工事", u"建具工事", u"内装工事", u"電気設備", u"給排水設備", u"外構工事",
};

// Names the project's item rows in order.
bool name_rows(IPlanwork* project)
{
    ComPtr<IQSheetDC> sheet;
    SHORT count = 0;
    if (FAILED(project->QueryInterface(IID_IQSheetDC, sheet.put_void())) || !sheet ||
        FAILED(sheet->get_ItemCount(&count)) || count != static_cast<SHORT>(std::size(kRowNames)))
        return false;
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IUnknown> item;
        ComPtr<IRostel> row;
        if (FAILED(sheet->get_ItemObject(i, item.put())) || !item ||
            FAILED(item->QueryInterface(IID_IRostel, row.put_void())) || !row)
            return false;
        row->put_Name(platform::Bstr(kRowNames[i]).get());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output path>\n", argv[0]);
        return 2;
    }
    schedra_bench::ProjectShape shape;
    shape.activities = 100;
    shape.layers = 3;
    shape.rows = static_cast<int>(std::size(kRowNames));
    shape.comments = 6;
    shape.days = 91;            // April to June
    shape.first_day = 46113.0;  // 2026-04-01
    shape.drag_chain = 3;
    shape.seed = 20260401;
    auto project = schedra_bench::GenerateProject(shape);
    if (!project.document()) {
        std::fprintf(stderr, "the project could not be made (are the component libraries built?)\n");
        return 1;
    }
    if (!name_rows(project.document())) {
        std::fprintf(stderr, "the project's item rows could not be named\n");
        return 1;
    }
    const std::u16string path = std::filesystem::absolute(argv[1]).u16string();
    {
        veltax::CVeltaXDoc doc;
        doc.TakePlanwork(ComPtr<IPlanwork>(project.document()));
        doc.SetModifiedFlag(FALSE);
        if (!doc.OnSaveDocument(path.c_str())) {
            std::fprintf(stderr, "the sample could not be saved\n");
            return 1;
        }
        doc.TakePlanwork(nullptr);
    }
    const auto& figures = project.figures();
    std::printf("%d layers, %d activities, %d comments, %d rows\n", shape.layers, figures.activities,
                figures.comments, figures.rows);
    return 0;
}
