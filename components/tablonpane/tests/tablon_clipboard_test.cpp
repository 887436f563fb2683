// The form view's clipboard on real forms: copying leaves the form alone, pasting appends the
// copies as one action, cut removes, a second control pastes what the first copied, and the
// messages when nothing fits.
#include <platform/storage/hglobal.h>
#include <platform/ui/data_transfer.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstring>
#include <vector>

#include "tablon_clipboard.h"
#include "view_fixture.h"

using platform::ComPtr;
using tablon_test::rect_text;

namespace {

class ClipboardTest : public tablon_test::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        empty_clipboard();
    }
    static void empty_clipboard()
    {
        OleSetClipboard(nullptr);
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    bool clipboard_offers(CLIPFORMAT format) const
    {
        ComPtr<IDataObject> data;
        if (FAILED(OleGetClipboard(data.put())) || !data) return false;
        FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTORAGE | TYMED_ISTREAM};
        return data->QueryGetData(&f) == S_OK;
    }
    bool dirty() const
    {
        ComPtr<IPersistStreamInit> persist;
        form_->QueryInterface(IID_IPersistStreamInit, persist.put_void());
        return persist && persist->IsDirty() == S_OK;
    }
    void save_form()
    {
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(form_->QueryInterface(IID_IPersistStreamInit, persist.put_void()), S_OK);
        ComPtr<IStream> stream;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
        ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    }
    SHORT index_of(IQDrawObj* obj) const
    {
        SHORT index = -1;
        form_->GetIndex(obj, &index);
        return index;
    }
};

TEST_F(ClipboardTest, CopyWithNothingSelectedLeavesTheClipboardAlone)
{
    // Something of another program's is on the clipboard.
    const CLIPFORMAT marker = static_cast<CLIPFORMAT>(RegisterClipboardFormat(u"Tablonpane.Test.Marker"));
    ComPtr<IDataObject> other;
    platform::ui::DataCache* cache = nullptr;
    ASSERT_EQ(platform::ui::create_data_object(other.put(), &cache), S_OK);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    cache->cache_data(marker, medium);
    ASSERT_EQ(OleSetClipboard(other.get()), S_OK);
    ASSERT_EQ(OleFlushClipboard(), S_OK);

    add_object(4, RECT{500, 500, 800, 700});
    EXPECT_EQ(view_->DoCopy(), E_FAIL);
    EXPECT_TRUE(clipboard_offers(marker));
    EXPECT_FALSE(clipboard_offers(tablonpane::form_clipboard_format()));
}

TEST_F(ClipboardTest, ThreeCopiedObjectsPasteAtTheEndSelectedAndOneUndoTakesThemBack)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    const auto b = add_object(6, RECT{1200, 500, 1500, 700});
    const auto keep = add_object(1, RECT{100, 1800, 2000, 1800});
    const auto c = add_object(8, RECT{500, 1000, 800, 1200});
    view_->ClearCommands();
    // Selected in another order than the form's.
    for (IQDrawObj* o : {c.get(), a.get(), b.get()})
        impl_->command_selection().push_back(o);
    save_form();
    ASSERT_FALSE(dirty());

    ASSERT_EQ(view_->DoCopy(), S_OK);
    EXPECT_TRUE(clipboard_offers(tablonpane::form_clipboard_format()));
    // The form is as it was: same order, nothing changed, nothing to undo.
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(index_of(a.get()), 0);
    EXPECT_EQ(index_of(b.get()), 1);
    EXPECT_EQ(index_of(keep.get()), 2);
    EXPECT_EQ(index_of(c.get()), 3);
    EXPECT_FALSE(dirty());
    LONG can = 1;
    view_->get_CanUndo(&can);
    EXPECT_EQ(can, 0);

    ASSERT_EQ(view_->DoPaste(), S_OK);
    ASSERT_EQ(count(), 7);
    ASSERT_EQ(selected(), 3);
    // The copies stand at the end in the form's order, each where its original is.
    const RECT expected[3] = {position(a.get()), position(b.get()), position(c.get())};
    for (SHORT i = 0; i < 3; ++i) {
        IUnknown* unk = nullptr;
        view_->Selections(i, &unk);
        ComPtr<IQDrawObj> copy;
        ASSERT_EQ(unk->QueryInterface(IID_IQDrawObj, copy.put_void()), S_OK);
        EXPECT_EQ(index_of(copy.get()), 4 + i);
        EXPECT_EQ(rect_text(position(copy.get())), rect_text(expected[i]));
    }
    view_->Undo();
    EXPECT_EQ(count(), 4);
    ASSERT_EQ(selected(), 3);
    IUnknown* first = nullptr;
    view_->Selections(0, &first);
    EXPECT_TRUE(first == c.get() || first == a.get() || first == b.get());
}

TEST_F(ClipboardTest, CutRemovesTheSelectionAndASecondControlPastesIt)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    view_->ClearCommands();
    impl_->command_selection().push_back(a.get());
    ASSERT_EQ(view_->DoCut(), S_OK);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(selected(), 0);

    // Another control of the process, on a form of its own.
    ComPtr<ITablonView> second;
    ASSERT_EQ(CoCreateInstance(CLSID_TablonView, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonView, second.put_void()),
              S_OK);
    const auto other = new_form();
    ASSERT_EQ(second->Attach(other.get()), S_OK);
    ASSERT_EQ(second->DoPaste(), S_OK);
    SHORT n = 0;
    other->GetElemCount(&n);
    EXPECT_EQ(n, 1);
    second->Detach();

    view_->Undo();
    EXPECT_EQ(count(), 1);
}

