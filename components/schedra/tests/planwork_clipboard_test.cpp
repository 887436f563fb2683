// The project document and the clipboard: the print image of a form (its frame, extents and
// description), the layer storage (read by an independent compound-file reader and loaded back
// as a layer), the formats a copy offers, cut as one undo step, paste into a given and a new
// storage, empty and text clipboards, and the data object's answers.
#include <filesystem>
#include <fstream>

#include <platform/gdi/api.h>
#include <platform/storage/ole_persist.h>
#include <platform/testing/process.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/data_transfer.h>
#include <schedra/iprojacts.h>

#include <unistd.h>

#include "host_form_fakes.h"
#include "proj_act.h"

namespace schedra_test {
namespace {

// RenderPrintImage makes the form's view under this class id, so what a test registers here
// decides the outcome: ClipTestView gives an image, a factory that fails gives that factory's
// error.
constexpr CLSID kClipTestView = make_guid("7598CB72-E00C-11D2-80C2-00104B115836");

PLATFORM_INTERFACE(IClipTestView, IDispatch, "7E5A00C6-0000-4000-8000-0000000000C6")
{
    virtual HRESULT STDMETHODCALLTYPE ViewInit(SHORT mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTablonSystemData(IUnknown * system) = 0;
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * form) = 0;
    // The device context travels as a 64-bit integer because a handle is no automation type; the
    // implementation casts it back before drawing.
    virtual HRESULT STDMETHODCALLTYPE Draw(LONGLONG dc, LONG left, LONG top, LONG right, LONG bottom) = 0;
};

// The print-form view: records what it is asked and draws the paper's outline.
class ClipTestView final : public platform::ComObject<ClipTestView, platform::DispatchImpl<ClipTestView, IClipTestView>> {
public:
    // The document creates the view through the class registry, so a test never holds the
    // instance. This static pointer is the way back to the test's own list; it is null outside a
    // running ClipboardTest.
    static inline std::vector<std::string>* calls = nullptr;
    // The parameter is unnamed and not read. The table is static because the returned span only
    // refers to it and has to stay valid after the call.
    static std::span<const platform::DispMember> dispatch_table(const IClipTestView*)
    {
        using C = ClipTestView;
        static const platform::DispMember table[] = {
            platform::disp_method<&C::ViewInit>(1, u"ViewInit"),
            platform::disp_method<&C::SetTablonSystemData>(2, u"SetTablonSystemData"),
            platform::disp_method<&C::Attach>(3, u"Attach"), platform::disp_method<&C::Draw>(4, u"Draw")};
        return table;
    }
    void note(std::string what)
    {
        // A view may be made or called while no test is listening, and its calls are then dropped.
        if (calls) calls->push_back(std::move(what));
    }
    HRESULT ViewInit(SHORT mode) override { return note("init " + std::to_string(mode)), S_OK; }
    HRESULT SetTablonSystemData(IUnknown*) override { return note("system"), S_OK; }
    HRESULT Attach(IUnknown* form) override { return note(form ? "attach" : "attach none"), S_OK; }
    HRESULT Draw(LONGLONG dc, LONG left, LONG top, LONG right, LONG bottom) override
    {
        // Only right and bottom go into the note, so a paper of 2970 by 2100 gives "draw
        // 2970x2100" whatever the left and top were.
        note("draw " + std::to_string(right) + "x" + std::to_string(bottom));
        // The rectangle is drawn into the caller's device context, here that of the metafile being
        // recorded.
        Rectangle(reinterpret_cast<HDC>(static_cast<std::uintptr_t>(dc)), left, top, right, bottom);
        return S_OK;
    }
};

// The records of a metafile: the header's frame and description, and the window and viewport
// extents it sets.
struct ClipEmfFacts {
    RECT frame{};
    std::u16string description;
    SIZE window{}, viewport{};
};
// Reads the raw bytes of the metafile instead of playing it, so the tests see what was really
// recorded. The handle stays with the caller.
ClipEmfFacts clip_emf_facts(HENHMETAFILE emf)
{
    // The first call, without a buffer, only returns the size needed; the second fills the vector.
    std::vector<BYTE> b(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(b.size()), b.data());
    // Puts a little-endian value together byte by byte, so the offset needs no alignment. The
    // bytes 9E 0B 00 00 give 0x0B9E, which is 2974.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    auto i32 = [&](std::size_t at) { return static_cast<LONG>(u32(at)); };
    ClipEmfFacts f;
    // The header keeps the frame as four signed values from offset 24: left, top, right, bottom.
    f.frame = {i32(24), i32(28), i32(32), i32(36)};
    // The length at offset 60 counts UTF-16 units, not bytes, hence the step of two in the loop;
    // the offset at 64 is measured from the start of the metafile.
    const std::uint32_t n = u32(60), off = u32(64);
    for (std::uint32_t i = 0; i < n; ++i)
        f.description.push_back(static_cast<char16_t>(b[off + 2 * i] | b[off + 2 * i + 1] << 8));
    // The stored length includes closing nulls, which would make the comparison with a plain
    // literal fail. Nulls inside the text are kept.
    while (!f.description.empty() && f.description.back() == 0)
        f.description.pop_back();
    // The header is itself the first record, so its size at offset 4 leads to the second one. Each
    // record starts with a type and a size, eight bytes that must still lie inside the buffer.
    for (std::size_t at = u32(4); at + 8 <= b.size();) {
        const std::uint32_t type = u32(at), size = u32(at + 4);
        // A later record of the same type overwrites the earlier one, so the result holds the last
        // extents set.
        if (type == 9) f.window = {i32(at + 8), i32(at + 12)};
        if (type == 11) f.viewport = {i32(at + 8), i32(at + 12)};
        // A size below the eight bytes of type and size cannot be a real record, and a size of
        // zero would keep the loop on the same spot for good.
        if (size < 8) break;
        at += size;
    }
    return f;
}

CLIPFORMAT clip_test_layer_format()
{
    // Registering a name that is already known returns the same number, so the test and the
    // document agree on the format as long as both use this string. Registered numbers fit into 16
    // bits, so the cast loses nothing.
    return static_cast<CLIPFORMAT>(RegisterClipboardFormat(u"VeltaX64.Document.1"));
}

class ClipboardTest : public HostFormFixture {
protected:
    void register_overrides() override { register_class(kClipTestView, &platform::create_class_instance<ClipTestView>); }
    // The base fixture is set up first. The clipboard outlives a single test, so it is emptied
    // here as well as at the end, and a check that a format is absent does not depend on what ran
    // before.
    void SetUp() override
    {
        HostFormFixture::SetUp();
        ClipTestView::calls = &view_calls;
        empty_clipboard();
    }
    // The clipboard is emptied before the base fixture goes down, so it no longer holds a data
    // object of the document by then. The list is detached next, and calls during the rest of the
    // teardown are not recorded.
    void TearDown() override
    {
        empty_clipboard();
        ClipTestView::calls = nullptr;
        HostFormFixture::TearDown();
    }
    static void empty_clipboard()
    {
        // This releases a data object put there through OLE. The plain clipboard calls after it
        // remove data set directly, such as the text of the paste test, and closing is only due
        // when opening succeeded.
        OleSetClipboard(nullptr);
        if (OpenClipboard(nullptr)) EmptyClipboard(), CloseClipboard();
    }
    // A document with a print form and a current layer of the list holding three activities.
    ComPtr<IPlanwork> document()
    {
        auto doc = new_document();
        bind_form(doc.get());
        auto layer = add_layer(doc.get());
        doc->put_CurrentLayer(layer.get());
        add_activities(layer.get(), 3);
        // Building the document may leave steps behind; clearing them last means a test sees only
        // those of the operation it calls.
        steps.clear();
        return doc;
    }
    static void add_activities(IProjLayer* layer, int n)
    {
        ComPtr<IUnknown> acts;
        layer->get_Activities(acts.put());
        for (int i = 0; i < n; ++i) {
            auto act = schedra::CProjAct::make();
            act->put_Layer(layer);
            act->put_ActID(i + 1);
            IUnknown* a = act->controlling_unknown();
            // The pointer is borrowed from act, which goes out of scope at the end of each pass,
            // so a reference is taken before the pointer goes into the collection.
            a->AddRef();
            acts.query<IProjActs>()->Add(pointer_variant(a));
        }
    }
    static SHORT activity_count(IProjLayer* layer)
    {
        ComPtr<IUnknown> acts;
        // The start value of -1 tells a collection that could not be reached from one that is
        // really empty, which matters where a cut is expected to leave 0.
        SHORT n = -1;
        if (SUCCEEDED(layer->get_Activities(acts.put())) && acts) acts.query<IProjActs>()->get_Count(&n);
        return n;
    }
    // Lists the formats in the order the enumerator gives them, and the tests compare whole
    // vectors, so order and duplicates count too. Without an enumerator the list is empty.
    static std::vector<CLIPFORMAT> offered(IPlanwork* doc)
    {
        std::vector<CLIPFORMAT> out;
        ComPtr<IEnumFORMATETC> e;
        part(doc, IID_IDataObject).query<IDataObject>()->EnumFormatEtc(DATADIR_GET, e.put());
        FORMATETC f{};
        ULONG got = 0;
        while (e && e->Next(1, &f, &got) == S_OK && got == 1)
            out.push_back(f.cfFormat);
        return out;
    }
    std::vector<std::string> view_calls;
};

TEST_F(ClipboardTest, PrintImageOfTheFormIsAScaledMetafileOfThePaper)
{
    auto doc = document();
    STGMEDIUM m{};
    ASSERT_EQ(impl(doc.get())->RenderPrintImage(m), S_OK);
    ASSERT_EQ(m.tymed, TYMED_ENHMF);
    const ClipEmfFacts f = clip_emf_facts(static_cast<HENHMETAFILE>(m.hGdi));
    EXPECT_EQ(f.frame.left, 0);
    EXPECT_EQ(f.frame.top, 0);
    EXPECT_EQ(f.frame.right, 2970);
    EXPECT_EQ(f.frame.bottom, 2100);
    EXPECT_EQ(f.description, u"工程表印刷イメージ");
    EXPECT_EQ(f.window.cx, 2970);
    EXPECT_EQ(f.window.cy, 2100);
    // The viewport is three times the window in both directions: 3 x 2970 = 8910 and 3 x 2100 =
    // 6300. The frame has the same numbers as the window.
    EXPECT_EQ(f.viewport.cx, 8910);
    EXPECT_EQ(f.viewport.cy, 6300);
    // Without a system object the view is given no form-editor defaults.
    EXPECT_EQ(view_calls, (std::vector<std::string>{"init 0", "attach", "draw 2970x2100", "init 1"}));
    // The medium belongs to the caller, so the metafile handle is freed here, after the last read
    // from it.
    ReleaseStgMedium(&m);
}

TEST_F(ClipboardTest, LayerStorageIsACompoundFileThatLoadsBackAsTheLayer)
{
    auto doc = document();
    STGMEDIUM m{};
    ASSERT_EQ(impl(doc.get())->SaveLayerToStorage(m), S_OK);
    ASSERT_EQ(m.tymed, TYMED_ISTORAGE);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(platform::ui::bytes_of_medium(m, bytes), S_OK);
    const platform::testing::TempFolder folder("schedra-layer");
    const std::filesystem::path path = folder.path("layer.stg");
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the other process opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto result = platform::testing::run_process(
        {SUITE_PYTHON, "-c",
         "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(o.listdir(), o.root.clsid)", path.string()});
    std::filesystem::remove(path);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    // The printed class id has no braces, so the 36 characters between them are cut out of the
    // 38-character form. The list shows that Contents is the only stream.
    EXPECT_EQ(result.output, "[['Contents']] " + platform::guid_to_string(CLSID_ProjLayer).substr(1, 36) + "\n");

    ComPtr<IProjLayer> loaded;
    // The layer is loaded from the same storage whose bytes were exported above, so the medium
    // must not be released before this.
    ASSERT_EQ(OleLoad(m.pstg, IID_IProjLayer, nullptr, loaded.put_void()), S_OK);
    EXPECT_EQ(activity_count(loaded.get()), 3);
    loaded->Init(1);  // a layer's parts hold it until it is let go
    ReleaseStgMedium(&m);
}

TEST_F(ClipboardTest, CopyOffersTheLayerAndTheImageOnlyForAListedLayer)
{
    auto doc = document();
    const CLIPFORMAT layer_format = clip_test_layer_format();
    ASSERT_EQ(doc->DoCopy(), S_OK);
    EXPECT_EQ(offered(doc.get()), (std::vector<CLIPFORMAT>{layer_format, CF_ENHMETAFILE}));
    EXPECT_TRUE(IsClipboardFormatAvailable(layer_format));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));

