// A new project's print form: the system's custom form copied, or the meta form's default form
// resized to the system's paper unless that is the default one, by view mode and with no system
// object; and a new project whose dialog is cancelled leaving the document as it was.
#include <presetta/ids.h>
#include <presetta/iveltadrawattr.h>
#include <revertix/revertix.h>
#include <rostelstore/irosteldocument.h>

#include <chronoruler/iqtimescale.h>
#include <templex/iveltametaform.h>

#include "by_name.h"
#include "planwork_fixture.h"
#include "real_form.h"
#include "setup_system_fake.h"

namespace schedra_test {
namespace {

class PlanworkNewProject : public PlanworkFixture {
protected:
    void TearDown() override
    {
        for (auto& d : bare_)
            d->Init(1);
        bare_.clear();
        PlanworkFixture::TearDown();
    }
    // A document made by class identifier in the view mode, not yet set up.
    ComPtr<IPlanwork> bare_document(SHORT view_mode)
    {
        ComPtr<IPlanwork> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        doc->put_ViewMode(view_mode);
        bare_.push_back(doc);
        return doc;
    }
    // A system object whose print-form defaults name the paper size.
    static ComPtr<SetupFormSystem> system_with_paper(LONG width, LONG height)
    {
        auto system = SetupFormSystem::over_real_system();
        EXPECT_TRUE(system);
        if (!system) return system;
        auto paper = part(system->inner.get(), make_guid("00D64C15-A914-11D3-A82D-00104B115836"));
        EXPECT_TRUE(paper);
        EXPECT_EQ(schedra::PutByName(paper.get(), u"PaperWidth", schedra::LongArg(width)), S_OK);
        EXPECT_EQ(schedra::PutByName(paper.get(), u"PaperHeight", schedra::LongArg(height)), S_OK);
        return system;
    }
    // Whether the form was bound to the document as its host.
    static bool bound_to(IUnknown* host, IPlanwork* doc) { return host && same(host, doc); }
    static ComPtr<IUnknown> form_of(IPlanwork* doc)
    {
        ComPtr<IUnknown> form;
        doc->get_Form(form.put());
        return form;
    }
    static SIZE paper_of(IUnknown* form)
    {
        SIZE paper{-1, -1};
        if (auto face = form_face(form)) {
            face->get_PaperWidth(&paper.cx);
            face->get_PaperHeight(&paper.cy);
        }
        return paper;
    }
    static ComPtr<IUnknown> meta_of(IUnknown* form)
    {
        ComPtr<IUnknown> meta;
        if (auto face = form_face(form)) face->get_MetaClass(meta.put());
        return meta;
    }
    static LONGLONG font_size(IFontDisp* font)
    {
        CY size{};
        if (auto face = font ? ComPtr<IFontDisp>(font).query<IFont>() : ComPtr<IFont>()) face->get_Size(&size);
        return size.int64;
    }
    static ComPtr<IFontDisp> font_of_points(LONGLONG points)
    {
        FONTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ ゴシック");
        desc.cySize.int64 = points * 10000;
        desc.sWeight = 400;
        ComPtr<IFontDisp> font;
        EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
        return font;
    }

private:
    std::vector<ComPtr<IPlanwork>> bare_;
};

// The default form of a new project, by paper size, view mode and system object: only a system
// object the document takes (view mode 0) resizes it, and never to the default A3 landscape.
TEST_F(PlanworkNewProject, TheDefaultFormTakesTheSystemsPaperUnlessItIsTheDefault)
{
    struct Case {
        const char* name;
        SHORT view_mode;
        bool give_system;
        LONG width, height;
        SIZE paper;  // the form's paper afterwards
    };
    const SIZE a3{2970, 2100};
    const Case cases[] = {
        {"default paper", 0, true, 2970, 2100, a3},
        {"portrait A3", 0, true, 2100, 2970, {2100, 2970}},
        {"B4 landscape", 0, true, 3640, 2570, {3640, 2570}},
        {"width alone differs", 0, true, 2971, 2100, {2971, 2100}},
        {"view mode 1 keeps no system", 1, true, 3640, 2570, a3},
        {"view mode 1 without a system", 1, false, 3640, 2570, a3},
    };
    const SHORT default_elements = form_element_count(default_print_form().get());
    ASSERT_GT(default_elements, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = bare_document(c.view_mode);
        auto system = system_with_paper(c.width, c.height);
        ASSERT_TRUE(system);
        ASSERT_EQ(doc->InitOption(c.give_system ? static_cast<IVeltaSystem*>(system.get()) : nullptr), S_OK);
        // The meta form's default form is the project's form, bound to the document.
        const auto made = form_of(doc.get());
        ASSERT_TRUE(made);
        EXPECT_EQ(form_element_count(made.get()), default_elements);
        EXPECT_TRUE(meta_of(made.get()));
        const SIZE paper = paper_of(made.get());
        EXPECT_EQ(paper.cx, c.paper.cx);
        EXPECT_EQ(paper.cy, c.paper.cy);
        EXPECT_TRUE(bound_to(form_host(made.get()), doc.get()));
        EXPECT_EQ(static_cast<bool>(part(doc.get(), IID_IVeltaSystem)), c.view_mode == 0);
        EXPECT_FALSE(dirty(doc.get()));
    }
}

// A custom form: a copy of the system's form master (never the master itself), bound to the
// document, with the class object and fonts of the copy, and never resized; a form master that
// cannot be had falls back to the default form.
TEST_F(PlanworkNewProject, ACustomFormIsACopyOfTheFormMaster)
{
    // The master: the meta form's default form with fonts of its own and an element added.
    auto master = default_print_form();
    ASSERT_TRUE(master);
    auto meta = meta_of(master.get()).query<IVeltaMetaForm>();
    ASSERT_TRUE(meta);
    ASSERT_EQ(meta->put_ActivityFont(font_of_points(14).get()), S_OK);
    ASSERT_EQ(meta->put_CalendarFont(font_of_points(9).get()), S_OK);
    ComPtr<IQDrawObj> extra;
    ASSERT_EQ(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, extra.put_void()), S_OK);
    ASSERT_EQ(master->Add(extra.detach()), S_OK);  // the form takes the reference over
    const SHORT master_elements = form_element_count(master.get());
    auto system = system_with_paper(3640, 2570);
    ASSERT_TRUE(system);
    system->custom_form = 1;
    system->form_master = ComPtr<IUnknown>(master.get());

