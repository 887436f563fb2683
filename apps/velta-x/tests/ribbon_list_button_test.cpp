// The command bar's lists of drawn choices with labels: the cell size from the pictures and the
// labels measured with the bar's font, measuring at the first drop-down and again after a
// clear, and a choice drawn on the recording device context.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/window.h>

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>

#include "main_frame.h"
#include "main_frame_images.h"
#include "ribbon_list_button.h"
#include "view_fixture.h"

using namespace veltax_test;
using apps_common::CRibbonListButton;

namespace {

class RibbonListTest : public ViewHostTest {
protected:
    CRibbonListButton& list(UINT id)
    {
        auto* found = frame_->m_wndRibbonBar.FindByIDAs<CRibbonListButton>(id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Opens and closes the list's drop-down as a click does; answers the first cell's size.
    QSize drop_down(CRibbonListButton& l)
    {
        l.ShowDropDown();
        platform::ui::pump_messages();
        QMenu* menu = static_cast<QToolButton*>(l.widget())->menu();
        auto* cell = menu->findChild<QWidget*>(QStringLiteral("item-0"));
        const QSize size = cell ? cell->size() : QSize();
        menu->close();
        return size;
    }
};

TEST_F(RibbonListTest, TheFrameBuildsItsSixListsWithPicturesAndLabelsBeside)
{
    start();
    const std::pair<UINT, int> lists[] = {{40094, 10}, {40052, 5}, {40135, 10}, {40136, 6}, {35062, 10}, {35056, 6}};
    for (const auto& [id, count] : lists) {
        CRibbonListButton& l = list(id);
        EXPECT_EQ(l.GetCount(), count) << id;
        EXPECT_EQ(static_cast<int>(l.GetLabels().size()), count) << id;
        EXPECT_TRUE(l.IsRightAlignedText()) << id;
        EXPECT_GT(l.GetIconSize().cx, 0) << id;
    }
    EXPECT_EQ(list(40094).GetIconSize().cx, 96);
    EXPECT_EQ(list(40094).GetIconSize().cy, 16);
}

TEST_F(RibbonListTest, ACopyTakesThePicturesLabelsTextPlaceAndMeasuredSize)
{
    start();
    CRibbonListButton& widths = list(40094);
    drop_down(widths);
    widths.SetRightAlignedText(FALSE);
    CRibbonListButton copy(1, u"copy", -1, -1, nullptr, 0, {});
    copy.CopyFrom(widths);
    EXPECT_EQ(copy.GetLabels(), widths.GetLabels());
    EXPECT_EQ(copy.GetCount(), widths.GetCount());
    EXPECT_EQ(copy.GetIconSize().cx, 96);
    EXPECT_FALSE(copy.IsRightAlignedText());
    EXPECT_EQ(copy.GetTextSize().cx, widths.GetTextSize().cx);
    EXPECT_EQ(copy.GetItemSize().cy, widths.GetItemSize().cy);
    widths.SetRightAlignedText(TRUE);
}

TEST_F(RibbonListTest, CellsTakeThePictureAndTheWidestLabelMeasuredAtTheFirstDropDownOnly)
{
    start();
    frame_->main_window()->show();
    CRibbonListButton& widths = list(40094);
    EXPECT_EQ(widths.GetTextSize().cx, 0);
    EXPECT_EQ(widths.GetTextSize().cy, 0);

    const QSize first = drop_down(widths);
    const SIZE text = widths.GetTextSize();
    ASSERT_GT(text.cx, 0);
    ASSERT_GT(text.cy, 0);
    EXPECT_EQ(widths.GetItemSize().cx, 96 + text.cx + 15);
    EXPECT_EQ(widths.GetItemSize().cy, 16);
    // The drop-down's cell has the bar's padding around it.
    EXPECT_EQ(first, QSize(96 + text.cx + 15 + 8, 16 + 4));
    // Labels below the pictures: the picture's width, and the label's height under it.
    widths.SetRightAlignedText(FALSE);
    EXPECT_EQ(widths.GetItemSize().cx, 96);
    EXPECT_EQ(widths.GetItemSize().cy, 16 + text.cy + 2);
    widths.SetRightAlignedText(TRUE);

    // A larger bar font changes nothing until the list is cleared.
    QWidget* bar = frame_->m_wndRibbonBar.widget();
    const QFont before = bar->font();
    QFont large = before;
    large.setPixelSize(40);
    bar->setFont(large);
    drop_down(widths);
    EXPECT_EQ(widths.GetTextSize().cx, text.cx);

    widths.Clear();
    EXPECT_EQ(widths.GetCount(), 0);
    EXPECT_EQ(widths.GetTextSize().cx, 0);
    widths.AddChoices({u"0.1mm", u"0.2mm", u"0.3mm"});
    const QSize again = drop_down(widths);
    EXPECT_GT(widths.GetTextSize().cx, text.cx);
    EXPECT_GT(widths.GetTextSize().cy, text.cy);
    EXPECT_EQ(again.width(), 96 + widths.GetTextSize().cx + 15 + 8);
    bar->setFont(before);
}

TEST_F(RibbonListTest, AChoiceIsDrawnAsItsPictureWithItsLabelBesideOnTheRecordingDc)
{
    start();
    CRibbonListButton& widths = list(40094);
    drop_down(widths);
    const SIZE text = widths.GetTextSize();
    HDC dc = platform::CreateRecordingDC(400, 100);
    platform::frame::ChoiceState highlighted;
    highlighted.highlighted = true;
    widths.DrawChoice(dc, RECT{0, 0, 96 + text.cx + 15, 16}, 7, highlighted, 0x000000);
    const std::string calls = platform::GetRecordedCalls(dc);
    // The ground under the picture, the picture, then the label from 2 + 4 + 96 + 11 on.
    const std::size_t ground = calls.find("FillRect({2,2,102,14}");
    const std::size_t picture = calls.find("TransparentBlt(4, 0, 96, 16");
    const std::size_t label = calls.find("DrawTextW(\"1.5mm\", {113,2,");
    EXPECT_NE(ground, std::string::npos) << calls;
    EXPECT_NE(picture, std::string::npos) << calls;
    EXPECT_NE(label, std::string::npos) << calls;
    EXPECT_TRUE(ground < picture && picture < label) << calls;
    // The text colour is set for the label and given back.
    EXPECT_NE(calls.find("SetTextColor(#000000)"), std::string::npos) << calls;

    // An index past the pictures but highlighted gets a check mark; a choice without a label
    // shows its picture only.
    platform::ClearRecordedCalls(dc);
    widths.DrawChoice(dc, RECT{0, 0, 200, 16}, 12, highlighted, static_cast<COLORREF>(-1));
    const std::string past = platform::GetRecordedCalls(dc);
    EXPECT_NE(past.find("LineTo"), std::string::npos) << past;
    EXPECT_EQ(past.find("DrawText"), std::string::npos) << past;
    DeleteDC(dc);
}

TEST_F(RibbonListTest, PicturesDrawnOnFirstNeedAreThePicturesDrawnAtOnce)
{
    // The bar's galleries and lists draw their pictures when first painted; they must come out
    // as drawing them at start did, at both scales and painted into a strip.
    start();
    using veltax::AttributeChoices;
    const AttributeChoices kinds[] = {
        AttributeChoices::line_widths,       AttributeChoices::line_types,     AttributeChoices::form_line_types,
        AttributeChoices::bar_ends,          AttributeChoices::bar_widths,     AttributeChoices::patterns_solid,
        AttributeChoices::patterns_gradient, AttributeChoices::patterns_hatch, AttributeChoices::patterns_clear,
        AttributeChoices::comment_shapes,    AttributeChoices::text_positions};
    const QSize size(40, 20);
    auto painted = [&](const QIcon& icon) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        icon.paint(&p, QRect(QPoint(0, 0), size));
        return image;
    };
    for (AttributeChoices kind : kinds) {
        const std::vector<QIcon> drawn = veltax::MakeAttributePictures(kind, size);
        const std::vector<QIcon> later = veltax::AttributePicturesOnDemand(kind, size);
        ASSERT_EQ(later.size(), drawn.size()) << static_cast<int>(kind);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            ASSERT_FALSE(drawn[i].isNull());
            for (const QSize at : {size, size * 2, QSize(96, 16)})
                EXPECT_EQ(later[i].pixmap(at, 1.0).toImage(), drawn[i].pixmap(at, 1.0).toImage())
                    << static_cast<int>(kind) << " " << i << " " << at.width();
            EXPECT_EQ(later[i].actualSize(size * 3), drawn[i].actualSize(size * 3));
            EXPECT_EQ(painted(later[i]), painted(drawn[i])) << static_cast<int>(kind) << " " << i;
        }
    }
}

}  // namespace