    ASSERT_EQ(doc->DoCopyParts(), S_OK);
    // The second copy replaces the first as a whole: the image offered a moment ago must be gone
    // from both the data object and the clipboard.
    EXPECT_EQ(offered(doc.get()), (std::vector<CLIPFORMAT>{layer_format}));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));

    // A layer outside the list (a selection made into a layer) travels alone.
    ComPtr<IUnknown> outside;
    ASSERT_EQ(CoCreateInstance(CLSID_ProjLayer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, outside.put_void()), S_OK);
    outside.query<IProjLayer>()->Init(0);
    ASSERT_EQ(doc->put_CurrentLayer(outside.get()), S_OK);
    ASSERT_EQ(doc->DoCopy(), S_OK);
    EXPECT_EQ(offered(doc.get()), (std::vector<CLIPFORMAT>{layer_format}));
    EXPECT_TRUE(ui_->boxes.empty());
    outside.query<IProjLayer>()->Init(1);
}

TEST_F(ClipboardTest, WithoutALayerNothingIsCopied)
{
    auto empty = new_document();
    ASSERT_FALSE(current(empty.get()));
    EXPECT_EQ(empty->DoCopy(), E_FAIL);
    EXPECT_EQ(empty->DoCopyParts(), E_FAIL);
    EXPECT_FALSE(IsClipboardFormatAvailable(clip_test_layer_format()));
}

