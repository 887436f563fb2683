// Opening files through the editor's template: the checked-in sample, the choice of path by
// extension, the second process while a project is loaded, the converting opens and their
// failures, and new documents during and after start-up.
#include <chronoruler/iqtimescale.h>
#include <platform/text/convert.h>
#include <platform/text/format.h>

#include <common/json_face.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "doc_fixture.h"
#include "signed_json.h"
#include "velta_doc_strings.h"
#include "velta_strings.h"

namespace {

namespace fs = std::filesystem;
using namespace veltax_test;
using platform::ComPtr;
namespace strings = veltax::doc_strings;

// Opens files through the document template and judges each open by what the fixture recorded:
// message boxes, captions, launched processes, posted commands and the document left behind. Where
// a test needs to steer the project, it registers a SpyProject before the open, so that the
// document takes up that object, and then reads the spy's call log. The sample tests instead load
// a real file and walk its layers, time scale and rows, with face_of moving from one COM interface
// to the next. An open depends on whether a project is already loaded, so loops over several files
// close everything before each round.
template <typename I> ComPtr<I> face_of(IUnknown* object)
{
    ComPtr<I> out;
    if (object) object->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

class DocOpen : public DocFixture {
protected:
    // The spy has to be in place before the template opens anything, since the project is created
    // during the open. The returned pointer lets a test set the spy's answers and compare its
    // identity with the document's m_pPlanwork.
    ComPtr<SpyProject> spy_by_class()
    {
        auto spy = SpyProject::make();
        create_spy_by_class(spy);
        return spy;
    }
    // Binary mode keeps the bytes exactly as given, which matters for signed JSON, where one
    // translated line ending would change the digest. The temporary stream closes at the end of
    // the statement, so the file is complete before a test opens it.
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(scratch_.path() / name, std::ios::binary) << bytes;
    }
};

TEST_F(DocOpen, TheSampleHoldsFourLayersOfActivitiesAndCommentsOverFourMonths)
{
    auto* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork) << (ui_->boxes.empty() ? "" : utf8(ui_->boxes[0].text));
    IPlanwork* project = d->m_pPlanwork.get();
    EXPECT_FALSE(d->IsModified());

    ComPtr<IUnknown> list;
    ASSERT_EQ(project->get_Layers(list.put()), S_OK);
    auto layers = face_of<IProjLayers>(list.get());
    SHORT layer_count = 0;
    ASSERT_EQ(layers->get_Count(&layer_count), S_OK);
    EXPECT_EQ(layer_count, 4);
    int activities = 0, comments = 0, with_resources = 0;
    for (SHORT i = 0; i < layer_count; ++i) {
        ComPtr<IDispatch> item;
        ASSERT_EQ(layers->Item(i, item.put()), S_OK);
        auto layer = face_of<IProjLayer>(item.get());
        ComPtr<IUnknown> acts, notes;
        layer->get_Activities(acts.put());
        layer->get_Comments(notes.put());
        SHORT n = 0;
        face_of<IProjActs>(acts.get())->get_Count(&n);
        EXPECT_GT(n, 10) << "layer " << i;
        activities += n;
        // The activities whose JSON extension lists resources, for the resource graph.
        for (SHORT a = 0; a < n; ++a) {
            ComPtr<IDispatch> act;
            face_of<IProjActs>(acts.get())->Item(a, act.put());
            platform::Bstr text;
            if (auto json = face_of<IQJson>(act.get())) json->GetJson(text.put());
            // With exceptions turned off, text that does not parse gives a discarded value instead
            // of throwing. An activity without the JSON face leaves the text empty and takes the
            // same way: is_object() is false and it is just not counted.
            const auto form = nlohmann::json::parse(platform::utf16_to_utf8(text.view()), nullptr, false);
            if (form.is_object() && form.value("is_extjson", false) && form.contains("extjson") &&
                form.at("extjson").is_object() && form.at("extjson").value("resources", nlohmann::json::array()).size() > 0)
                ++with_resources;
        }
        // The variable n now changes from the layer's activity count to its comment count, so the
        // activity sum and the loop over activities have to come first.
        face_of<IProjComments>(notes.get())->get_Count(&n);
        comments += n;
    }
    EXPECT_EQ(activities, 72);  // 58 named activities and 14 dummies
    EXPECT_EQ(with_resources, 21);  // every third named activity of each layer
    EXPECT_GE(comments, 3);

    auto scale = face_of<IQTimeScale>(project);
    DATE start = 0, end = 0;
    ASSERT_EQ(scale->get_StartDate(&start), S_OK);
    ASSERT_EQ(scale->get_EndDate(&end), S_OK);
    // An OLE DATE counts days from 1899-12-30, with the time of day as the fraction; a whole
    // number is therefore midnight.
    EXPECT_EQ(start, 46113.0);  // 2026-04-01
    // April 1 to July 31 is 30 + 31 + 30 + 30 = 121 days. The tolerance of 2 also accepts an end
    // stored as the following midnight, which would give 122.
    EXPECT_NEAR(end - start, 121, 2);  // to 2026-07-31

