// The project as data for other programs: the picture's size and drawing through a hidden form
// view (stand-ins for the print form and its view), the metafile's description and viewport,
// and the rendered formats of a real project: its record, the current layer as a compound file
// and as CSV text, the term, and nothing without a project.
#include <chronoruler/iqtimescale.h>
#include <common/testing/mem_stream.h>
#include <platform/archive/archive.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/storage/hglobal.h>
#include <platform/testing/process.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "doc_fixture.h"
#include "tablon_stubs.h"
#include "velta_srvr_item.h"

using namespace veltax_test;
using platform::ComPtr;
using veltax::CVeltaXDoc;
using veltax::CVeltaXSrvrItem;

namespace {

// A form whose paper is read by name, as the print-form library's dual face answers.
class PaperForm final : public platform::ComObject<PaperForm, tablon_fake::TablonFormStub> {
public:
    LONG width = 2100, height = 2970;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override
    {
        const std::u16string_view name(names[0]);
        *ids = name == u"PaperWidth" ? 1 : name == u"PaperHeight" ? 2 : -1;
        return *ids > 0 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* out, EXCEPINFO*,
                                     UINT*) override
    {
        if (!out || (id != 1 && id != 2)) return DISP_E_MEMBERNOTFOUND;
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = id == 1 ? width : height;
        return S_OK;
    }
};

// A project whose print form is the stand-in above.
class FormProject final
    : public platform::ComObject<FormProject, platform::DispatchImpl<FormProject, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    ComPtr<PaperForm> form = PaperForm::make();
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_ITablonDocument) return form->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
};

// A form view that logs what it is asked, in its window's life.
class LoggingFormView final : public platform::ComObject<LoggingFormView, tablon_fake::TablonViewStub> {
public:
    std::vector<std::string>* log = nullptr;
    HRESULT STDMETHODCALLTYPE ViewInit(SHORT mode) override { return note("ViewInit " + std::to_string(mode)); }
    HRESULT STDMETHODCALLTYPE Attach(IUnknown* form) override { return note(form ? "Attach form" : "Attach none"); }
    HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG v) override { return note("MultiPaper " + std::to_string(v)); }
    HRESULT STDMETHODCALLTYPE put_IsDraw(LONG v) override { return note("IsDraw " + std::to_string(v)); }
    HRESULT STDMETHODCALLTYPE Draw(HDC, LONG l, LONG t, LONG r, LONG b) override
    {
        return note("Draw " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                    std::to_string(b));
    }

private:
    HRESULT note(std::string s)
    {
        log->push_back(std::move(s));
        return S_OK;
    }
};

class LoggingWindow final : public veltax::PictureFormView {
public:
    LoggingWindow(std::vector<std::string>& log) : log_(log) { view_->log = &log; }
    ~LoggingWindow() override { log_.push_back("window destroyed"); }
    ITablonView* view() const override { return view_.get(); }

private:
    std::vector<std::string>& log_;
    ComPtr<LoggingFormView> view_ = LoggingFormView::make();
};

std::vector<std::uint8_t> stream_bytes(IStream* stream)
{
    STATSTG st{};
    stream->Stat(&st, STATFLAG_NONAME);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!out.empty()) stream->Read(out.data(), static_cast<ULONG>(out.size()), &got);
    return out;
}

// The bytes one format renders as file data; nullopt when it is not rendered.
std::optional<std::vector<std::uint8_t>> file_data(const CVeltaXSrvrItem& item, UINT format)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    if (!item.OnRenderFileData(format, stream.get())) return std::nullopt;
    return stream_bytes(stream.get());
}

std::uint32_t u32_at(const std::vector<BYTE>& b, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

class ServerItemTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        before_ = CVeltaXSrvrItem::SetFormViewSource(
            [this](HWND, const char16_t* name, DWORD style, const RECT& rc, UINT id)
                -> std::unique_ptr<veltax::PictureFormView> {
                log_.push_back("window " + utf8(name) + " style " + std::to_string(style) + " id " +
                               std::to_string(id) + " " + std::to_string(rc.right) + "x" + std::to_string(rc.bottom));
                if (!views_) return nullptr;
                return std::make_unique<LoggingWindow>(log_);
            });
    }
    void TearDown() override
    {
        CVeltaXSrvrItem::SetFormViewSource(std::move(before_));
        DocFixture::TearDown();
    }
    CVeltaXDoc* form_doc() { return doc_with(ComPtr<IPlanwork>(static_cast<IPlanwork*>(project_.get()))); }

    veltax::PictureFormViewSource before_;
    std::vector<std::string> log_;
    bool views_ = true;
    ComPtr<FormProject> project_ = FormProject::make();
};

}  // namespace

