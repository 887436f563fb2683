// OLE data transfer: format enumerators, medium copies, the OLE clipboard over QClipboard, and
// drag and drop between registered windows driven by scripted input.
#include <platform/com.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/storage.h>
#include <platform/ui.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/input_player.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <platform/gdi/api.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

namespace {

using platform::ComPtr;
using platform::ui::DataCache;

// The bytes go in without a terminator, so GlobalSize is the only record of their length. The
// block is returned unlocked and belongs to the caller, who frees it or passes it on inside a
// medium.
HGLOBAL block(std::string_view bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Reads as many bytes as GlobalSize reports instead of stopping at a NUL, so comparing the result
// checks the length of a copy as well as its content. The block stays with the caller.
std::string text_of(HGLOBAL h)
{
    const auto* p = static_cast<const char*>(GlobalLock(h));
    std::string s(p, GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

// Zeroing the medium leaves pUnkForRelease null, so ReleaseStgMedium frees the block itself. Each
// medium made here is therefore either released by its test or handed to a cache, not both.
STGMEDIUM hglobal_medium(std::string_view bytes)
{
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = block(bytes);
    return m;
}

// A storage on memory with one stream "Contents" holding `text`.
ComPtr<IStorage> storage_with(std::string_view text)
{
    ComPtr<ILockBytes> bytes;
    // The null handle lets the byte array allocate its own block, and TRUE has that block freed
    // with the last reference. `bytes` goes out of scope on return, so the storage has to keep the
    // array alive.
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()), S_OK);
    ComPtr<IStorage> stg;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                           stg.put()),
              S_OK);
    ComPtr<IStream> stm;
    EXPECT_EQ(stg->CreateStream(u"Contents", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, stm.put()),
              S_OK);
    ULONG n = 0;
    stm->Write(text.data(), static_cast<ULONG>(text.size()), &n);
    // The stream was opened share-exclusive. It is closed before the commit, so that a later
    // OpenStream of "Contents" does not find it still in use.
    stm.reset();
    stg->Commit(STGC_DEFAULT);
    return stg;
}

std::string contents_of(IStorage* stg)
{
    ComPtr<IStream> stm;
    if (FAILED(stg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stm.put()))) return "<none>";
    char buf[256] = {};
    ULONG n = 0;
    stm->Read(buf, sizeof buf, &n);
    return std::string(buf, n);
}

// The ids are handed out at run time, so these are initialised before any test runs and cannot
// rely on what a fixture sets up. Registering the same name again gives the same id.
const UINT kItemFormat = RegisterClipboardFormat(u"Test.Item.1");
const UINT kNoteFormat = RegisterClipboardFormat(u"Test.Note.1");

// A data object offering a note (HGLOBAL) and an item (storage).
ComPtr<IDataObject> offer(DataCache** cache_out = nullptr)
{
    // No reference is taken through `cache`: a caller that asks for it has to hold the returned
    // object for as long as it uses the cache.
    ComPtr<IDataObject> data;
    DataCache* cache = nullptr;
    EXPECT_EQ(platform::ui::create_data_object(data.put(), &cache), S_OK);
    // The note goes in before the item, and AnotherOwnerEndsTheOffer checks that the clipboard
    // lists them in this order.
    cache->cache_data(static_cast<CLIPFORMAT>(kNoteFormat), hglobal_medium("note"));
    STGMEDIUM m{};
    m.tymed = TYMED_ISTORAGE;
    // detach moves the storage's reference into the medium. With get() the temporary ComPtr would
    // release the storage at the end of this statement and the cache would keep a dangling
    // pointer.
    m.pstg = storage_with("item bytes").detach();
    cache->cache_data(static_cast<CLIPFORMAT>(kItemFormat), m);
    if (cache_out) *cache_out = cache;
    return data;
}

