/*
 * Tests image lists and the controls that use them or let their parent draw their rows. Small
 * strips painted in code are cut into images and checked pixel by pixel, against fixed colours or
 * against a slow reference cutter kept here. The control tests build a dialog from a template,
 * open it, send it Win32 messages and then read back either the replies or a picture grabbed from
 * the Qt widget underneath. Tests that need a device context or a brush are built only where
 * PLATFORM_UI_HAVE_GDI is defined.
 */
#include <platform/ui/qt.h>

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "../src/imagelist_impl.h"
#include "test_support.h"

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#endif

using namespace platform::ui;
using ui_test::ProbeDialog;

namespace {

// Three 16×16 images on a magenta ground, each with a coloured 8×8 square in its middle.
QImage strip()
{
    QImage img(48, 16, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    QPainter p(&img);
    // The squares start at 16·k + 4, so within a cut image the pixel (8, 8) is coloured and (0, 0)
    // is ground. The tests below rely on both points.
    p.fillRect(4, 4, 8, 8, Qt::red);
    p.fillRect(20, 4, 8, 8, Qt::green);
    p.fillRect(36, 4, 8, 8, Qt::blue);
    return img;
}

// Adding returns the index of the first new image, 0 in an empty list, while the count shows that
// one 48-pixel strip became three images.
TEST(ImageList, ColourKeyBecomesTransparent)
{
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
    ASSERT_NE(il, nullptr);
    EXPECT_EQ(image_list_add(il, strip(), RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(il), 3);
    const QImage* second = image_list_image(il, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(qAlpha(second->pixel(0, 0)), 0);
    EXPECT_EQ(second->pixelColor(8, 8), QColor(Qt::green));
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
    EXPECT_EQ(cx, 16);
    // A width of zero gives no list at all rather than an empty one.
    EXPECT_EQ(ImageList_Create(0, 16, 0, 1, 1), nullptr);
    EXPECT_TRUE(ImageList_Destroy(il));
    // A handle that has already been destroyed is refused, not destroyed twice.
    EXPECT_FALSE(ImageList_Destroy(il));
}

// The cutting rule pixel by pixel, as the list has always applied it.
std::vector<QImage> cut_by_pixel(const QImage& strip, const QImage* mask, std::optional<COLORREF> key, int cx, int cy)
{
    const QImage src = strip.convertToFormat(QImage::Format_ARGB32);
    // A missing mask and a null one both end up as a null m, which the loop below tests once per
    // pixel. Converting to RGB32 lets a one-bit mask be compared as plain white or black.
    const QImage m = mask && !mask->isNull() ? mask->convertToFormat(QImage::Format_RGB32) : QImage();
    // COLORREF keeps red in its low byte and QRgb keeps it in the third, so the key is rebuilt
    // channel by channel instead of being compared as it stands.
    const QRgb key_rgb = key ? qRgb(GetRValue(*key), GetGValue(*key), GetBValue(*key)) : 0;
    std::vector<QImage> out;
    // Whole images only, but at least one: a strip 37 wide cut at 12 gives 3 images and drops
    // column 36, while a strip 5 wide cut at 16 gives 1 image whose columns 5 to 15 stay
    // transparent.
    for (int k = 0; k < std::max(1, src.width() / cx); ++k) {
        QImage img(cx, cy, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // Rows the strip lacks keep the transparent fill, and rows below cy are ignored: with 11
        // rows and cy 13, rows 11 and 12 stay clear.
        for (int y = 0; y < std::min(cy, src.height()); ++y)
            for (int x = 0; x < cx && k * cx + x < src.width(); ++x) {
                const QRgb p = src.pixel(k * cx + x, y);
                // Alpha is left out of the comparison, so a pixel with the key's colour matches
                // however opaque it is.
                bool transparent = key && (p & 0xFFFFFF) == (key_rgb & 0xFFFFFF);
                // Beyond its own edges the mask hides nothing. A mask 21 wide over images of 16
                // reaches only columns 0 to 4 of the second image.
                if (!m.isNull() && k * cx + x < m.width() && y < m.height())
                    transparent = transparent || (m.pixel(k * cx + x, y) & 0xFFFFFF) == 0xFFFFFF;
                // A hidden pixel becomes zero in its colour as well as its alpha, and a kept one
                // retains the alpha it had in the strip.
                img.setPixel(x, y, transparent ? qRgba(0, 0, 0, 0) : p);
            }
        out.push_back(img);
    }
    return out;
}

// A strip of every kind of pixel: the key, white, half-transparent, fully transparent.
QImage mixed_strip(int w, int h, QImage::Format format)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Going right along row 0, v runs 0, 2, 4, 1, 3 and repeats, so even the strip that is
            // only 5 wide holds the five kinds of pixel.
            const int v = (x * 7 + y * 13) % 5;
            const QRgb p = v == 0   ? qRgb(255, 0, 255)
                           : v == 1 ? qRgb(255, 255, 255)
                           : v == 2 ? qRgba(10 * x % 256, 20 * y % 256, 90, 128)
                           : v == 3 ? qRgba(0, 0, 0, 0)
                                    : qRgb(x % 256, y % 256, (x + y) % 256);
            img.setPixel(x, y, p);
        }
    return img.convertToFormat(format);
}

// White where x + y is even: the mask leaves those pixels out.
QImage checker_mask(int w, int h, QImage::Format format)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return img.convertToFormat(format);
}

// The strip is converted to the case's format before both cutters get it, so whatever the
// conversion loses is lost to both and cannot cause a difference.
TEST(ImageList, CutsStripsAsThePixelRuleDoes)
{
    struct Case {
        const char* name;
        int strip_w, strip_h;
        QImage::Format format;
        int cx, cy;
        int mask_w, mask_h;  // 0: no mask
        QImage::Format mask_format;
        std::optional<COLORREF> key;
    };
    const Case cases[] = {
        {"key on ARGB32", 48, 16, QImage::Format_ARGB32, 16, 16, 0, 0, QImage::Format_RGB32, RGB(255, 0, 255)},
        {"key on RGB32", 48, 16, QImage::Format_RGB32, 16, 16, 0, 0, QImage::Format_RGB32, RGB(255, 0, 255)},
        {"premultiplied alpha, no key", 40, 20, QImage::Format_ARGB32_Premultiplied, 20, 20, 0, 0, QImage::Format_RGB32,
         std::nullopt},
        {"mask as wide as the strip", 48, 16, QImage::Format_ARGB32, 16, 16, 48, 16, QImage::Format_RGB32,
         std::nullopt},
        {"narrow, short mask and key", 48, 16, QImage::Format_ARGB32, 16, 16, 21, 9, QImage::Format_Mono,
         RGB(255, 255, 255)},
        {"odd sizes, a part left over", 37, 11, QImage::Format_RGB888, 12, 13, 50, 20, QImage::Format_ARGB32,
         RGB(255, 0, 255)},
        {"strip narrower than an image", 5, 30, QImage::Format_ARGB32, 16, 16, 3, 40, QImage::Format_RGB32,
         std::nullopt},
        {"indexed strip", 32, 8, QImage::Format_Indexed8, 8, 8, 0, 0, QImage::Format_RGB32, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage strip = mixed_strip(c.strip_w, c.strip_h, c.format);
        const QImage mask = c.mask_w ? checker_mask(c.mask_w, c.mask_h, c.mask_format) : QImage();
        const std::vector<QImage> expected = cut_by_pixel(strip, c.mask_w ? &mask : nullptr, c.key, c.cx, c.cy);
        ImageList list(c.cx, c.cy, ILC_COLOR32);
        // A red image goes in first, so the strip's images have to start at index 1. A cutter that
        // wrote over existing images or returned a fixed 0 would show up here.
        QImage before(c.cx, c.cy, QImage::Format_ARGB32);
        before.fill(Qt::red);
        list.add(before, nullptr, std::nullopt);  // the new images follow the list's own
        ASSERT_EQ(list.add(strip, c.mask_w ? &mask : nullptr, c.key), 1);
        ASSERT_EQ(list.count(), static_cast<int>(expected.size()) + 1);
        for (size_t i = 0; i < expected.size(); ++i) {
            const QImage* got = list.image(static_cast<int>(i) + 1);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->format(), QImage::Format_ARGB32);
            // For ARGB32 this compares whole pixels, so a hidden pixel that kept the key's colour
            // under zero alpha would fail.
            EXPECT_TRUE(*got == expected[i]) << "image " << i;
        }
    }
}

// Item i carries image i and data 100 + i, so a mixed-up index shows in the replies: item 1 must
// answer 101, and item 2 image 2 with indent 1.
TEST(ComboBoxEx, InsertItemWithImageIndentAndData)
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.controls = {control(1006, ControlKind::ComboBoxEx, 5, 5, 150, 100, u"", CBS_DROPDOWNLIST | WS_TABSTOP)};
    ProbeDialog dlg(t);
    HWND h = dlg.open();
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
    image_list_add(il, strip(), RGB(255, 0, 255));
    // Image 2 becomes overlay number 1. Items name an overlay by that number, not by the image's
    // index, which is why item 2 sets iOverlay to 1.
    ImageList_SetOverlayImage(il, 2, 1);
    // The reply is the list that was set before, so 0 here means there was none.
    EXPECT_EQ(dlg.SendDlgItemMessage(1006, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il)), 0);
    const char16_t* names[] = {u"全体", u"基礎", u"躯体"};
    for (int i = 0; i < 3; ++i) {
        COMBOBOXEXITEMW item{};
        // The mask says which fields of the item count; a field without its flag would be ignored.
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM | CBEIF_OVERLAY;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(names[i]);
        item.iImage = item.iSelectedImage = i;
        item.iIndent = i == 0 ? 0 : 1;
        item.iOverlay = i == 2 ? 1 : 0;
        item.lParam = 100 + i;
        EXPECT_EQ(dlg.SendDlgItemMessage(1006, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), i);
    }
    EXPECT_EQ(dlg.SendDlgItemMessage(1006, CB_GETCOUNT), 3);
    EXPECT_EQ(dlg.SendDlgItemMessage(1006, CB_GETITEMDATA, 1), 101);
    char16_t buf[16] = {};
    COMBOBOXEXITEMW get{};
    get.mask = CBEIF_TEXT | CBEIF_INDENT | CBEIF_IMAGE;
    get.iItem = 2;
    // On reading, the caller owns the text buffer and cchTextMax gives its size in characters,
    // including the closing zero.
    get.pszText = buf;
    get.cchTextMax = 16;
    EXPECT_TRUE(dlg.SendDlgItemMessage(1006, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(std::u16string(buf), u"躯体");
    EXPECT_EQ(get.iIndent, 1);
    EXPECT_EQ(get.iImage, 2);
    dlg.SendDlgItemMessage(1006, CB_SETCURSEL, 2);
    EXPECT_EQ(window_text(GetDlgItem(h, 1006)), u"躯体");
    // The window goes before the image list its combo box was given.
    DestroyWindow(h);
    ImageList_Destroy(il);
}

#ifdef PLATFORM_UI_HAVE_GDI

// Image 2 is drawn at x = 16, so target (24, 8) is its pixel (8, 8), blue, and (17, 1) is its
// keyed-out ground, where the white must survive. (4, 4) lies left of the drawn image.
TEST(ImageList, DrawsThroughADeviceContextKeepingTransparentPixels)
{
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
    HBITMAP bmp = platform::CreateBitmapFromImage(strip());
    EXPECT_EQ(ImageList_AddMasked(il, bmp, RGB(255, 0, 255)), 0);
    // The list must hold its own copy of the pixels, since the bitmap is gone before anything is
    // drawn.
    DeleteObject(bmp);
    QImage target(32, 16, QImage::Format_ARGB32);
    target.fill(Qt::white);
    HDC dc = platform::CreateDCForPaintDevice(&target);
    EXPECT_TRUE(ImageList_Draw(il, 2, dc, 16, 0, ILD_TRANSPARENT));
    DeleteDC(dc);
    EXPECT_EQ(target.pixelColor(24, 8), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(17, 1), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(4, 4), QColor(Qt::white));
    ImageList_Destroy(il);
}

TEST(OwnerDraw, ListBoxItemsAreMeasuredAndDrawnByTheParent)
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 120;
    t.controls = {control(105, ControlKind::ListBox, 5, 5, 150, 100, u"",
                          LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL)};
    ProbeDialog dlg(t);
    std::vector<UINT> drawn;
    int measured = 0;
    // Both handlers are set before open(), because the height is already asked for while the
    // dialog opens.
    dlg.measure_handler = [&](int id, MEASUREITEMSTRUCT* mis) {
        EXPECT_EQ(id, 105);
        EXPECT_EQ(mis->CtlType, ODT_LISTBOX);
        mis->itemHeight = 18;
        ++measured;
        return true;
    };
    dlg.draw_handler = [&](int, DRAWITEMSTRUCT* dis) {
        drawn.push_back(dis->itemID);
        EXPECT_EQ(dis->CtlType, ODT_LISTBOX);
        EXPECT_EQ(dis->rcItem.bottom - dis->rcItem.top, 18);
        // The colour depends on the item's data, so the red row proves that the value 7 set on
        // item 1 reaches the drawing call.
        HBRUSH brush = CreateSolidBrush(dis->itemData == 7 ? RGB(255, 0, 0) : RGB(0, 128, 0));
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
        return true;
    };
    HWND h = dlg.open();
    EXPECT_EQ(measured, 1);  // once, before the dialog initialises
    EXPECT_EQ(dlg.SendDlgItemMessage(105, LB_GETITEMHEIGHT), 18);
    for (const char16_t* s : {u"実線", u"破線", u"点線"})
        dlg.SendDlgItemMessage(105, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    dlg.SendDlgItemMessage(105, LB_SETITEMDATA, 1, 7);

    auto* list = qobject_cast<QListWidget*>(ui_test::control(h, 105));
    QApplication::processEvents();
    // Grabbing paints the viewport into an image, and visualItemRect uses the same viewport
    // coordinates, so the row centres can be looked up in it directly.
    const QImage shot = list->viewport()->grab().toImage();
    const QRect second = list->visualItemRect(list->item(1));
    const QRect first = list->visualItemRect(list->item(0));
    EXPECT_EQ(second.height(), 18);
    EXPECT_EQ(shot.pixelColor(second.center()), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(first.center()), QColor(0, 128, 0));
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 1u), drawn.end());
}

