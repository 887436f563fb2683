// Setting a document up as a new project from the system object's defaults: the parts it makes,
// the item document or the system's shared item master, the first layer and the undo history;
// and the calendar display mode chosen for a given form's rows.
#include <presetta/ids.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>

#include "planwork_fixture.h"

namespace schedra_test {
namespace {

class PlanworkSetup : public PlanworkFixture {
protected:
    // A document made by class identifier, not yet set up, in view mode 0.
    ComPtr<IPlanwork> bare_document()
    {
        ComPtr<IPlanwork> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        bare_.push_back(doc);
        return doc;
    }
    void TearDown() override
    {
        for (auto& d : bare_)
            d->Init(1);
        bare_.clear();
        PlanworkFixture::TearDown();
    }
    static ComPtr<IVeltaSystem> system(SHORT master_type, SHORT blank_lines)
    {
        ComPtr<IVeltaSystem> s;
        EXPECT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, s.put_void()),
                  S_OK);
        s->put_MasterType(master_type);
        s->put_BlankLines(blank_lines);
        return s;
    }
    // The root item of the document and the number of its children.
    static std::pair<std::u16string, SHORT> root_of(IPlanwork* doc)
    {
        ComPtr<IUnknown> root;
        doc->get_Root(root.put());
        auto item = root ? root.query<IRostel>() : ComPtr<IRostel>();
        if (!item) return {u"", -1};
        platform::Bstr name;
        item->get_Name(name.put());
        SHORT n = 0;
        item->get_Count(&n);
        return {name.get() ? std::u16string(name.get()) : u"", n};
    }

private:
    std::vector<ComPtr<IPlanwork>> bare_;
};

TEST_F(PlanworkSetup, ANewProjectFromTheSystemDefaults)
{
    auto doc = bare_document();
    auto sys = system(0, 3);
    ASSERT_EQ(doc->InitOption(sys.get()), S_OK);
    EXPECT_TRUE(same(part(doc.get(), IID_IVeltaSystem).get(), sys.get()));
    for (const IID* iid : {&IID_IProjLayers, &IID_IVeltaDrawAttr, &IID_IRostelDocument, &IID_ISubItems})
        EXPECT_TRUE(part(doc.get(), *iid));
    EXPECT_EQ(root_of(doc.get()), (std::pair<std::u16string, SHORT>{u"工事種類", 3}));
    // One first layer, current.
    EXPECT_EQ(layer_count(doc.get()), 1);
    EXPECT_TRUE(same(current(doc.get()).get(), layer_at(doc.get(), 0).get()));
    SHORT size = 0;
    doc->get_ScreenFontSize(&size);
    EXPECT_EQ(size, 12);
    // The history is rebuilt once from the new project and then holds one snapshot of it.
    const std::vector<std::string> ending = {"full", "full", "undo", "clear", "full"};
    ASSERT_GE(steps.size(), ending.size());
    EXPECT_EQ(std::vector<std::string>(steps.end() - 5, steps.end()), ending);
    EXPECT_FALSE(dirty(doc.get()));
}

TEST_F(PlanworkSetup, TheSystemsItemMasterIsSharedAsItIs)
{
    auto doc = bare_document();
    auto sys = system(1, 2);
    ComPtr<IUnknown> master;
    ASSERT_EQ(sys->get_ItemMaster(master.put()), S_OK);
    ASSERT_EQ(doc->InitOption(sys.get()), S_OK);
    EXPECT_TRUE(same(part(doc.get(), IID_IRostelDocument).get(), master.get()));
    SHORT type = -1;
    sys->get_MasterType(&type);
    EXPECT_EQ(type, 1);
}

TEST_F(PlanworkSetup, WithoutASystemObjectOnlyTheSheetIsSetUp)
{
    auto doc = bare_document();
    // No parts exist yet, so no first layer can be made: the sheet set-up reports failure.
    EXPECT_EQ(doc->InitOption(nullptr), E_FAIL);
    EXPECT_FALSE(part(doc.get(), IID_IProjLayers));
    EXPECT_FALSE(part(doc.get(), IID_IVeltaSystem));

    // A document in view mode 1 goes on without a system object and makes its parts.
    auto viewer = bare_document();
    viewer->put_ViewMode(1);
    EXPECT_EQ(viewer->InitOption(system(0, 1).get()), S_OK);
    EXPECT_FALSE(part(viewer.get(), IID_IVeltaSystem));
    EXPECT_EQ(layer_count(viewer.get()), 1);
    EXPECT_EQ(root_of(viewer.get()).second, 1);
}

TEST_F(PlanworkSetup, DisplayModeCandidatesOfAGivenFormsRows)
{
    struct Case {
        SHORT unit;
        std::vector<SHORT> kinds;
        std::optional<LONG> mode;
    };
    const Case cases[] = {
        {0, {0, 1}, 4},
        {0, {2, 3}, 3},
        {0, {4, 2}, 2},
        {0, {5, 6}, 1},
        {0, {7, 0}, 0},
        {0, {13}, 0},
        {1, {0}, 2},
        {1, {8}, 1},
        {1, {11}, 0},
        {1, {12, 0}, 5},
        {2, {3}, 0},
        {2, {12}, 5},
        {2, {13, 13}, 6},
        {0, {}, std::nullopt},
        {3, {7}, std::nullopt},
        {0, {14, -1}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schedra::DisplayModeForRows(c.unit, c.kinds), c.mode)
            << "unit " << c.unit << " first kind " << (c.kinds.empty() ? -1 : c.kinds[0]);
}

}  // namespace
}  // namespace schedra_test