    auto sheet = face_of<IQSheetDC>(project);
    SHORT rows = 0;
    ASSERT_EQ(sheet->get_ItemCount(&rows), S_OK);
    ASSERT_EQ(rows, 16);
    ComPtr<IUnknown> first;
    ASSERT_EQ(sheet->get_ItemObject(0, first.put()), S_OK);
    platform::Bstr name;
    face_of<IRostel>(first.get())->get_Name(name.put());
    EXPECT_EQ(name.view(), u"仮設工事");
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(DocOpen, TheExtensionChoosesThePathWithoutRegardToCase)
{
    spy_by_class();
    const struct {
        const char* name;
        bool converted;
        const char16_t* message;  // the only message, when one is shown
    } cases[] = {
        {"a.JSON", true, nullptr},  {"a.Velta", true, nullptr}, {"a.PRX", true, nullptr},
        {"a.veltax", false, nullptr}, {"a.txt", false, nullptr},
        {"a.XML", false, strings::kConversionEnded}, {"a.prj", false, strings::kConversionEnded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        captions_.clear();
        ui_->boxes.clear();
        // A project left loaded by the previous row would send this open to a second process, and
        // the row would then test the wrong path.
        tmpl_->close_all();
        const std::u16string path = scratch_.file(c.name);
        tmpl_->OpenDocumentFile(path.c_str());
        // The caption proves only that the converting path was entered for this file, whether or
        // not the load then succeeded. The expectation works both ways: rows marked false must not
        // have shown it.
        EXPECT_EQ(captioned(platform::format_checked(strings::kCapConverting, {path})), c.converted);
        if (c.message) {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, c.message);
            EXPECT_TRUE(captions_.empty());
        }
    }
}

TEST_F(DocOpen, WithAProjectLoadedEveryOtherOpenGoesToASecondProcess)
{
    auto* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork);
    IPlanwork* before = d->m_pPlanwork.get();
    const std::u16string other = scratch_.file("other.veltax"), json = scratch_.file("other.json");
    // The project open here, chosen again, shows where it is: no second process.
    const std::u16string same = d->GetPathName();
    ASSERT_FALSE(same.empty());
    EXPECT_EQ(tmpl_->OpenDocumentFile(same.c_str()), nullptr);
    EXPECT_EQ(tmpl_->OpenDocumentFile(other.c_str()), nullptr);
    EXPECT_EQ(tmpl_->OpenDocumentFile(json.c_str()), nullptr);
    EXPECT_EQ(tmpl_->OpenDocumentFile(nullptr), nullptr);  // an empty path starts nothing
    tmpl_->OnFileNewProject();
    // Five requests leave three launches, in the order they were made: the path already open and
    // the null path add no entry, and the new-project command passes a switch in place of a file
    // name.
    EXPECT_EQ(launched_, (std::vector<std::vector<std::u16string>>{{other}, {json}, {u"/NewDialog"}}));
    EXPECT_EQ(d->m_pPlanwork.get(), before);
    EXPECT_EQ(tmpl_->document(), d);
}