TEST_F(ClipboardTest, CutIsOneUndoStepThatEmptiesTheLayer)
{
    auto doc = document();
    // The layer is held from before the cut, so the count below is that of the very object that
    // was cut, not of a replacement.
    auto layer = current(doc.get()).query<IProjLayer>();
    // Resetting the changed mark first proves that the cut itself sets it.
    clean(doc.get());
    ASSERT_EQ(doc->DoCut(), S_OK);
    EXPECT_EQ(activity_count(layer.get()), 0);
    EXPECT_TRUE(dirty(doc.get()));
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));

    // What was cut comes back from the clipboard.
    IStorage* pasted = nullptr;
    steps.clear();
    ASSERT_EQ(doc->DoPaste(&pasted), S_OK);
    ASSERT_TRUE(pasted);
    ComPtr<IProjLayer> loaded;
    ASSERT_EQ(OleLoad(pasted, IID_IProjLayer, nullptr, loaded.put_void()), S_OK);
    EXPECT_EQ(activity_count(loaded.get()), 3);
    loaded->Init(1);
    pasted->Release();
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
}

TEST_F(ClipboardTest, PasteIntoAGivenStorageAndFromEmptyOrTextClipboards)
{
    auto doc = document();
    ASSERT_EQ(doc->DoCopyParts(), S_OK);
    common::MemoryStorage given;
    ASSERT_EQ(common::CreateMemoryStorage(given), S_OK);
    IStorage* target = given.storage.get();
    ASSERT_EQ(doc->DoPaste(&target), S_OK);
    // A storage passed in is filled in place, and the pointer is not swapped for another.
    EXPECT_EQ(target, given.storage.get());
    ComPtr<IProjLayer> loaded;
    ASSERT_EQ(OleLoad(target, IID_IProjLayer, nullptr, loaded.put_void()), S_OK);
    EXPECT_EQ(activity_count(loaded.get()), 3);
    loaded->Init(1);

    // Nothing of ours on the clipboard: nothing pasted, the storage pointer untouched.
    for (bool with_text : {false, true}) {
        SCOPED_TRACE(with_text ? "text" : "empty");
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        if (with_text) {
            // Six bytes hold two UTF-16 characters and the terminating null, 3 x 2.
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 6);
            std::memcpy(GlobalLock(h), u"ab", 6);
            GlobalUnlock(h);
            // Once the clipboard has taken the handle it owns the memory, so the test does not
            // free it.
            SetClipboardData(CF_UNICODETEXT, h);
        }
        CloseClipboard();
        // The variable's own address serves as a marker: it is not null, so it counts as a given
        // storage, and any use of it or change to it would show.
        IStorage* untouched = reinterpret_cast<IStorage*>(&untouched);
        steps.clear();
        EXPECT_EQ(doc->DoPaste(&untouched), S_OK);
        EXPECT_EQ(untouched, reinterpret_cast<IStorage*>(&untouched));
        // A paste that finds nothing still succeeds and still opens and closes a step, just like
        // one that delivers data.
        EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(ClipboardTest, APasteThatCannotFillTheStorageIsShownAndFails)
{
    auto doc = document();
    ASSERT_EQ(doc->DoCopyParts(), S_OK);
    // A storage opened for reading cannot take the copy.
    common::MemoryStorage given;
    ASSERT_EQ(common::CreateMemoryStorage(given), S_OK);
    // The content is committed and the writable storage let go first, so that the same bytes can
    // be opened again with exclusive sharing.
    given.storage->Commit(STGC_DEFAULT);
    given.storage = nullptr;
    ComPtr<IStorage> read_only;
    ASSERT_EQ(StgOpenStorageOnILockBytes(given.bytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                         read_only.put()),
              S_OK);
    IStorage* target = read_only.get();
    clean(doc.get());
    EXPECT_TRUE(FAILED(doc->DoPaste(&target)));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"Storage CopyTo Error");
    // On failure the step is revoked where a success has "-", yet the commit still follows. The
    // document stays unmarked as changed.
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "revoke", "commit"}));
    EXPECT_FALSE(dirty(doc.get()));
}