TEST_F(ServerItemTest, TheExtentIsThreeTimesThePaperAndDrawingGoesThroughAHiddenFormView)
{
    CVeltaXSrvrItem item(form_doc());
    SIZE size{};
    ASSERT_TRUE(item.OnGetExtent(1, size));
    EXPECT_EQ(size.cx, 6300);
    EXPECT_EQ(size.cy, 8910);
    EXPECT_FALSE(item.OnGetExtent(4, size));  // the icon is not the item's own

    HDC dc = platform::CreateRecordingDC();
    size = {};
    ASSERT_TRUE(item.OnDraw(dc, size));
    EXPECT_EQ(size.cx, 6300);
    EXPECT_EQ(size.cy, 8910);
    EXPECT_EQ(log_, (std::vector<std::string>{"window FormView style " + std::to_string(WS_CHILD) + " id 59658 2100x2970",
                                              "ViewInit 0", "Attach form", "MultiPaper 0", "IsDraw 1",
                                              "Draw 0,0,2100,2970", "ViewInit 1", "window destroyed"}));
    const std::string calls = platform::GetRecordedCalls(dc);
    EXPECT_NE(calls.find("SetMapMode(8)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("SetWindowExtEx(2100, 2970)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("SetViewportExtEx(6300, 8910)"), std::string::npos) << calls;
    DeleteDC(dc);

    // A view that cannot be made draws nothing.
    views_ = false;
    dc = platform::CreateRecordingDC();
    EXPECT_FALSE(item.OnDraw(dc, size));
    DeleteDC(dc);
    EXPECT_EQ(item.MakePicture(false), nullptr);
}

TEST_F(ServerItemTest, ThePictureIsAMetafileOfATenthOfThePaperWithItsDescription)
{
    CVeltaXSrvrItem item(form_doc());
    HENHMETAFILE picture = item.MakePicture(false);
    ASSERT_NE(picture, nullptr);
    std::vector<BYTE> bits(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, static_cast<UINT>(bits.size()), bits.data());
    DeleteEnhMetaFile(picture);
    ASSERT_GE(bits.size(), 88u);
    // The header's description: the program, the picture, two nulls.
    const std::uint32_t n = u32_at(bits, 60), at = u32_at(bits, 64);
    ASSERT_LE(at + 2 * n, bits.size());
    std::u16string description(n, u'\0');
    std::memcpy(description.data(), bits.data() + at, 2 * n);
    EXPECT_EQ(description, std::u16string(u"Velta-X\0工程表\0\0", 13));
    // Drawn into a metafile, the viewport is a tenth of the paper.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, veltax::kPictureDescription);
    SIZE size{};
    ASSERT_TRUE(item.OnDraw(dc, size));
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    EXPECT_EQ(size.cx, 210);
    EXPECT_EQ(size.cy, 297);
    // As file data the same picture.
    const auto rendered = file_data(item, CF_ENHMETAFILE);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->size(), bits.size());
}