TEST_F(DocOpen, AConvertedFileOpensUntitledAndJoinsTheRecentList)
{
    auto spy = spy_by_class();
    write("plan.prx", "older edition");
    const std::u16string path = scratch_.file("plan.prx");
    auto* d = static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFile(path.c_str()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m_pPlanwork.get(), static_cast<IPlanwork*>(spy.get()));
    // The title keeps the file's stem while the path stays empty, so the document is not tied to
    // the file it was converted from.
    EXPECT_EQ(d->GetTitle(), u"plan");
    EXPECT_EQ(d->GetPathName(), u"");
    EXPECT_FALSE(d->IsModified());
    ASSERT_FALSE(app_->recent_files().empty());
    EXPECT_EQ(app_->recent_files().front(), path);
    // Loaded by the project's file face, without the system object, then shown everywhere.
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"LoadFile " + utf8(path), "RequestNotify -1"}));
    EXPECT_TRUE(captioned(platform::format_checked(strings::kCapConvertedOpened, {path})));
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(DocOpen, FailedConversionsSayWhyAndAskTheFrameToClose)
{
    const std::string text = R"({"name":"x"})";
    // A signed file is the SHA-512 digest as 128 hex characters followed directly by the JSON
    // text. Here that is 128 + 12 = 140 bytes, with the opening brace at index 128.
    const std::string genuine = veltax::Sha512HexOfBytes(text) + text;
    std::string upper = genuine;
    // Only the digest is changed and the JSON text stays as signed, so the row using it shows that
    // the comparison is sensitive to case. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    for (std::size_t i = 0; i < 128; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    std::string edited = genuine;
    // Index 128 is the brace and 129 the quote, so 130 is the n of name. The text is still valid
    // JSON and only the digest can reveal the change.
    edited[130] = 'N';
    const struct {
        const char* name;
        std::string bytes;
        HRESULT load;      // the project's answer to its file load or its JSON
        const char16_t* message;
        const char16_t* caption;
    } cases[] = {
        {"bad.velta", "x", E_FAIL, strings::kCannotReadFormat, strings::kCapConvertFailed},
        {"edited.json", edited, S_OK, strings::kSignatureMismatch, strings::kCapJsonReadFailed},
        {"upper.json", upper, S_OK, strings::kSignatureMismatch, strings::kCapJsonReadFailed},
        {"short.json", genuine.substr(0, 100), S_OK, strings::kSignatureMismatch, strings::kCapJsonReadFailed},
        {"foreign.json", genuine, S_FALSE, strings::kNotVeltaJson, strings::kCapJsonConvertFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tmpl_->close_all();
        ui_->boxes.clear();
        posted_.clear();
        auto spy = spy_by_class();
        // Both answers are set because the row's extension decides which one is asked for. In the
        // signature rows they stay S_OK, so the failure there comes from the digest check and not
        // from the project.
        spy->file_load_result = c.load;
        spy->set_json_result = c.load;
        write(c.name, c.bytes);
        const std::u16string path = scratch_.file(c.name);
        EXPECT_EQ(tmpl_->OpenDocumentFile(path.c_str()), nullptr);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, c.message);
        EXPECT_EQ(ui_->boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_TRUE(captioned(platform::format_checked(c.caption, {path})));
        // The close request is posted rather than carried out during the open, so it reaches
        // posted_ only once the message queue has run.
        platform::ui::pump_messages();
        EXPECT_EQ(posted_, std::vector<UINT>{veltax::ID_FILE_CLOSE_SINGLE});
    }

    // A file that cannot be read at all gets the framework's report and keeps the document.
    tmpl_->close_all();
    ui_->boxes.clear();
    posted_.clear();
    spy_by_class();
    EXPECT_EQ(tmpl_->OpenDocumentFile(scratch_.file("missing.json").c_str()), nullptr);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    // The wording belongs to the framework, so the test only rules out the signature message: an
    // unreadable file must not be reported as an altered one.
    EXPECT_NE(ui_->boxes[0].text, strings::kSignatureMismatch);
    EXPECT_NE(tmpl_->document(), nullptr);
    platform::ui::pump_messages();
    EXPECT_TRUE(posted_.empty());
}

TEST_F(DocOpen, DuringStartUpANewDocumentHoldsNoProjectAndSaysNothing)
{
    starting_ = true;
    auto* d = static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFile(nullptr));
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->m_pPlanwork);
    EXPECT_TRUE(captions_.empty());
    EXPECT_EQ(d->GetTitle(), u"プロジェクト");
    // Nothing is loaded, so an open replaces nothing and needs no second process.
    starting_ = false;
    EXPECT_NE(open_sample(), nullptr);
    EXPECT_TRUE(launched_.empty());
}

TEST_F(DocOpen, ANewProjectRunsTheDialogAndACancelledOneLeavesNoProject)
{
    for (const HRESULT answer : {S_OK, S_FALSE}) {
        SCOPED_TRACE(answer);
        tmpl_->close_all();
        auto spy = spy_by_class();
        spy->create_result = answer;
        auto* d = static_cast<veltax::CVeltaXDoc*>(tmpl_->NewDocument());
        if (answer == S_OK) {
            ASSERT_TRUE(d);
            EXPECT_EQ(d->m_pPlanwork.get(), static_cast<IPlanwork*>(spy.get()));
            EXPECT_TRUE(captioned(strings::kCapCreated));
        } else {
            EXPECT_EQ(d, nullptr);
            // A cancelled dialog ends with the same Init call that the close command's reset makes
            // when it lets a project go.
            EXPECT_EQ(spy->calls.back(), "Init 1");
        }
    }
}

}  // namespace

namespace {

TEST_F(DocOpen, AProjectFromAnObjectAndTheEmptyDocumentAfterTheCloseCommand)
{
    auto spy = SpyProject::make();
    auto* d = static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFromObject(static_cast<IPlanwork*>(spy.get())));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m_pPlanwork.get(), static_cast<IPlanwork*>(spy.get()));
    // A project handed over as an object is given the system object first, unlike a converted
    // file, whose log holds no such call.
    EXPECT_EQ(spy->calls.front(), "SetSystemUnknown");
    EXPECT_TRUE(captioned(strings::kCapFromObject));
    // A null object is refused without disturbing the open document: the reset below still returns
    // the same pointer.
    EXPECT_EQ(tmpl_->OpenDocumentFromObject(nullptr), nullptr);

    // The close command's reset lets the project go and keeps the document, without a project.
    captions_.clear();
    EXPECT_EQ(tmpl_->ResetToEmptyDocument(), d);
    EXPECT_FALSE(d->m_pPlanwork);
    EXPECT_EQ(spy->calls.back(), "Init 1");
    EXPECT_EQ(captions_, std::vector<std::u16string>{std::u16string(veltax::ResourceString(veltax::IDS_CAPTION_TEXT))});
}

}  // namespace
