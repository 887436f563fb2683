// The form's paper: the standard sizes by kind, the paper galleries' items measured once, and the
// paper dialog over the real form view control and its printer service: the custom entry with
// the form's size, a listed paper, and the corrections of OK.
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/screenshot.h>

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include "paper_dlg.h"
#include "paper_size.h"
#include "tablonx_fixture.h"
#include "tablonx_ids.h"

namespace {

using namespace tablonx;
using namespace tablonx_test;
using platform::testing::when_shown;

// Sizes are in tenths of a millimetre: kind 4 turned landscape gives 2970 × 2100, the 297 × 210 mm
// its gallery item shows. Landscape puts the longer side in cx, portrait in cy. In the cases here
// kinds 0 to 5 are A sizes and 6 to 11 B sizes, so kind 6 is the B gallery's first item and 11 its
// last.
TEST(PaperSize, KindsGiveTheirSidesTurnedByOrientationAndOtherKindsNothing)
{
    struct Case {
        int kind;
        bool landscape;
        LONG cx, cy;
    };
    // The last three cases sit just outside the valid kinds: 12 is one past the last and -1 one
    // below the first. An unknown kind gives 0 × 0 in either orientation, so a caller can tell it
    // from a real paper.
    const Case cases[] = {
        {4, true, 2970, 2100},  {4, false, 2100, 2970},  {0, false, 8400, 11880},
        {5, false, 1485, 2100}, {6, true, 14560, 10280}, {11, false, 1820, 2570},
        {12, false, 0, 0},      {12, true, 0, 0},        {-1, false, 0, 0},
    };
    for (const Case& c : cases) {
        const SIZE s = PaperSizeFromKind(c.kind, c.landscape);
        EXPECT_EQ(s.cx, c.cx) << c.kind << " " << c.landscape;
        EXPECT_EQ(s.cy, c.cy) << c.kind << " " << c.landscape;
    }
}

TEST(PaperSize, GalleryItemListsInOrderWithTheirTwoLines)
{
    const auto a = PaperItemsA(), b = PaperItemsB(), o = OrientationItems();
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), 6u);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(a[0].title, u"A0版");
    EXPECT_EQ(a[0].description, u"1,188 × 840 mm");
    EXPECT_EQ(a[4].description, u"297 × 210 mm");
    EXPECT_EQ(b[0].description, u"1,456 × 1,028 mm");
    EXPECT_EQ(b[5].title, u"B5版");
    EXPECT_EQ(o[0].title, u"横向き");
    EXPECT_EQ(o[1].description, u"縦方向が長い用紙");
    // A negative lfHeight asks GDI for a character height rather than a cell height, and weight
    // 700 is bold.
    EXPECT_EQ(a[0].description_font.lfHeight, -12);
    EXPECT_EQ(a[0].title_font.lfWeight, 700);
    // Height 0 marks an item not measured yet; the gallery fills it in when its popup first opens.
    EXPECT_EQ(a[0].height, 0);
}

class PaperGallery : public TablonXTest {};