TEST(FormatEnumerator, NextSkipResetAndCloneFollowTheCursor)
{
    DataCache cache;
    ComPtr<IEnumFORMATETC> e;
    ASSERT_EQ(cache.enumerate(e.put()), S_OK);
    FORMATETC f[3]{};
    ULONG got = 9;
    // With no formats at all Next fails outright, unlike the S_FALSE it gives below when a filled
    // list has run out.
    EXPECT_EQ(e->Next(1, f, &got), E_FAIL);  // nothing cached

    cache.cache_data(1, hglobal_medium("a"));
    cache.cache_data(2, hglobal_medium("b"));
    // Three calls leave two entries: format 1 now carries "c" and still comes before format 2, as
    // the enumeration below shows.
    cache.cache_data(1, hglobal_medium("c"));  // replaces the medium, keeps the place
    ASSERT_EQ(cache.entries().size(), 2u);
    EXPECT_EQ(text_of(cache.find(1)->medium.hGlobal), "c");
    // The first enumerator was made while the cache was empty, so a new one is taken now that
    // there are two formats to list.
    ASSERT_EQ(cache.enumerate(e.put()), S_OK);

    EXPECT_EQ(e->Next(1, nullptr, nullptr), E_POINTER);
    // The count may be left out only when a single format is asked for, since otherwise the caller
    // could not tell how many were filled in. Neither refused call moves the cursor: the next one
    // still returns format 1.
    EXPECT_EQ(e->Next(2, f, nullptr), E_POINTER);
    EXPECT_EQ(e->Next(1, f, nullptr), S_OK);
    EXPECT_EQ(f[0].cfFormat, 1);
    EXPECT_EQ(f[0].dwAspect, DVASPECT_CONTENT);
    EXPECT_EQ(f[0].lindex, -1);
    EXPECT_EQ(f[0].tymed, TYMED_HGLOBAL);
    ComPtr<IEnumFORMATETC> clone;
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    // Three are asked for and one is left: format 2 lands in f[0], got is 1 and the shortfall is
    // reported as S_FALSE. The cursor is then at the end, so the next call gives 0.
    EXPECT_EQ(e->Next(3, f, &got), S_FALSE);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(f[0].cfFormat, 2);
    EXPECT_EQ(e->Next(1, f, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping 5 of 2 formats is no error here. The cursor stops at the end, and only the
    // following Next reports that nothing is left.
    EXPECT_EQ(e->Skip(5), S_OK);
    EXPECT_EQ(e->Next(1, f, &got), S_FALSE);
    // The clone starts over on its own copy of the formats.
    cache.empty_cache();
    // One of two formats had been read when the clone was made. A clone that kept the cursor would
    // return 1 here, and one that looked into the emptied cache would return 0.
    EXPECT_EQ(clone->Next(3, f, &got), S_FALSE);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(f[0].cfFormat, 1);
    EXPECT_EQ(f[1].cfFormat, 2);
}

TEST(MediumCopies, BlocksFilesStreamsAndStoragesCopyOrShare)
{
    // The same HGLOBAL description is passed for the storage copies further down and they succeed
    // as storages, so the kind of copy follows the source medium and not this tymed.
    const FORMATETC any{1, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // Blocks: a fresh one for an empty target, byte for byte into a large enough one.
    STGMEDIUM src = hglobal_medium("abcdef");
    STGMEDIUM dst{};
    ASSERT_EQ(platform::ui::copy_stg_medium(any, dst, src), S_OK);
    // Two different handles mean that each medium frees its own block, which is why both `dst` and
    // `src` are released in this test.
    EXPECT_NE(dst.hGlobal, src.hGlobal);
    EXPECT_EQ(text_of(dst.hGlobal), "abcdef");
    ReleaseStgMedium(&dst);
    STGMEDIUM small = hglobal_medium("xy");
    // Six bytes do not fit into a block of two. The copy is refused as a whole: the target is
    // neither cut short nor reallocated, keeps "xy" and still has to be released by its owner.
    EXPECT_EQ(platform::ui::copy_stg_medium(any, small, src), E_INVALIDARG);
    EXPECT_EQ(text_of(small.hGlobal), "xy");
    ReleaseStgMedium(&small);
    EXPECT_EQ(platform::ui::CopyGlobalMemory(nullptr, nullptr), nullptr);

    // Streams and storages are shared with a reference when the target is empty.
    ComPtr<IStorage> stg = storage_with("kept");
    STGMEDIUM s{};
    s.tymed = TYMED_ISTORAGE;
    // The pointer is borrowed without an AddRef, so `s` must not go through ReleaseStgMedium:
    // `stg` already gives up that reference when it goes out of scope.
    s.pstg = stg.get();
    STGMEDIUM shared{};
    ASSERT_EQ(platform::ui::copy_stg_medium(any, shared, s), S_OK);
    EXPECT_EQ(shared.pstg, stg.get());
    ReleaseStgMedium(&shared);  // gives back the added reference only
    // Into an existing storage the elements are copied.
    ComPtr<IStorage> other = storage_with("old");
    STGMEDIUM into{};
    into.tymed = TYMED_ISTORAGE;
    // Borrowed from `other` in the same way. Both storages have a stream named "Contents", so the
    // copy has to replace "old" and not merely add an element.
    into.pstg = other.get();
    ASSERT_EQ(platform::ui::copy_stg_medium(any, into, s), S_OK);
    EXPECT_EQ(contents_of(other.get()), "kept");

    // Media this layer does not carry are refused.
    STGMEDIUM gdi{};
    gdi.tymed = TYMED_GDI;
    STGMEDIUM none{};
    EXPECT_EQ(platform::ui::copy_stg_medium(any, none, gdi), DV_E_TYMED);
    ReleaseStgMedium(&src);
}

// A storage cannot cross the clipboard as a pointer, so it is flattened to bytes and rebuilt on
// the other side. The second half gives the rebuilding step bytes that did not come from a
// storage.
TEST(MediumCopies, TravelledBytesComeBackInTheMediumAskedFor)
{
    ComPtr<IStorage> stg = storage_with("payload");
    STGMEDIUM s{};
    s.tymed = TYMED_ISTORAGE;
    s.pstg = stg.get();
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(platform::ui::bytes_of_medium(s, bytes), S_OK);
    STGMEDIUM back{};
    ASSERT_EQ(platform::ui::medium_of_bytes(bytes.data(), bytes.size(), TYMED_ISTORAGE | TYMED_HGLOBAL, back), S_OK);
    // The mask allows a storage or a block. The storage is chosen because the bytes open as a
    // compound file; the same mask gives a block for the three junk bytes below.
    ASSERT_EQ(back.tymed, TYMED_ISTORAGE);
    EXPECT_EQ(contents_of(back.pstg), "payload");
    ReleaseStgMedium(&back);
    // Bytes that are no compound file answer a block when one may be given, else nothing.
    const std::uint8_t junk[] = {1, 2, 3};
    ASSERT_EQ(platform::ui::medium_of_bytes(junk, 3, TYMED_ISTORAGE | TYMED_HGLOBAL, back), S_OK);
    EXPECT_EQ(back.tymed, TYMED_HGLOBAL);
    ReleaseStgMedium(&back);
    EXPECT_EQ(platform::ui::medium_of_bytes(junk, 3, TYMED_ISTORAGE, back), DV_E_FORMATETC);
}

// Keeps COM initialised around each test and leaves the clipboard without an offer, so that no
// test sees the object of the one before it.
class OleClipboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override
    {
        // Withdrawing the offer comes first, so that the clipboard drops its reference to the data
        // object while COM is still initialised.
        OleSetClipboard(nullptr);
        CoUninitialize();
    }
};

TEST_F(OleClipboard, AnOfferedObjectIsReadBackAsCopiesAndSurvivesTheFlush)
{
    ComPtr<IDataObject> data = offer();
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(data.get()), S_OK);
    EXPECT_TRUE(IsClipboardFormatAvailable(kItemFormat));
    EXPECT_TRUE(IsClipboardFormatAvailable(kNoteFormat));

    // Fetches a new clipboard object for each read and releases it on return. The medium handed
    // back is used after that, so it has to stand on its own without the object it came from.
    auto read_back = [](UINT format, DWORD tymed, STGMEDIUM& m) {
        ComPtr<IDataObject> board;
        EXPECT_EQ(OleGetClipboard(board.put()), S_OK);
        FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, tymed};
        return board->GetData(&f, &m);
    };
    // Round 0 reads while the clipboard still refers to the offered object and flushes at its end;
    // round 1 repeats the same reads on what the flush left behind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before the flush" : "after the flush");
        STGMEDIUM m{};
        ASSERT_EQ(read_back(kItemFormat, TYMED_ISTORAGE, m), S_OK);
        ASSERT_EQ(m.tymed, TYMED_ISTORAGE);
        EXPECT_EQ(contents_of(m.pstg), "item bytes");
        ReleaseStgMedium(&m);
        ASSERT_EQ(read_back(kNoteFormat, TYMED_HGLOBAL, m), S_OK);
        EXPECT_EQ(text_of(m.hGlobal), "note");
        ReleaseStgMedium(&m);
        EXPECT_EQ(read_back(RegisterClipboardFormat(u"Test.Absent"), TYMED_HGLOBAL, m), DV_E_FORMATETC);
        if (round == 0) {
            ASSERT_EQ(OleFlushClipboard(), S_OK);
            // The formats stay readable after the flush, but they no longer come from this object,
            // so it is not the current one any more.
            EXPECT_EQ(OleIsCurrentClipboard(data.get()), S_FALSE);
        }
    }
    // The clipboard let the object go at the flush.
    IDataObject* raw = data.get();
    // Release returns the remaining count, so the pair reads it without changing it. With `data`
    // as the only holder it goes 1, 2, 1; a reference still held by the clipboard would make the
    // result 2.
    raw->AddRef();
    EXPECT_EQ(raw->Release(), 1u);
}