TEST_F(ClipboardTest, TheControlIsItsOwnDataSourceForItsSelection)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    const auto b = add_object(6, RECT{1200, 500, 1500, 700});
    view_->ClearCommands();
    ComPtr<IOleObject> ole;
    ASSERT_EQ(view_->QueryInterface(IID_IOleObject, ole.put_void()), S_OK);

    // Nothing selected: nothing to offer.
    IDataObject* none = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(ole->GetClipboardData(0, &none), E_FAIL);
    EXPECT_EQ(none, nullptr);

    impl_->command_selection().push_back(a.get());
    impl_->command_selection().push_back(b.get());
    ComPtr<IDataObject> data;
    ASSERT_EQ(ole->GetClipboardData(0, data.put()), S_OK);
    EXPECT_TRUE(platform::same_object(data.get(), view_.get()));
    EXPECT_EQ(count(), 2);  // rendering leaves the form alone

    // The cache offers the form format alone, as a storage; other formats are not rendered.
    ComPtr<IEnumFORMATETC> formats;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.put()), S_OK);
    std::vector<CLIPFORMAT> offered;
    FORMATETC f{};
    while (formats->Next(1, &f, nullptr) == S_OK)
        offered.push_back(f.cfFormat);
    EXPECT_EQ(offered, std::vector<CLIPFORMAT>{tablonpane::form_clipboard_format()});
    FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&text), E_NOTIMPL);
    FORMATETC own{tablonpane::form_clipboard_format(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    ASSERT_EQ(data->GetData(&own, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ISTORAGE));
    EXPECT_NE(medium.pstg, nullptr);
    ReleaseStgMedium(&medium);

    // What it answers pastes: both objects come in again.
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    ASSERT_EQ(OleFlushClipboard(), S_OK);
    data.reset();
    ASSERT_EQ(view_->DoPaste(), S_OK);
    EXPECT_EQ(count(), 4);
}

TEST_F(ClipboardTest, NothingPasteableSaysSoAndChangesNothing)
{
    EXPECT_EQ(view_->DoPaste(), S_OK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"書式に貼り付け可能なデータ形式が見つかりませんでした");
    EXPECT_EQ(view_->DoPasteSpecial(), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].text, u"貼り付け可能な形式がありませんでした");
    EXPECT_EQ(ui_->boxes[1].caption, u"Velta-X");
    EXPECT_EQ(count(), 0);
    // Bytes that are no compound file under the form format: a failure, no step left.
    const CLIPFORMAT form = tablonpane::form_clipboard_format();
    ComPtr<IDataObject> junk;
    platform::ui::DataCache* cache = nullptr;
    ASSERT_EQ(platform::ui::create_data_object(junk.put(), &cache), S_OK);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 16);
    std::memset(GlobalLock(medium.hGlobal), 0x5A, 16);
    GlobalUnlock(medium.hGlobal);
    cache->cache_data(form, medium);
    ASSERT_EQ(OleSetClipboard(junk.get()), S_OK);
    ASSERT_EQ(OleFlushClipboard(), S_OK);
    EXPECT_TRUE(FAILED(view_->DoPaste()));
    EXPECT_EQ(count(), 0);
    LONG can = 1;
    view_->get_CanUndo(&can);
    EXPECT_EQ(can, 0);
}

// A picture another program copied (an image on the clipboard) pastes as one picture object at
// the end of the form: 120 x 60 pixels (3175 x 1588 HIMETRIC) placed at most a third of the paper
// wide with its aspect, selected, and taken back by one undo with the old selection.
TEST_F(ClipboardTest, AnImageOnTheClipboardPastesAsAPictureOfAtMostAThirdOfThePaper)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    view_->ClearCommands();
    impl_->command_selection().push_back(a.get());
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    QGuiApplication::clipboard()->setImage(image);
    LONG special = 0;
    view_->get_CanPasteSpecial(&special);
    EXPECT_EQ(special, 1);

    ASSERT_EQ(view_->DoPaste(), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    ASSERT_EQ(count(), 2);
    ASSERT_EQ(selected(), 1);
    IUnknown* unk = nullptr;
    view_->Selections(0, &unk);
    ComPtr<IQDrawObj> placed;
    ASSERT_EQ(unk->QueryInterface(IID_IQDrawObj, placed.put_void()), S_OK);
    EXPECT_EQ(index_of(placed.get()), 1);
    SHORT kind = 0;
    placed->get_Type(&kind);
    EXPECT_EQ(kind, 11);
    EXPECT_EQ(rect_text(position(placed.get())), "100,100,1090,595");
    // The picture it holds is the image: its size in HIMETRIC at the screen's 96 dpi.
    ComPtr<IPictureDisp> shown;
    ASSERT_EQ(placed->get_Picture(shown.put()), S_OK);
    ComPtr<IPicture> picture;
    ASSERT_EQ(shown->QueryInterface(IID_IPicture, picture.put_void()), S_OK);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    EXPECT_EQ(w, 3175);
    EXPECT_EQ(h, 1588);

    view_->Undo();
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(selected(), 1);
    view_->Selections(0, &unk);
    EXPECT_EQ(unk, static_cast<IUnknown*>(a.get()));
}

TEST(PicturePosition, APastedPictureIsAtMostAThirdOfThePaperWithItsAspect)
{
    struct Case {
        LONG w, h;
        const char* rect;
    };
    const Case cases[] = {
        {3000, 1500, "100,100,1090,595"},  // a third of 2970 wide, half as high
        {400, 300, "100,100,500,400"},     // small enough as it is
        {500, 2000, "100,100,275,800"},    // too high: limited by a third of 2100
        {0, 0, "100,100,600,600"},         // no size
    };
    for (const Case& c : cases)
        EXPECT_EQ(rect_text(tablonpane::picture_position(c.w, c.h, 2970, 2100)), c.rect) << c.w << "x" << c.h;
}

}  // namespace