// Adding groups measures nothing. The first OnShowPopupMenu fills in the shared width and height
// and each item's own height, and later openings reuse them, which measure_count makes visible.
TEST_F(PaperGallery, ItemsAreMeasuredAtTheFirstOpeningOnlyAndAgainAfterAClear)
{
    CPaperSizeButton gallery(ID_PAPER_SIZE, u"用紙サイズ", 0, 0);
    gallery.AddGroup(u"A版", PaperItemsA());
    gallery.AddGroup(u"B版", PaperItemsB());
    EXPECT_EQ(gallery.GetCount(), 12);
    EXPECT_EQ(gallery.measured_width(), 0);

    gallery.OnShowPopupMenu();
    EXPECT_EQ(gallery.measure_count(), 1);
    EXPECT_GT(gallery.measured_width(), 0);
    EXPECT_GT(gallery.measured_height(), 0);
    for (std::size_t i = 0; i < gallery.items().size(); ++i)
        EXPECT_GT(gallery.items()[i].height, 0) << i;
    // The cell: the picture's width and 15 more than the widest text; the picture's height, or
    // the two lines' with their margins when they are higher.
    const SIZE cell = gallery.GetItemSize();
    EXPECT_EQ(cell.cx, CPaperSizeButton::kImageWidth + 15 + gallery.measured_width());
    EXPECT_EQ(cell.cy, std::max(CPaperSizeButton::kImageHeight, gallery.measured_height() + 4));

    gallery.OnShowPopupMenu();
    EXPECT_EQ(gallery.measure_count(), 1);

    // A copy takes what was measured; an emptied gallery measures its new items again.
    CPaperSizeButton copy;
    copy.CopyFrom(gallery);
    copy.OnShowPopupMenu();
    // The copy never measured anything itself, so its own counter stays 0 although its cells are
    // as wide as the source's.
    EXPECT_EQ(copy.measure_count(), 0);
    EXPECT_EQ(copy.GetItemSize().cx, cell.cx);
    gallery.Clear();
    gallery.AddGroup({}, OrientationItems());
    gallery.OnShowPopupMenu();
    // Clear drops the measurements but not the counter, so the new items bring it from 1 to 2.
    EXPECT_EQ(gallery.measure_count(), 2);
    EXPECT_EQ(gallery.GetCount(), 2);
}