// A metafile is offered as its records, read back as a metafile of its own, and shown to other
// programs as an image as well.
TEST_F(OleClipboard, AMetafileTravelsAsItsRecordsAndAsAnImage)
{
    // The description is two strings, each ended by a NUL, with one more NUL to close it. The
    // written \0 and the literal's own terminator supply the closing pair.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, u"picture\0");
    Rectangle(dc, 0, 0, 40, 30);
    STGMEDIUM m{};
    m.tymed = TYMED_ENHMF;
    m.hGdi = CloseEnhMetaFile(dc);
    ASSERT_TRUE(m.hGdi);
    // Called without a buffer, this returns the number of bytes the records need. It is read
    // before the cache takes over the metafile and is compared with the one that comes back.
    const UINT size = GetEnhMetaFileBits(static_cast<HENHMETAFILE>(m.hGdi), 0, nullptr);
    DataCache* cache = nullptr;
    ComPtr<IDataObject> data;
    ASSERT_EQ(platform::ui::create_data_object(data.put(), &cache), S_OK);
    cache->cache_data(CF_ENHMETAFILE, m);  // the cache frees it
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    // After the flush the metafile can no longer be fetched from the source object, so the read
    // below checks what was really put on the clipboard.
    ASSERT_EQ(OleFlushClipboard(), S_OK);

    ComPtr<IDataObject> board;
    ASSERT_EQ(OleGetClipboard(board.put()), S_OK);
    FORMATETC f{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM back{};
    ASSERT_EQ(board->GetData(&f, &back), S_OK);
    ASSERT_EQ(back.tymed, TYMED_ENHMF);
    EXPECT_EQ(GetEnhMetaFileBits(static_cast<HENHMETAFILE>(back.hGdi), 0, nullptr), size);
    STGMEDIUM copy{};
    ASSERT_EQ(platform::ui::copy_stg_medium(f, copy, back), S_OK);
    // Unlike a storage, a metafile is duplicated when copied to an empty target. The two handles
    // are independent and each is released once.
    EXPECT_NE(copy.hGdi, back.hGdi);
    ReleaseStgMedium(&copy);
    ReleaseStgMedium(&back);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    // Bytes that are no metafile are not one.
    const std::uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_EQ(platform::ui::medium_of_bytes(junk, sizeof junk, TYMED_ENHMF, back), DV_E_FORMATETC);
}

// A metafile whose bounds span more than an int holds is offered as its records alone: its size
// is not taken from the overflowing width and height (the undefined-behaviour sanitizer names it).
TEST_F(OleClipboard, AMetafileTooLargeToPlayIsOfferedWithoutAnImage)
{
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, u"picture\0");
    // Each corner fits in an int, but the extents do not: 2000000000 + 2000000000 is 4000000000
    // and 1600000000 + 800000000 is 2400000000, both above 2147483647.
    Rectangle(dc, -2000000000, -800000000, 2000000000, 1600000000);
    STGMEDIUM m{};
    m.tymed = TYMED_ENHMF;
    m.hGdi = CloseEnhMetaFile(dc);
    ASSERT_TRUE(m.hGdi);
    DataCache* cache = nullptr;
    ComPtr<IDataObject> data;
    ASSERT_EQ(platform::ui::create_data_object(data.put(), &cache), S_OK);
    cache->cache_data(CF_ENHMETAFILE, m);
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    ASSERT_EQ(OleFlushClipboard(), S_OK);
    // Only the picture for other programs is left out. The metafile format itself is still on
    // offer, which the GetData below confirms.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    ComPtr<IDataObject> board;
    ASSERT_EQ(OleGetClipboard(board.put()), S_OK);
    FORMATETC f{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM back{};
    ASSERT_EQ(board->GetData(&f, &back), S_OK);
    ReleaseStgMedium(&back);
}

// An offer can end in two ways: another data object takes its place, or someone empties the
// clipboard through the plain Win32 calls.
TEST_F(OleClipboard, AnotherOwnerEndsTheOffer)
{
    ComPtr<IDataObject> data = offer();
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    ComPtr<IDataObject> second = offer();
    ASSERT_EQ(OleSetClipboard(second.get()), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(data.get()), S_FALSE);
    EXPECT_EQ(OleIsCurrentClipboard(second.get()), S_OK);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // No OLE function is involved here, so the OLE side has to notice the change of ownership by
    // itself and stop reporting `second` as current.
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(OleIsCurrentClipboard(second.get()), S_FALSE);
    EXPECT_FALSE(IsClipboardFormatAvailable(kItemFormat));
    // The enumeration of a reader lists what the clipboard offers now.
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    ComPtr<IDataObject> board;
    ASSERT_EQ(OleGetClipboard(board.put()), S_OK);
    ComPtr<IEnumFORMATETC> e;
    ASSERT_EQ(board->EnumFormatEtc(DATADIR_GET, e.put()), S_OK);
    FORMATETC f[4]{};
    ULONG got = 0;
    // Room for four and only two on offer, so `got` and not the return value tells how many
    // entries of `f` are filled. Their order is the one in which offer() cached them.
    e->Next(4, f, &got);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(f[0].cfFormat, kNoteFormat);
    EXPECT_EQ(f[1].cfFormat, kItemFormat);
}

// ---- drag and drop ----

class RecordingTarget final : public platform::ComObject<RecordingTarget, IDropTarget> {
public:
    // Each callback appends one word and a space, so comparing a single string checks which calls
    // arrived, how often and in what order.
    std::string log;
    // The effect given on enter, on drop and on moves without Ctrl. It is returned without regard
    // to what the source allows, so a test can set an effect that has to be masked out.
    DWORD answer = DROPEFFECT_MOVE;
    // Set on enter and not cleared on leave or drop, so a test can still compare it once the drag
    // is over.
    ComPtr<IDataObject> seen;

    HRESULT DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        seen = ComPtr<IDataObject>(data);
        log += "enter ";
        *effect = answer;
        return S_OK;
    }
    HRESULT DragOver(DWORD keys, POINTL, DWORD* effect) override
    {
        log += (keys & MK_CONTROL) ? "over+ctrl " : "over ";
        *effect = (keys & MK_CONTROL) ? DROPEFFECT_COPY : answer;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        log += "leave ";
        return S_OK;
    }
    HRESULT Drop(IDataObject*, DWORD, POINTL pt, DWORD* effect) override
    {
        log += "drop ";
        // Kept as received, in screen coordinates; a test has to convert its window coordinates
        // before comparing.
        drop_point = pt;
        *effect = answer;
        return S_OK;
    }
    POINTL drop_point{};
};