#endif

}  // namespace

#ifdef PLATFORM_UI_HAVE_GDI
namespace {

TEST(OwnerDraw, ListBoxAsksItsParentForColours)
{
    DialogTemplate t;
    t.cx = 120;
    t.cy = 80;
    t.controls = {control(110, ControlKind::ListBox, 5, 5, 100, 60)};
    struct Gray : ProbeDialog {
        using ProbeDialog::ProbeDialog;
        bool OnMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) override
        {
            // The answer to the colour request is a brush handle passed as the message result. It
            // is a stock brush, so nobody has to delete it.
            if (msg != WM_CTLCOLORLISTBOX) return false;
            result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
            return true;
        }
    } dlg(t);
    HWND h = dlg.open();
    auto* list = qobject_cast<QListWidget*>(ui_test::control(h, 110));
    list->viewport()->grab();
    const QImage shot = list->viewport()->grab().toImage();
    // The list has no items, so a point 3 pixels above the bottom edge shows plain background in
    // the brush's light gray.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 3), QColor(0xC0, 0xC0, 0xC0));
}

}  // namespace
#endif

#ifdef PLATFORM_UI_HAVE_GDI

namespace {

// An owner-drawn report row comes as one rectangle across its columns, not cell by cell: two
// columns of 60 give a width of 120.
TEST(OwnerDraw, ReportListRowsAreDrawnWhole)
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 100;
    t.controls = {control(1154, ControlKind::ListView, 5, 5, 180, 80, u"", LVS_REPORT | LVS_OWNERDRAWFIXED)};
    ProbeDialog dlg(t);
    std::vector<RECT> rows;
    dlg.measure_handler = [](int, MEASUREITEMSTRUCT* mis) {
        EXPECT_EQ(mis->CtlType, ODT_LISTVIEW);
        mis->itemHeight = 20;
        return true;
    };
    dlg.draw_handler = [&](int, DRAWITEMSTRUCT* dis) {
        EXPECT_EQ(dis->CtlType, ODT_LISTVIEW);
        rows.push_back(dis->rcItem);
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
        return true;
    };
    HWND h = dlg.open();
    HWND lv = GetDlgItem(h, 1154);
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW col{LVCF_WIDTH, 0, 60, nullptr, 0, 0};
        SendMessage(lv, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
    }
    LVITEMW it{};
    SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    auto* table = qobject_cast<QTableWidget*>(lv->widget());
    QApplication::processEvents();
    const QImage shot = table->viewport()->grab().toImage();
    // Stops here if nothing was drawn, since rows[0] is read next.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].right - rows[0].left, 120);  // both columns
    EXPECT_EQ(rows[0].bottom - rows[0].top, 20);
    // x = 90 falls in the second column (60 to 119) and y = 10 halfway down the 20-pixel row, so
    // red there means the fill was not cut off at the first column.
    EXPECT_EQ(shot.pixelColor(90, 10), QColor(255, 0, 0));
}

}  // namespace
#endif
