// The project as data for other programs: the picture's size and its drawing through the
// registered form view control in a hidden window, the metafile's description and viewport and
// its picture against a golden, and the rendered formats of a real project: its record, the
// current layer as a compound file and as CSV text, the term, and nothing without a project.
#include <common/testing/mem_stream.h>
#include <platform/archive/archive.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/qt.h>
#include <platform/storage/hglobal.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "doc_fixture.h"
#include "program_run.h"
#include "velta_srvr_item.h"

using namespace veltax_test;
using platform::ComPtr;
using veltax::CVeltaXDoc;
using veltax::CVeltaXSrvrItem;

namespace {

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

// The picture played into an image of `w` × `h` pixels on white.
QImage played_picture(HENHMETAFILE picture, int w, int h)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT area{0, 0, w, h};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(PlayEnhMetaFile(dc, picture, &area));
    const QImage image = platform::BitmapImage(bitmap)->copy();
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return image;
}

// The item over the tests' small project (its shipped print form, A4 landscape). The hidden form
// view is the registered control; its window's making is logged and looked at as it is made.
class ServerItemTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        before_ = CVeltaXSrvrItem::SetFormViewSource(
            [this](HWND parent, const char16_t* name, DWORD style, const RECT& rc, UINT id)
                -> std::unique_ptr<veltax::PictureFormView> {
                std::unique_ptr<veltax::PictureFormView> made;
                if (views_) made = veltax::MakeControlFormView(parent, name, style, rc, id);
                HWND window = parent ? GetDlgItem(parent, static_cast<int>(id)) : nullptr;
                parent_ = parent;
                log_.push_back("window " + utf8(name) + " style " + std::to_string(style) + " id " +
                               std::to_string(id) + " " + std::to_string(rc.right) + "x" + std::to_string(rc.bottom) +
                               (made && made->view() ? " control" : " none") +
                               (window && !IsWindowVisible(window) ? " hidden" : ""));
                return made;
            });
    }
    void TearDown() override
    {
        CVeltaXSrvrItem::SetFormViewSource(std::move(before_));
        DocFixture::TearDown();
    }
    CVeltaXDoc* project_doc()
    {
        const auto copy = scratch_.path() / "pane_project.veltax";
        std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path(SUITE_TEST_SOURCE_DIR)) /
                                       "tests/data/pane_project.veltax",
                                   copy, std::filesystem::copy_options::overwrite_existing);
        auto* d = static_cast<CVeltaXDoc*>(tmpl_->OpenDocumentFile(copy.u16string().c_str()));
        EXPECT_TRUE(d && d->m_pPlanwork);
        return d && d->m_pPlanwork ? d : nullptr;
    }
    static ComPtr<ITablonDocument> form_of(CVeltaXDoc* d)
    {
        ComPtr<ITablonDocument> form;
        d->m_pPlanwork->QueryInterface(IID_ITablonDocument, form.put_void());
        return form;
    }

    veltax::PictureFormViewSource before_;
    std::vector<std::string> log_;
    HWND parent_ = nullptr;
    bool views_ = true;
};

// The content's extent is three times the print form's paper, whichever way the paper lies; only
// the content has one.
TEST_F(ServerItemTest, TheExtentIsThreeTimesThePrintFormsPaper)
{
    CVeltaXDoc* d = project_doc();
    ASSERT_TRUE(d);
    CVeltaXSrvrItem item(d);
    const ComPtr<ITablonDocument> form = form_of(d);
    ASSERT_TRUE(form);
    const struct {
        LONG width, height;  // 0: the shipped form as it is (A4 landscape)
        SIZE extent;
    } cases[] = {{0, 0, {8910, 6300}}, {2100, 2970, {6300, 8910}}};
    for (const auto& c : cases) {
        if (c.width) {
            ASSERT_EQ(form->put_PaperWidth(c.width), S_OK);
            ASSERT_EQ(form->put_PaperHeight(c.height), S_OK);
        }
        SIZE size{};
        ASSERT_TRUE(item.OnGetExtent(1, size)) << c.width;
        EXPECT_EQ(size.cx, c.extent.cx) << c.width;
        EXPECT_EQ(size.cy, c.extent.cy) << c.width;
        EXPECT_FALSE(item.OnGetExtent(4, size));  // the icon is not the item's own
    }
}

