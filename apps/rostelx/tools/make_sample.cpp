// Writes the sample item master the editor opens on a first look (data/samples/sample.itm): the
// materials and trades of a building site as a tree of items, a few of them linked to a web page,
// saved through the editor document's own save.
//
//   rostelx_make_sample <output path>
#include <platform/com.h>
#include <platform/frame/app.h>

#include <cstdio>
#include <string>
#include <vector>

#include <rostelstore/irostel.h>

#include "rostelx_doc.h"
#include "rostelx_ids.h"

namespace {

struct Item {
    Item(std::u16string n, std::u16string u = {}, std::vector<Item> c = {})
        : name(std::move(n)), url(std::move(u)), children(std::move(c))
    {
    }
    std::u16string name;
    std::u16string url;
    std::vector<Item> children;
};

// The sample's tree below the root.
std::vector<Item> sample_items()
{
    return {
        {u"仮設工事", u"", {{u"足場", u"https://www.quellar.example/items/scaffold"}, {u"仮囲い", u""}}},
        {u"基礎工事",
         u"",
         {{u"掘削", u""}, {u"鉄筋", u"https://www.quellar.example/items/rebar"}, {u"型枠", u""}, {u"コンクリート", u""}}},
        {u"躯体工事", u"", {{u"鉄骨", u"https://www.quellar.example/items/steel"}, {u"床版", u""}}},
        {u"仕上工事", u"", {{u"内装", u""}, {u"外装", u""}, {u"塗装", u""}}},
    };
}

// Adds each item as a child of the current one, with its own children below it.
void add_children(IRostelDocument& items, const std::vector<Item>& list)
{
    for (const Item& item : list) {
        if (FAILED(items.AddEx(nullptr, TRUE, TRUE, FALSE))) return;
        platform::ComPtr<IUnknown> edit;
        items.get_Edit(edit.put());
        platform::ComPtr<IRostel> node;
        if (edit) edit->QueryInterface(IID_IRostel, node.put_void());
        if (!node) return;
        node->put_Name(platform::Bstr(item.name).get());
        if (!item.url.empty()) node->put_URL(platform::Bstr(item.url).get());
        add_children(items, item.children);
        items.MoveParent();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rostelx_make_sample <output path>\n");
        return 2;
    }
    if (FAILED(CoInitialize(nullptr))) return 1;
    platform::frame::Application app(u"Rostel-X");
    int code = 1;
    {
        rostelx::CRostelXDoc doc;
        if (doc.OnNewDocument() && doc.m_pItemDocument) {
            IRostelDocument& items = *doc.m_pItemDocument;
            platform::ComPtr<IUnknown> root;
            items.get_Root(root.put());
            platform::ComPtr<IRostel> root_item;
            if (root) root->QueryInterface(IID_IRostel, root_item.put_void());
            if (root_item) root_item->put_Name(platform::Bstr(u"建築資材マスター").get());
            add_children(items, sample_items());
            const std::string path = argv[1];
            const std::u16string upath(path.begin(), path.end());
            if (doc.OnSaveDocument(upath.c_str())) code = 0;
        }
        doc.OnCloseDocument();
    }
    if (code != 0) std::fprintf(stderr, "rostelx_make_sample: the sample could not be written\n");
    CoUninitialize();
    return code;
}