// The usual drop source: Esc cancels, letting the left button go drops.
class Source final : public platform::ComObject<Source, IDropSource> {
public:
    int feedback = 0;
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        // Escape is looked at before the button, so if both are reported in one call the drag is
        // cancelled and nothing is dropped.
        if (escape) return DRAGDROP_S_CANCEL;
        if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT GiveFeedback(DWORD) override
    {
        ++feedback;
        return S_OK;
    }
};

// Puts two children of 200 by 200 side by side in one host: `from_` (id 1) starts a drag when
// pressed, `to_` (id 2) is the registered target. The scripts name them #1 and #2 and give points
// inside them. What the drag returned is left in `result_` and `effect_`.
class DragAndDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        host_ = platform::ui::create_window(nullptr, RECT{0, 0, 400, 200}, WS_POPUP | WS_VISIBLE,
                                            [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
        // The handler reads `source_` when the message arrives, not when the window is made. The
        // source is created further down, so no press may be played before SetUp has finished.
        from_ = platform::ui::create_window(host_, RECT{0, 0, 200, 200}, WS_CHILD | WS_VISIBLE,
                                            [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                                                if (m == WM_LBUTTONDOWN) {
                                                    data_ = offer();
                                                    // This does not return until the drag is over. The
                                                    // rest of the script is therefore played while this
                                                    // handler is still on the stack.
                                                    result_ = DoDragDrop(data_.get(), source_.get(),
                                                                         DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect_);
                                                    return LRESULT{0};
                                                }
                                                return DefWindowProc(h, m, w, l);
                                            },
                                            1);
        to_ = platform::ui::create_window(host_, RECT{200, 0, 400, 200}, WS_CHILD | WS_VISIBLE,
                                          [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); },
                                          2);
        QApplication::setActiveWindow(host_->widget());
        platform::ui::pump_messages();
        target_ = RecordingTarget::make();
        source_ = Source::make();
        // Only the right-hand child is registered. Moves over `from_` reach no target and leave
        // nothing in the log.
        ASSERT_EQ(RegisterDragDrop(to_, target_.get()), S_OK);
    }
    void TearDown() override
    {
        // Destroying the host takes both children with it. What that queues is pumped before COM
        // is shut down.
        DestroyWindow(host_);
        platform::ui::pump_messages();
        CoUninitialize();
    }
    void play(const char* script)
    {
        platform::ui::InputPlayer player(host_);
        EXPECT_TRUE(player.play(script, 5000)) << player.error();
    }

    HWND host_ = nullptr, from_ = nullptr, to_ = nullptr;
    ComPtr<RecordingTarget> target_;
    ComPtr<Source> source_;
    ComPtr<IDataObject> data_;
    // Neither starting value is one that a finished drag gives in these tests. DROPEFFECT_NONE is
    // 0, so starting `effect_` at 0 would hide a drag that never wrote it.
    HRESULT result_ = E_FAIL;
    DWORD effect_ = 99;
};