// The picture comes from the registered form view, made for the one drawing as a hidden child of
// the main window with the picture's id and destroyed after it: the item's mapping of the paper
// onto three times its size, then the control's own frame of the paper and the form's objects.
TEST_F(ServerItemTest, DrawingGoesThroughTheFormViewControlInAHiddenWindow)
{
    CVeltaXDoc* d = project_doc();
    ASSERT_TRUE(d);
    CVeltaXSrvrItem item(d);
    HDC dc = platform::CreateRecordingDC();
    SIZE size{};
    ASSERT_TRUE(item.OnDraw(dc, size));
    EXPECT_EQ(size.cx, 8910);
    EXPECT_EQ(size.cy, 6300);
    EXPECT_EQ(log_, std::vector<std::string>{"window FormView style " + std::to_string(WS_CHILD) +
                                             " id 59658 2970x2100 control hidden"});
    ASSERT_NE(parent_, nullptr);
    EXPECT_EQ(GetDlgItem(parent_, 59658), nullptr);  // the window is gone
    const std::string calls = platform::GetRecordedCalls(dc);
    DeleteDC(dc);
    const size_t mapped = calls.find("SetViewportExtEx(8910, 6300)");
    ASSERT_NE(mapped, std::string::npos) << calls;
    EXPECT_NE(calls.find("SetMapMode(8)"), std::string::npos) << calls;
    EXPECT_LT(calls.find("SetWindowExtEx(2970, 2100)"), mapped) << calls;
    const size_t frame = calls.find("Rectangle(1, 1, 2970, 2100)", mapped);
    ASSERT_NE(frame, std::string::npos) << calls;
    // The form's objects follow the frame: its lines and its title text.
    EXPECT_NE(calls.find("LineTo", frame), std::string::npos) << calls;
    EXPECT_NE(calls.find("Text", frame), std::string::npos) << calls;

    // A second drawing makes its own view again.
    dc = platform::CreateRecordingDC();
    EXPECT_TRUE(item.OnDraw(dc, size));
    DeleteDC(dc);
    EXPECT_EQ(log_.size(), 2u);

    // A view that cannot be made draws nothing.
    views_ = false;
    dc = platform::CreateRecordingDC();
    EXPECT_FALSE(item.OnDraw(dc, size));
    DeleteDC(dc);
    EXPECT_EQ(item.MakePicture(false), nullptr);
}

// The picture is an enhanced metafile with the program's description, the paper mapped onto a
// tenth of it; played into an image it is the print form as the form view draws it.
TEST_F(ServerItemTest, ThePictureIsTheFormAsAMetafileWithItsDescription)
{
    CVeltaXDoc* d = project_doc();
    ASSERT_TRUE(d);
    CVeltaXSrvrItem item(d);
    HENHMETAFILE picture = item.MakePicture(false);
    ASSERT_NE(picture, nullptr);
    std::vector<BYTE> bits(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, static_cast<UINT>(bits.size()), bits.data());
    ASSERT_GE(bits.size(), 88u);
    // The header's description: the program, the picture, two nulls.
    const std::uint32_t n = u32_at(bits, 60), at = u32_at(bits, 64);
    ASSERT_LE(at + 2 * n, bits.size());
    std::u16string description(n, u'\0');
    std::memcpy(description.data(), bits.data() + at, 2 * n);
    EXPECT_EQ(description, std::u16string(u"Velta-X\0工程表\0\0", 13));
    veltax_test::expect_golden(played_picture(picture, 594, 420), "srvr_item_picture", 400);
    DeleteEnhMetaFile(picture);

    // Drawn into a metafile, the viewport is a tenth of the paper: 210 × 297 for an upright A4.
    const ComPtr<ITablonDocument> form = form_of(d);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->put_PaperWidth(2100), S_OK);
    ASSERT_EQ(form->put_PaperHeight(2970), S_OK);
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, veltax::kPictureDescription);
    SIZE size{};
    ASSERT_TRUE(item.OnDraw(dc, size));
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    EXPECT_EQ(size.cx, 210);
    EXPECT_EQ(size.cy, 297);
    // As file data the same kind of picture, made against the screen.
    const auto rendered = file_data(item, CF_ENHMETAFILE);
    ASSERT_TRUE(rendered);
    ASSERT_GE(rendered->size(), 88u);
    EXPECT_EQ(u32_at(*rendered, 0), 1u);           // EMR_HEADER
    EXPECT_EQ(u32_at(*rendered, 40), 0x464D4520u);  // " EMF"
}

TEST_F(ServerItemTest, ARealProjectRendersItsRecordLayerCsvAndTerm)
{
    CVeltaXDoc* d = project_doc();
    ASSERT_TRUE(d);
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

}  // namespace