TEST_F(PaperGallery, EachItemShowsItsPaperBesideItsTitleAndDescription)
{
    // The size gallery's A series and the orientation gallery, one item a row in cells padded as
    // the bar pads them, the second row highlighted as under the pointer.
    CPaperSizeButton sizes(ID_PAPER_SIZE, u"用紙サイズ", 0, 0), turns(ID_PAPER_ORIENTATION, u"印刷の向き", 0, 0);
    sizes.AddGroup(u"A版", PaperItemsA());
    turns.AddGroup({}, OrientationItems());
    // Both galleries are opened before any cell size is read, because GetItemSize depends on the
    // measured text; without this the image and its rows would be laid out from zero text sizes.
    sizes.OnShowPopupMenu();
    turns.OnShowPopupMenu();
    using platform::frame::ListButtonElement;
    const auto padded = [](const CPaperSizeButton& g) {
        const SIZE item = g.GetItemSize();
        return SIZE{item.cx + 2 * ListButtonElement::kCellPaddingX, item.cy + 2 * ListButtonElement::kCellPaddingY};
    };
    const SIZE a = padded(sizes), b = padded(turns);
    // As wide as the wider gallery's cells and as high as all rows stacked: six of the sizes
    // gallery and two of the orientation gallery, each with its own cell height.
    QImage image(static_cast<int>(std::max(a.cx, b.cx)),
                 static_cast<int>(a.cy) * sizes.GetCount() + static_cast<int>(b.cy) * turns.GetCount(),
                 QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it has to be filled before the
    // items are drawn over it.
    image.fill(Qt::white);
    HDC dc = platform::CreateDCForPaintDevice(&image);
    ASSERT_TRUE(dc);
    LONG top = 0;
    for (CPaperSizeButton* gallery : {&sizes, &turns})
        for (int i = 0; i < gallery->GetCount(); ++i) {
            const SIZE cell = padded(*gallery);
            const RECT r{0, top, cell.cx, top + cell.cy};
            platform::frame::ChoiceState state;
            state.highlighted = gallery == &sizes && i == 1;
            gallery->DrawChoice(dc, r, i, state, static_cast<COLORREF>(-1));
            top += cell.cy;
        }
    // The DC draws on image, so it is given up before the pixels are saved or compared.
    DeleteDC(dc);

    const QString golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/paper_gallery.png"));
    // When goldens are being updated the drawing becomes the new golden and the test ends here,
    // with nothing compared.
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(image.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    // A PNG may load in another pixel format than the drawing's, so the golden is converted to
    // RGB32 first.
    const auto result = platform::ui::compare_images(image, expected.convertToFormat(QImage::Format_RGB32),
                                                     {.channel = 48, .pixels = 100}, "paper_gallery");
    EXPECT_TRUE(result.passed) << result.message;
}

// Tests here drive a modal dialog. The call that opens it does not return until it closes, so
// when_shown has to be given its callback beforehand, and that callback must press a button to end
// the dialog.
class PaperDialog : public TablonXTest {
protected:
    void SetUp() override
    {
        TablonXTest::SetUp();
        ASSERT_TRUE(control());
        control()->get_PaperWidth(&width_);
        control()->get_PaperHeight(&height_);
    }
    // The dialog's widgets carry their numeric control id as Qt object name, so the OK button,
    // IDOK, is found under "1".
    static QLineEdit* edit(QDialog* d, int id) { return d->findChild<QLineEdit*>(QString::number(id)); }
    static QComboBox* list(QDialog* d) { return d->findChild<QComboBox*>(QString::number(CPaperDlg::kPaperList)); }
    static void press(QDialog* d, int id)
    {
        auto* b = d->findChild<QPushButton*>(QString::number(id));
        ASSERT_TRUE(b) << id;
        b->click();
    }
    // Types the two sides and presses OK; the paper chosen.
    SIZE ok_with(const QString& w, const QString& h)
    {
        // Capturing w and h by reference is sound because the callback runs inside ChoosePaper,
        // before this function returns.
        when_shown([&](QDialog* d) {
            edit(d, CPaperDlg::kWidth)->setText(w);
            edit(d, CPaperDlg::kHeight)->setText(h);
            press(d, IDOK);
        });
        return ChoosePaper(control());
    }
    // Texts of the message boxes shown so far, in order. The caption is checked with EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::vector<std::u16string> corrections() const
    {
        std::vector<std::u16string> out;
        for (const auto& b : ui_->boxes) {
            EXPECT_EQ(b.caption, u"用紙サイズ");
            out.push_back(b.text);
        }
        return out;
    }

    // The form's paper before the test touches it, in tenths of a millimetre.
    LONG width_ = 0, height_ = 0;
};

TEST_F(PaperDialog, OpensOnTheCustomEntryAndAListedPaperDisablesTheFields)
{
    CPaperDlg dlg;
    dlg.m_pView = platform::ComPtr<ITablonView>(control());
    // Each flag starts as the opposite of what is expected, and count at 0, so the checks below
    // fail if the callback never ran.
    int count = 0, current = -1;
    bool enabled = false, listed_enabled = true, back_enabled = false;
    std::u16string w, h, listed_w, listed_h, back_w;
    LONG paper_w = 0, paper_h = 0;
    when_shown([&](QDialog* d) {
        QComboBox* papers = list(d);
        ASSERT_TRUE(papers);
        count = papers->count();
        current = papers->currentIndex();
        enabled = dlg.GetDlgItem(CPaperDlg::kWidth) && IsWindowEnabled(dlg.GetDlgItem(CPaperDlg::kWidth)) &&
                  IsWindowEnabled(dlg.GetDlgItem(CPaperDlg::kHeight));
        w = dlg.GetDlgItemText(CPaperDlg::kWidth);
        h = dlg.GetDlgItemText(CPaperDlg::kHeight);
        // The user picks the first listed paper.
        papers->setCurrentIndex(0);
        listed_enabled = IsWindowEnabled(dlg.GetDlgItem(CPaperDlg::kWidth));
        listed_w = dlg.GetDlgItemText(CPaperDlg::kWidth);
        listed_h = dlg.GetDlgItemText(CPaperDlg::kHeight);
        // And the custom entry again: the last shown size, to be typed over.
        papers->setCurrentIndex(count - 1);
        back_enabled = IsWindowEnabled(dlg.GetDlgItem(CPaperDlg::kWidth));
        back_w = dlg.GetDlgItemText(CPaperDlg::kWidth);
        press(d, IDCANCEL);
    });
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(dlg.m_pView);  // let go when it closed

    // The custom entry comes last, after at least one listed paper.
    ASSERT_GT(count, 1);
    EXPECT_EQ(current, count - 1);
    EXPECT_EQ(dlg.m_nCustom, count - 1);
    EXPECT_TRUE(enabled);
    // Tenths of a millimetre to the whole millimetres the fields show: 2970 becomes "297". The
    // digits are plain ASCII, so copying them char by char to UTF-16 is enough.
    auto mm = [](LONG v) {
        const std::string s = std::to_string(v / 10);
        return std::u16string(s.begin(), s.end());
    };
    EXPECT_EQ(w, mm(width_));
    EXPECT_EQ(h, mm(height_));

    ComPtr<IUnknown> unknown;
    ASSERT_EQ(control()->get_PrintService(unknown.put()), S_OK);
    ComPtr<ISpooleryService> service;
    ASSERT_EQ(unknown->QueryInterface(IID_ISpooleryService, service.put_void()), S_OK);
    // Index 0 of the print service is the dialog's first list entry, so its size is what the
    // disabled fields must have shown.
    ASSERT_EQ(service->GetLogPaperSize(0, &paper_w, &paper_h), S_OK);
    EXPECT_FALSE(listed_enabled);
    EXPECT_EQ(listed_w, mm(paper_w));
    EXPECT_EQ(listed_h, mm(paper_h));
    EXPECT_TRUE(back_enabled);
    // Returning to the custom entry keeps the listed paper's width and does not bring back the
    // form's own.
    EXPECT_EQ(back_w, mm(paper_w));
    EXPECT_TRUE(ui_->boxes.empty());
}

// Each side may be 10 to 3200 mm, both ends included, and is corrected on its own. "5" is raised
// to 100 tenths and "4000" lowered to 32000, giving two messages; "10" and "3200" pass without
// one. Empty text and "abc" end at the minimum with a message, like a value that is too small.
TEST_F(PaperDialog, OkCorrectsEachSideOutsideTheRangeWithOneMessageEach)
{
    const std::u16string corrected = u"指定した用紙の幅が規定の範囲外のため自動的に修正されました";
    struct Case {
        QString w, h;
        LONG cx, cy;
        std::size_t messages;
    };
    const Case cases[] = {
        {QStringLiteral("5"), QStringLiteral("4000"), 100, 32000, 2},
        {QStringLiteral(""), QStringLiteral("-20"), 100, 100, 2},
        {QStringLiteral("abc"), QStringLiteral("297"), 100, 2970, 1},
        {QStringLiteral("300"), QStringLiteral("200"), 3000, 2000, 0},
        {QStringLiteral("10"), QStringLiteral("3200"), 100, 32000, 0},
    };
    for (const Case& c : cases) {
        // The recorded boxes outlive a round, so they are cleared or the next case would count
        // earlier messages.
        ui_->boxes.clear();
        const SIZE chosen = ok_with(c.w, c.h);
        EXPECT_EQ(chosen.cx, c.cx) << c.w.toStdString() << " " << c.h.toStdString();
        EXPECT_EQ(chosen.cy, c.cy) << c.w.toStdString() << " " << c.h.toStdString();
        // Comparing with a vector of that many equal texts checks the number and the wording at
        // once.
        EXPECT_EQ(corrections(), std::vector<std::u16string>(c.messages, corrected));
    }
}

TEST_F(PaperDialog, TheMenuCommandSetsTheFormsPaperAndCancelLeavesIt)
{
    when_shown([](QDialog* d) { press(d, IDCANCEL); });
    send(ID_PAPER_OTHER);
    LONG w = 0, h = 0;
    control()->get_PaperWidth(&w);
    EXPECT_EQ(w, width_);

    // The answer is queued before the command is sent, since the question about the fonts comes up
    // while send is still running.
    ui_->answers.push_back(IDNO);  // the fonts keep their size
    when_shown([](QDialog* d) {
        edit(d, CPaperDlg::kWidth)->setText(QStringLiteral("300"));
        edit(d, CPaperDlg::kHeight)->setText(QStringLiteral("200"));
        press(d, IDOK);
    });
    send(ID_PAPER_OTHER);
    control()->get_PaperWidth(&w);
    control()->get_PaperHeight(&h);
    EXPECT_EQ(w, 3000);
    EXPECT_EQ(h, 2000);
}

}  // namespace