// Ending a registration takes away only what the registration added to the window.
TEST_F(DragAndDrop, RevokingKeepsTheWindowsChildren)
{
    // The host is used because it has children and no registration yet. Accepting drops is
    // switched on by the registration and off by its end, while both child windows must survive.
    auto other = RecordingTarget::make();
    ASSERT_EQ(RegisterDragDrop(host_, other.get()), S_OK);
    EXPECT_TRUE(host_->widget()->acceptDrops());
    EXPECT_EQ(RevokeDragDrop(host_), S_OK);
    EXPECT_FALSE(host_->widget()->acceptDrops());
    EXPECT_TRUE(IsWindow(from_));
    EXPECT_TRUE(IsWindow(to_));
    EXPECT_EQ(RevokeDragDrop(host_), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(DragAndDrop, ADropReachesTheTargetWithTheSourcesOwnObject)
{
    // A second registration is refused even for the same target object, and the first one stays in
    // force for the drag below.
    EXPECT_EQ(RegisterDragDrop(to_, target_.get()), DRAGDROP_E_ALREADYREGISTERED);
    play("press left #1 20,20\nmove #1 100,20\nmove #2 30,40\nmove #2 50,40\nrelease left #2 60,40");
    EXPECT_EQ(result_, DRAGDROP_S_DROP);
    // The target answers MOVE, which is among the COPY and MOVE that the source allows, so it
    // reaches the source unchanged.
    EXPECT_EQ(effect_, DROPEFFECT_MOVE);
    EXPECT_EQ(target_->log, "enter over over over drop ");  // the release moves there first
    EXPECT_EQ(target_->seen.get(), data_.get());  // not a copy: the target may ask it for its faces
    // The script's 60,40 counts from the corner of `to_`, while Drop is given a screen point, so
    // the expected value is converted first.
    POINT pt{60, 40};
    ClientToScreen(to_, &pt);
    EXPECT_EQ(target_->drop_point.x, pt.x);
    EXPECT_EQ(target_->drop_point.y, pt.y);
    EXPECT_GT(source_->feedback, 2);
}

// Runs three drags on the same windows, clearing the log before the second and the third.
TEST_F(DragAndDrop, EscapeCancelsAndLeavesAndAnEffectOutsideTheAllowedOnesIsNone)
{
    play("press left #1 20,20\nmove #2 30,40\nkey escape\nrelease left #2 30,40");
    EXPECT_EQ(result_, DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect_, DROPEFFECT_NONE);
    // The target was entered, so the cancel has to tell it that the drag is gone. The button
    // release at the end of the script comes too late to drop anything.
    EXPECT_EQ(target_->log, "enter leave ");

    target_->log.clear();
    // LINK shares no bit with COPY | MOVE, so the effect comes out as none. Releasing the button
    // still ends the drag as a drop for the source, but the target is sent DragLeave in place of
    // Drop.
    target_->answer = DROPEFFECT_LINK;  // not allowed by the source
    play("press left #1 20,20\nmove #2 30,40\nrelease left #2 30,40");
    EXPECT_EQ(result_, DRAGDROP_S_DROP);
    EXPECT_EQ(effect_, DROPEFFECT_NONE);
    EXPECT_EQ(target_->log, "enter over leave ");

    EXPECT_EQ(RevokeDragDrop(to_), S_OK);
    EXPECT_EQ(RevokeDragDrop(to_), DRAGDROP_E_NOTREGISTERED);
    target_->log.clear();
    play("press left #1 20,20\nmove #2 30,40\nrelease left #2 30,40");
    // With no target under the pointer the result is a cancel, although the source answers the
    // release with a drop. Compare the case above, where a target was there but refused.
    EXPECT_EQ(result_, DRAGDROP_S_CANCEL);
    EXPECT_EQ(target_->log, "");
}

// A target that asks the user before it takes a drop: its question runs a loop of its own, and
// the user answers it from the keyboard (Alt+N). Those keys are the question's: the drag ended
// with the drop, and must not take them for a second drop that asks again.
class AskingTarget final : public platform::ComObject<AskingTarget, IDropTarget> {
public:
    int drops = 0;
    // Not written by this class: the test's KeyCounter holds a reference to it and counts into it.
    int keys_seen = 0;
    // The widget that the question's keys are posted to. It is not owned and has to be set before
    // a drop arrives.
    QWidget* asker = nullptr;

    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_MOVE;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_MOVE;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        // Only the first drop asks. A second one is merely counted, so a failure shows as a count
        // of 2 and not as questions nested in questions.
        if (++drops > 1) return S_OK;
        // The question: the user's Alt+N, delivered by a loop of the question's own.
        for (auto [type, key, mods] : {std::tuple{QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier},
                                       {QEvent::KeyPress, Qt::Key_N, Qt::AltModifier},
                                       {QEvent::KeyRelease, Qt::Key_N, Qt::AltModifier},
                                       {QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier}})
            QCoreApplication::postEvent(asker, new QKeyEvent(type, key, mods));
        // The keys were posted, not sent, so they are delivered in this loop while Drop is still
        // running inside DoDragDrop. That is the moment at which the drag could wrongly take them.
        QEventLoop question;
        for (int i = 0; i < 5; ++i)
            question.processEvents();
        *effect = DROPEFFECT_NONE;
        return S_FALSE;
    }
};

// Counts the keys that reach a widget.
class KeyCounter final : public QObject {
public:
    // Keeps a reference to the caller's counter, which must outlive the filter.
    explicit KeyCounter(int& count) : count_(count) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) ++count_;
        // False lets the event go on to the widget, so counting does not change what the keys do.
        return false;
    }