TEST_F(ServerItemTest, ARealProjectRendersItsRecordLayerCsvAndTerm)
{
    const auto copy = scratch_.path() / "pane_project.veltax";
    std::filesystem::copy_file(std::filesystem::path(SUITE_TEST_SOURCE_DIR) / "tests/data/pane_project.veltax", copy);
    auto* d = static_cast<CVeltaXDoc*>(tmpl_->OpenDocumentFile(copy.u16string().c_str()));
    ASSERT_TRUE(d && d->m_pPlanwork);
    CVeltaXSrvrItem item(d);

    // The record is the document's own serialisation.
    ComPtr<IStream> own;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, own.put()), S_OK);
    {
        platform::Archive ar(own.get(), platform::Archive::Mode::store);
        d->Serialize(ar);
        ar.close();
    }
    const auto record = file_data(item, CVeltaXDoc::cf_proj_private());
    ASSERT_TRUE(record);
    const std::vector<std::uint8_t> own_bytes = stream_bytes(own.get());
    ASSERT_GE(record->size(), 12u);
    EXPECT_EQ(record->size(), own_bytes.size());
    EXPECT_TRUE(std::equal(record->begin(), record->begin() + 12, own_bytes.begin()));

    // The term: 365 days as the bytes of "365" and its null, in UTF-16.
    ComPtr<IQTimeScale> scale;
    ASSERT_EQ(d->m_pPlanwork->QueryInterface(IID_IQTimeScale, scale.put_void()), S_OK);
    ASSERT_EQ(scale->put_Days(365), S_OK);
    const auto term = file_data(item, CVeltaXDoc::cf_term());
    ASSERT_TRUE(term);
    EXPECT_EQ(*term, (std::vector<std::uint8_t>{'3', 0, '6', 0, '5', 0, 0, 0}));

    // The CSV text as the document writes it, ending in its zero.
    ComPtr<IStream> csv;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, csv.put()), S_OK);
    ASSERT_EQ(d->WriteCsv(csv.get()), S_OK);
    const auto rendered_csv = file_data(item, RegisterClipboardFormatW(u"Csv"));
    ASSERT_TRUE(rendered_csv);
    EXPECT_EQ(*rendered_csv, stream_bytes(csv.get()));
    EXPECT_EQ(rendered_csv->back(), 0);

    // The current layer as a compound file another reader opens.
    ComPtr<IUnknown> current;
    ASSERT_EQ(d->m_pPlanwork->get_CurrentLayer(current.put()), S_OK);
    ASSERT_TRUE(current);
    ComPtr<IPersistStorage> persist;
    ASSERT_EQ(current->QueryInterface(IID_IPersistStorage, persist.put_void()), S_OK);
    const auto layer = file_data(item, CVeltaXDoc::cf_velta2000());
    ASSERT_TRUE(layer);
    const auto file = scratch_.path() / "layer.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(layer->data()),
                                                 static_cast<std::streamsize>(layer->size()));
    const auto read = platform::testing::run_process(
        {SUITE_PYTHON, "-c", "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(len(o.listdir()))",
         file.string()});
    ASSERT_EQ(read.exit_code, 0) << read.output;
    EXPECT_NE(read.output, "0\n");
    STGMEDIUM medium{};
    ASSERT_TRUE(item.OnRenderData(CVeltaXDoc::cf_velta2000(), medium));
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ISTORAGE));
    EXPECT_EQ(veltax::StorageImage(medium.pstg).size(), layer->size());
    ReleaseStgMedium(&medium);

    // The project's print form gives the picture; the picture formats of old are refused.
    EXPECT_TRUE(file_data(item, CF_ENHMETAFILE));
    EXPECT_FALSE(file_data(item, CF_METAFILEPICT));
    EXPECT_FALSE(item.OnRenderData(CF_METAFILEPICT, medium));
    EXPECT_FALSE(item.OnRenderData(CVeltaXDoc::cf_term(), medium));

    // A file that takes no bytes renders no document format.
    auto full = common::testing::MemStream::make();
    full->fail_with = STG_E_MEDIUMFULL;
    for (UINT format : {CVeltaXDoc::cf_proj_private(), CVeltaXDoc::cf_velta2000()})
        EXPECT_FALSE(item.OnRenderFileData(format, full.get())) << format;
}

TEST_F(ServerItemTest, ARealProjectsExtentIsThreeTimesItsPrintFormsPaper)
{
    const auto copy = scratch_.path() / "pane_project.veltax";
    std::filesystem::copy_file(std::filesystem::path(SUITE_TEST_SOURCE_DIR) / "tests/data/pane_project.veltax", copy);
    auto* d = static_cast<CVeltaXDoc*>(tmpl_->OpenDocumentFile(copy.u16string().c_str()));
    ASSERT_TRUE(d && d->m_pPlanwork);
    CVeltaXSrvrItem item(d);
    SIZE extent{};
    ASSERT_TRUE(item.OnGetExtent(1, extent));
    EXPECT_EQ(extent.cx, 3 * 2970);  // the shipped form is A4 landscape
    EXPECT_EQ(extent.cy, 3 * 2100);
    EXPECT_FALSE(item.OnGetExtent(4, extent));  // only the content has an extent
}

TEST_F(ServerItemTest, NothingIsRenderedWithoutAProject)
{
    CVeltaXDoc* d = doc_with(ComPtr<IPlanwork>());
    ASSERT_TRUE(d);
    CVeltaXSrvrItem item(d);
    SIZE size{};
    EXPECT_FALSE(item.OnGetExtent(1, size));
    HDC dc = platform::CreateRecordingDC();
    EXPECT_FALSE(item.OnDraw(dc, size));
    DeleteDC(dc);
    EXPECT_TRUE(log_.empty());
    STGMEDIUM medium{};
    for (UINT format : CVeltaXSrvrItem::OfferedFormats())
        EXPECT_FALSE(item.OnRenderData(format, medium)) << format;
    EXPECT_FALSE(file_data(item, CVeltaXDoc::cf_proj_private()));
    EXPECT_FALSE(item.OnGetClipboardData());
    // The embedded item says it has no document to write; a linked item writes nothing quietly.
    ComPtr<IStream> out;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, out.put()), S_OK);
    {
        platform::Archive ar(out.get(), platform::Archive::Mode::store);
        CVeltaXSrvrItem(d, false).Serialize(ar);
        EXPECT_TRUE(ui_->boxes.empty());
        item.Serialize(ar);
        ar.close();
    }
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, veltax::kNoDocumentToSerialize);
    EXPECT_TRUE(stream_bytes(out.get()).empty());
}