TEST_F(ClipboardTest, DataObjectAnswersCachedCopiesAndDrawsOtherFormats)
{
    auto doc = document();
    auto data = part(doc.get(), IID_IDataObject).query<IDataObject>();
    ASSERT_TRUE(data);
    FORMATETC image{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM m{};
    // An image request is answered only from what a copy has stored, unlike the unknown format
    // further down, which is drawn on demand.
    EXPECT_EQ(data->GetData(&image, &m), DV_E_FORMATETC);  // nothing copied yet

    ASSERT_EQ(doc->DoCopy(), S_OK);
    STGMEDIUM first{}, second{};
    ASSERT_EQ(data->GetData(&image, &first), S_OK);
    ASSERT_EQ(data->GetData(&image, &second), S_OK);
    EXPECT_EQ(first.tymed, TYMED_ENHMF);
    EXPECT_NE(first.hGdi, second.hGdi);  // every reader owns its copy
    ReleaseStgMedium(&first);
    ReleaseStgMedium(&second);
    FORMATETC layer{clip_test_layer_format(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    ASSERT_EQ(data->GetData(&layer, &first), S_OK);
    ASSERT_EQ(data->GetData(&layer, &second), S_OK);
    EXPECT_NE(first.pstg, second.pstg);
    ReleaseStgMedium(&first);
    ReleaseStgMedium(&second);

    // The embedded document's clipboard data is the same object, its cache filled as by a copy.
    ComPtr<IDataObject> embedded;
    ASSERT_EQ(part(doc.get(), IID_IOleObject).query<IOleObject>()->GetClipboardData(0, embedded.put()), S_OK);
    EXPECT_TRUE(same(embedded.get(), data.get()));
    // No DoCopyParts came in between, so both formats are expected, exactly as after DoCopy.
    EXPECT_EQ(offered(doc.get()), (std::vector<CLIPFORMAT>{clip_test_layer_format(), CF_ENHMETAFILE}));

    // Any other format gets a freshly drawn image of the schedule.
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    ASSERT_EQ(data->GetData(&text, &m), S_OK);
    // The request named global memory, but a metafile comes back, so a reader has to go by the
    // medium's type and not by what it asked for.
    EXPECT_EQ(m.tymed, TYMED_ENHMF);
    EXPECT_EQ(clip_emf_facts(static_cast<HENHMETAFILE>(m.hGdi)).description, u"工程表印刷イメージ");
    ReleaseStgMedium(&m);
    EXPECT_EQ(data->GetData(&text, nullptr), E_POINTER);
    EXPECT_EQ(data->QueryGetData(&text), E_NOTIMPL);
    // With FALSE the medium stays the caller's, and it was already released above, so the refusal
    // leaves nothing to free.
    EXPECT_EQ(data->SetData(&text, &m, FALSE), E_NOTIMPL);
}

// Without a print-form view nothing can be drawn: the failure is answered and nothing is made.
TEST_F(HostFormFixture, PrintImageWithoutAFormViewAnswersTheFailure)
{
    // The view's library is missing: its class cannot be made (the build's store has it).
    register_class(kClipTestView, [](IUnknown*, REFIID, void** ppv) -> HRESULT {
        // COM expects the out pointer to be null when creation fails, so that a caller does not
        // release a stray value.
        if (ppv) *ppv = nullptr;
        return REGDB_E_CLASSNOTREG;
    });
    auto doc = new_document();
    bind_form(doc.get());
    STGMEDIUM m{};
    m.tymed = TYMED_NULL;
    EXPECT_EQ(impl(doc.get())->RenderPrintImage(m), REGDB_E_CLASSNOTREG);
    // A medium still marked as empty tells the caller there is no handle to release.
    EXPECT_EQ(m.tymed, static_cast<DWORD>(TYMED_NULL));
}

}  // namespace
}  // namespace schedra_test