private:
    int& count_;
};

TEST_F(DragAndDrop, KeysThatAnswerTheTargetsQuestionReachTheQuestionAndDropNothingMore)
{
    auto asking = AskingTarget::make();
    // SetUp has already registered `target_` on this window, and a window takes one registration
    // at a time.
    ASSERT_EQ(RevokeDragDrop(to_), S_OK);
    ASSERT_EQ(RegisterDragDrop(to_, asking.get()), S_OK);
    asking->asker = host_->widget();
    KeyCounter counter(asking->keys_seen);
    // An event filter sees only the events of the object it is installed on, so it goes on the
    // same widget that `asker` names.
    host_->widget()->installEventFilter(&counter);

    // The button goes up over the target once the drag runs.
    QWidget* over = to_->widget();
    const QPoint local(60, 40);
    // Posted before the drag starts because DoDragDrop blocks: the release waits in the queue
    // until the drag's own loop fetches it. No press is needed, as the test calls DoDragDrop
    // directly.
    QCoreApplication::postEvent(over, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(local),
                                                      QPointF(over->mapToGlobal(local)), Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
    data_ = offer();
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(data_.get(), source_.get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    host_->widget()->removeEventFilter(&counter);
    EXPECT_EQ(asking->drops, 1);
    // Alt down, N down, N up, Alt up. A smaller count would mean that the drag had swallowed some
    // of them.
    EXPECT_EQ(asking->keys_seen, 4);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
}

}  // namespace
