/*
 * Each test built on the fixture gets an emptied settings key, its own application and a document
 * template, and the global document environment is redirected so that the document's requests land
 * in fixture fields the test can read afterwards. Projects reach a document in different ways:
 * handed over directly, read from a copied sample file, or created through COM with a spy
 * answering for the class. The doubles keep their state in public fields, so a test sets results
 * beforehand and inspects the logs later. Teardown closes the application while the redirected
 * environment still stands, and restores the saved one afterwards.
 */
#pragma once
// The document tests' program: an application with the editor's template over a plain frame,
// the system defaults object, the document's environment recorded (captions, started
// processes, the line-type command), a recording UI service, and two stand-ins: a project that
// logs what the document asks of it, and a layer with item columns for the CSV text.
#include <common/first_start.h>
#include <common/json_face.h>
#include <common/persistent_object.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/dispatch.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/registry/registry.h>
#include <platform/testing/paths.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <gtest/gtest.h>

#include <memory>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <rostelstore/irostelcolumn.h>
#include <schedra/not_implemented_faces.h>
#include <schedra/schedra.h>
#include <string>
#include <vector>

#include "doc_template.h"
#include "doc_test_support.h"
#include "velta_doc.h"
#include "velta_doc_env.h"

namespace veltax_test {

using platform::ComPtr;

inline std::string utf8(std::u16string_view s)
{
    return common::ToUtf8(s);
}

// A project that keeps a text as its stream form and logs the calls the document makes.
class SpyProject final
    : public common::PersistentObject<SpyProject, platform::DispatchImpl<SpyProject, schedra::PlanworkNotImpl<IPlanwork>>,
                                      IPersistFile, IQJson> {
public:
    static constexpr const CLSID& kClassId = CLSID_Planwork;
    // The table is empty, so the spy describes no members for late-bound calls; the methods below
    // are reached through the interface itself.
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    using PersistentObject::GetClassID;
    using PersistentObject::IsDirty;
    using PersistentObject::InitNew;
    using PersistentObject::Load;
    using PersistentObject::Save;
    using PersistentObject::SaveCompleted;

    // Written by save_stream and replaced by load_stream. Keep it within 4096 bytes if it has to
    // be read back.
    std::string payload = "spy";
    SHORT format = 0;
    std::vector<SHORT> formats_saved;  // the format at each save
    std::vector<std::string> calls;
    // Empty unless a test sets it. get_CurrentLayer answers S_OK either way, so the result alone
    // does not tell whether there is a layer.
    ComPtr<IUnknown> current_layer;
    HRESULT file_load_result = S_OK;
    HRESULT set_json_result = S_OK;
    std::string json = R"({"name":"spy"})";

    void touch() { dirty_ = true; }

    // Reads a 32-bit length and then that many bytes. The text is built aside and moved into
    // payload after the full read, so a failed load leaves the earlier payload as it was.
    HRESULT load_stream(IStream* s) override
    {
        std::uint32_t n = 0;
        HRESULT hr = common::read_u32(s, n);
        if (FAILED(hr)) return hr;
        // Checked before the string is allocated, so a garbage length ends as a corrupt-file error
        // and not as a huge allocation: 4096 still passes, 4097 fails.
        if (n > 4096) return STG_E_DOCFILECORRUPT;
        std::string text(n, '\0');
        if (FAILED(hr = common::read_exact(s, {reinterpret_cast<std::uint8_t*>(text.data()), n}))) return hr;
        payload = std::move(text);
        return S_OK;
    }
    HRESULT save_stream(IStream* s, BOOL clear) override
    {
        // Recorded before anything is written, so a save that then fails still leaves its entry.
        formats_saved.push_back(format);
        // The length goes first because load_stream needs it to know how much to read: "spy"
        // becomes the number 3 followed by its three bytes.
        HRESULT hr = common::write_u32(s, static_cast<std::uint32_t>(payload.size()));
        if (SUCCEEDED(hr))
            hr = common::write_all(s, {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()});
        // The dirty mark goes away when both writes succeeded and the caller asked for clearing;
        // after a failed save, or a save with clear off, the project still counts as changed.
        if (SUCCEEDED(hr) && clear) dirty_ = false;
        return hr;
    }

    // ---- IPlanwork: what the document asks ----
    HRESULT Init(SHORT mode) override { return calls.push_back("Init " + std::to_string(mode)), S_OK; }
    // The comma operator runs the logging first and then yields the HRESULT on its right; the
    // one-line methods around here share this form.
    HRESULT NotifyRelease() override { return calls.push_back("NotifyRelease"), S_OK; }
    HRESULT RequestNotify(IUnknown*, LONG code) override
    {
        return calls.push_back("RequestNotify " + std::to_string(code)), S_OK;
    }
    HRESULT SetSystemUnknown(IUnknown* system) override
    {
        // A null system object gets its own log text, so a test can tell taking the object away
        // from handing it over.
        return calls.push_back(system ? "SetSystemUnknown" : "SetSystemUnknown null"), S_OK;
    }
    // Not logged in calls. The value shows up in formats_saved at the next save, which is how a
    // test sees which revision was in force for each one.
    HRESULT SetFormatID(SHORT revision) override { return format = revision, S_OK; }
    HRESULT get_CurrentLayer(IUnknown** layer) override { return current_layer.copy_to(layer), S_OK; }
    HRESULT get_IsShowHoliday(LONG* show) override { return *show = 0, S_OK; }
    HRESULT get_ViewMode(SHORT* mode) override { return *mode = 0, S_OK; }
    // The mode itself is dropped and get_ViewMode keeps answering 0; what remains of the call is
    // that the project becomes dirty.
    HRESULT put_ViewMode(SHORT) override { return touch(), S_OK; }
    HRESULT OnEditOptimize(SHORT) override { return S_OK; }
    HRESULT CreateNewProject(HWND, IUnknown*) override { return calls.push_back("CreateNewProject"), create_result; }
    HRESULT create_result = S_OK;

    // ---- IPersistFile: an older edition's file ----
    HRESULT Load(LPCOLESTR name, DWORD) override
    {
        // The call is logged even when file_load_result is a failure, and a null name is logged as
        // an empty one. No file is opened and payload stays the same.
        calls.push_back("LoadFile " + utf8(name ? name : u""));
        return file_load_result;
    }
    // These file methods share their names with the stream ones of PersistentObject and would hide
    // them; the using-declarations at the head of the class keep both sets callable.
    HRESULT Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

    // ---- IQJson ----
    HRESULT GetJson(BSTR* out) override { return *out = common::Utf8ToBstr(json), S_OK; }
    HRESULT SetJson(BSTR text) override
    {
        // Twelve bytes of the text are enough to recognise it: {"name":"spy"} is logged as SetJson
        // {"name":"spy without its last two characters. The text is not stored, so GetJson goes on
        // returning json.
        calls.push_back("SetJson " + common::BstrToUtf8(text).substr(0, 12));
        return set_json_result;
    }
    HRESULT Post(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT Get(BSTR, BSTR*, BSTR*) override { return E_NOTIMPL; }
};

// A layer with named item columns and items that answer their cell texts by column.
class CsvCells final : public platform::ComObject<CsvCells, IRostelColumn> {
public:
    // Column headings when the object serves as a layer's columns, cell texts when it serves as an
    // item; position in the vector is the column index.
    std::vector<std::u16string> names;
    std::vector<LONG> visible;
    std::vector<HRESULT> answers;  // per column (S_OK when missing)

    HRESULT get_Columns(SHORT* n) override { return *n = static_cast<SHORT>(names.size()), S_OK; }
    // Fills in the name and leaves the two SHORT results untouched. An index outside names,
    // negative ones included, makes at() throw instead of returning an error code.
    HRESULT GetColumnInfo(SHORT i, BSTR* name, SHORT*, SHORT*) override
    {
        *name = platform::Bstr(names.at(static_cast<std::size_t>(i))).detach();
        return S_OK;
    }
    HRESULT get_ColName(SHORT i, BSTR* text) override
    {
        const auto k = static_cast<std::size_t>(i);
        *text = platform::Bstr(names.at(k)).detach();
        // The text is set even when the answer is a failure, so a test can check that the caller
        // heeds the result. With answers holding S_OK and E_FAIL, column 1 fails and column 2
        // falls back to S_OK.
        return k < answers.size() ? answers[k] : S_OK;
    }
    HRESULT get_IsColVisible(SHORT i, LONG* v) override
    {
        *v = static_cast<std::size_t>(i) < visible.size() ? visible[static_cast<std::size_t>(i)] : 1;
        return S_OK;
    }
    HRESULT get_ColWidth(SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ColWidth(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT get_ColFormat(SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ColFormat(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT put_ColName(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT put_IsColVisible(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT get_IsColPrint(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsColPrint(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT ItemDown(SHORT) override { return E_NOTIMPL; }
    HRESULT ItemUp(SHORT) override { return E_NOTIMPL; }
    HRESULT ColumnUpdate() override { return E_NOTIMPL; }
    HRESULT get_ColID(SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ColID(SHORT, SHORT) override { return E_NOTIMPL; }
    // Column ids and positions are the same thing here, so the id comes straight back without a
    // range check.
    SHORT FindIndex(SHORT id) override { return id; }
};

// Enumerates its items and passes requests for the column interface to a separate object. That
// object has its own identity, so querying it does not lead back to the layer.
class CsvLayer final : public platform::ComObject<CsvLayer, IEnumVARIANT> {
public:
    ComPtr<CsvCells> columns = CsvCells::make();
    std::vector<ComPtr<CsvCells>> items;
    // One position shared by all users of the layer. After a full pass, a second one finds nothing
    // until Reset is called.
    std::size_t next = 0;

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IRostelColumn) return columns->QueryInterface(riid, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    // Hands out at most one item whatever count is asked for, and writes got unconditionally, so
    // it must not be null. With two items, two calls give S_OK and the third gives S_FALSE with
    // got at 0.
    HRESULT Next(ULONG, VARIANT* out, ULONG* got) override
    {
        *got = 0;
        if (next >= items.size()) return S_FALSE;
        VariantInit(out);
        out->vt = VT_UNKNOWN;
        // The query adds a reference that the VARIANT then owns; the caller releases it by
        // clearing the VARIANT.
        items[next++]->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&out->punkVal));
        *got = 1;
        return S_OK;
    }
    HRESULT Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT Reset() override { return next = 0, S_OK; }
    HRESULT Clone(IEnumVARIANT**) override { return E_NOTIMPL; }
};

// The frame of the tests: the commands posted to it are recorded.
class RecordingFrame : public platform::frame::FrameWindow {
public:
    // Borrowed from the fixture, which must outlive the frame; while null, nothing is recorded.
    std::vector<UINT>* commands = nullptr;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // The low word carries the command id. Recording does not consume the message: it still
        // goes to the base class.
        if (msg == WM_COMMAND && commands) commands->push_back(static_cast<UINT>(LOWORD(wp)));
        return FrameWindow::WindowProc(msg, wp, lp);
    }
};

class DocFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // S_FALSE, meaning COM was already initialised on this thread, also passes; it too has to
        // be balanced by the CoUninitialize in TearDown.
        const HRESULT hr = CoInitialize(nullptr);
        ASSERT_TRUE(SUCCEEDED(hr));
        // Comes before the application and the defaults are set up, so settings left by an earlier
        // test cannot colour this one. The result is ignored because the key may not exist.
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X");
        app_ = std::make_unique<platform::frame::Application>(u"Velta-X");
        app_->SetRegistryKey(u"QUELLARCorp");
        // The shipped defaults, as a program's first start prepares them.
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, system_.put_void()),
                  S_OK)
            << "the component libraries must be built and registered";
        ASSERT_EQ(system_->LoadDefault(platform::Bstr(u"Software\\QUELLARCorp\\Velta-X").get()), S_OK);
        // The copy has to be taken before the first callback is replaced, since TearDown writes it
        // back. The new callbacks capture this and must not outlive the fixture.
        saved_env_ = veltax::doc_environment();
        auto& env = veltax::doc_environment();
        env.system = [this] { return system_.get(); };
        // Reads the field at the moment of the call, which lets doc_with switch the answer for the
        // length of one open.
        env.starting = [this] { return starting_; };
        env.caption = [this](std::u16string_view text) { captions_.emplace_back(text); };
        env.line_style_command = [this](int command) { line_command_ = command; };
        env.refresh_folder = [this] { ++folder_refreshes_; };
        // Keeps the arguments and reports success without starting a process.
        env.start_editor = [this](const std::vector<std::u16string>& args) {
            launched_.push_back(args);
            return true;
        };
        auto t = std::make_unique<veltax::CVeltaXDocTemplate>(platform::frame::DocTemplateClasses{
            {},
            [this] {
                auto frame = std::make_unique<RecordingFrame>();
                frame->commands = &posted_;
                return frame;
            },
            {}});
        // Taken before ownership moves to the application; the pointer is good until app_ is
        // reset.
        tmpl_ = t.get();
        app_->AddDocTemplate(std::move(t));
    }
    void TearDown() override
    {
        // Closing may still call into the environment, the system object and the registered
        // classes, so the application goes first and those are undone after it.
        app_->ExitInstance();
        app_.reset();
        // Drains messages still queued on the thread, so they do not turn up in the next test.
        platform::ui::pump_messages();
        veltax::doc_environment() = saved_env_;
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
        // This static outlives the fixture. It is emptied here, as system_ is below, so that the
        // references are released before COM is shut down.
        next_spy() = nullptr;
        system_ = nullptr;
        CoUninitialize();
    }

    veltax::CVeltaXDoc* doc() const { return tmpl_->document(); }

    // A new empty document (no project), then the project given to it.
    veltax::CVeltaXDoc* doc_with(ComPtr<IPlanwork> project)
    {
        // The earlier value is put back afterwards, not a plain false, so a test that set
        // starting_ itself keeps its setting.
        const bool was = starting_;
        starting_ = true;
        auto* d = static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFile(nullptr));
        starting_ = was;
        if (!d) return nullptr;
        d->TakePlanwork(std::move(project));
        // Cleared after the project is taken, so the test begins with an unmodified document
        // whatever the handover did to the flag.
        d->SetModifiedFlag(FALSE);
        return d;
    }

    // A real project as a program sets it up: made by class, the system object handed over.
    ComPtr<IPlanwork> real_project()
    {
        ComPtr<IPlanwork> project;
        // EXPECT is used because the ASSERT macros need a function returning void. A failed
        // creation is therefore reported here and the empty pointer returned, which callers must
        // allow for.
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, project.put_void()),
                  S_OK);
        if (!project) return project;
        ComPtr<IUnknown> system;
        system_->QueryInterface(IID_IUnknown, system.put_void());
        project->SetSystemUnknown(system.get());
        EXPECT_EQ(project->Init(0), S_OK);
        return project;
    }

    void register_class(const CLSID& clsid, platform::ClassCreator create)
    {
        auto factory = platform::ClassFactory::make(create);
        DWORD cookie = 0;
        // Multiple use lets the one factory serve repeated creations. The cookie is stored after
        // success, so TearDown revokes just what was really registered.
        ASSERT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        cookies_.push_back(cookie);
    }

    // The checked-in sample, copied to the scratch folder and opened there.
    veltax::CVeltaXDoc* open_sample()
    {
        // Working on a copy lets a test save over the file without changing the checked-in sample;
        // overwriting allows the sample to be opened more than once in a test.
        const auto copy = scratch_.path() / "sample.veltax";
        std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) /
                                       "data/samples/sample.veltax",
                                   copy, std::filesystem::copy_options::overwrite_existing);
        return static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFile(copy.u16string().c_str()));
    }

    // Makes CoCreateInstance of `Planwork` answer this spy for the rest of the test.
    void create_spy_by_class(ComPtr<SpyProject> spy)
    {
        // The creator is a plain function pointer and cannot capture the spy, so it finds it
        // through next_spy(). Repeated creations all get the same object, with its log and fields
        // shared between them.
        next_spy() = std::move(spy);
        register_class(CLSID_Planwork, +[](IUnknown*, REFIID riid, void** ppv) -> HRESULT {
            return next_spy() ? next_spy()->QueryInterface(riid, ppv) : E_FAIL;
        });
    }
    static ComPtr<SpyProject>& next_spy()
    {
        static ComPtr<SpyProject> spy;
        return spy;
    }

    bool captioned(std::u16string_view text) const
    {
        for (const auto& c : captions_)
            if (c == text) return true;
        return false;
    }
    bool boxed(std::u16string_view text) const
    {
        for (const auto& b : ui_->boxes)
            if (b.text == text) return true;
        return false;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Declared after ui_ because it is built from it. Both exist before SetUp and until after
    // TearDown, so message boxes raised while the application closes can be recorded too.
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<platform::frame::Application> app_;
    veltax::CVeltaXDocTemplate* tmpl_ = nullptr;
    ComPtr<IVeltaSystem> system_;
    veltax::DocEnvironment saved_env_;
    bool starting_ = false;
    std::vector<std::u16string> captions_;
    std::vector<std::vector<std::u16string>> launched_;
    std::vector<UINT> posted_;
    // Holds the latest command, each call overwriting the one before, whereas captions, launches
    // and posted commands pile up in order.
    int line_command_ = 0;
    int folder_refreshes_ = 0;
    std::vector<DWORD> cookies_;
    Scratch scratch_{"doc"};
};

}  // namespace veltax_test