    auto doc = bare_document(0);
    ASSERT_EQ(doc->InitOption(static_cast<IVeltaSystem*>(system.get())), S_OK);
    const auto copy = form_of(doc.get());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(same(copy.get(), master.get()));
    EXPECT_EQ(form_element_count(copy.get()), master_elements);
    EXPECT_TRUE(bound_to(form_host(copy.get()), doc.get()));
    EXPECT_FALSE(bound_to(form_host(master.get()), doc.get()));
    EXPECT_EQ(paper_of(copy.get()).cx, 2970);  // never resized to the system's paper
    EXPECT_EQ(paper_of(master.get()).cx, 2970);
    ComPtr<IFontDisp> font;
    doc->get_ActivityFont(font.put());
    EXPECT_EQ(font_size(font.get()), 140000);
    font = nullptr;
    doc->get_CalFont(font.put());
    EXPECT_EQ(font_size(font.get()), 90000);

    // Without a form master to copy, the default form, resized.
    system->form_master = nullptr;
    auto fallback = bare_document(0);
    ASSERT_EQ(fallback->InitOption(static_cast<IVeltaSystem*>(system.get())), S_OK);
    const auto made = form_of(fallback.get());
    ASSERT_TRUE(made);
    EXPECT_EQ(form_element_count(made.get()), form_element_count(default_print_form().get()));
    EXPECT_EQ(paper_of(made.get()).cx, 3640);
    EXPECT_EQ(paper_of(made.get()).cy, 2570);
    EXPECT_EQ(form_element_count(master.get()), master_elements);
}

// In view mode 0 without any system object only the sheet is set up: no print form is made.
TEST_F(PlanworkNewProject, NoSystemObjectInViewModeZeroMakesNoForm)
{
    auto doc = bare_document(0);
    doc->InitOption(nullptr);
    EXPECT_FALSE(form_of(doc.get()));
}

// A cancelled new-project dialog (or one that fails) leaves the parts and the undo history as
// they were; an accepted one sets the project up anew from the system object.
TEST_F(PlanworkNewProject, ACancelledNewProjectLeavesTheDocumentAsItWas)
{
    // A project set up from the system's defaults, with a second layer.
    auto system = system_with_paper(2970, 2100);
    ASSERT_TRUE(system);
    auto doc = bare_document(0);
    ASSERT_EQ(doc->InitOption(static_cast<IVeltaSystem*>(system.get())), S_OK);
    add_layer(doc.get());
    clean(doc.get());
    steps.clear();
    const IID* parts[] = {&IID_IProjLayers, &IID_IQTimeScale,   &IID_IVeltaDrawAttr,
                          &IID_IRostelDocument, &IID_ISubItems, &IID_IQCmdProc};
    std::vector<ComPtr<IUnknown>> before;
    for (const IID* iid : parts)
        before.push_back(part(doc.get(), *iid));
    const auto layer_before = current(doc.get());
    const auto form_before = form_of(doc.get());
    ASSERT_TRUE(form_before);

    for (HRESULT answer : {S_FALSE, E_FAIL}) {
        system->dialog_answer = answer;
        EXPECT_EQ(doc->CreateNewProject(nullptr, nullptr), S_FALSE);
        for (std::size_t i = 0; i < std::size(parts); ++i)
            EXPECT_TRUE(same(part(doc.get(), *parts[i]).get(), before[i].get())) << "part " << i;
        EXPECT_TRUE(same(current(doc.get()).get(), layer_before.get()));
        EXPECT_EQ(form_of(doc.get()).get(), form_before.get());
        EXPECT_EQ(layer_count(doc.get()), 2);
        EXPECT_TRUE(steps.empty());
        EXPECT_FALSE(dirty(doc.get()));
    }
    EXPECT_EQ(system->dialogs, 2);

    system->dialog_answer = S_OK;
    EXPECT_EQ(doc->CreateNewProject(nullptr, nullptr), S_OK);
    EXPECT_EQ(system->dialogs, 3);
    EXPECT_FALSE(same(part(doc.get(), IID_IProjLayers).get(), before[0].get()));
    EXPECT_FALSE(same(current(doc.get()).get(), layer_before.get()));
    EXPECT_FALSE(same(form_of(doc.get()).get(), form_before.get()));
    EXPECT_EQ(layer_count(doc.get()), 1);
    const std::vector<std::string> ending = {"full", "full", "undo", "clear", "full"};
    ASSERT_GE(steps.size(), ending.size());
    EXPECT_EQ(std::vector<std::string>(steps.end() - 5, steps.end()), ending);
}

}  // namespace
}  // namespace schedra_test
