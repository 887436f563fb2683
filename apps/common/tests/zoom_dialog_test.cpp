// The zoom dialog: where it opens, the slider's ends and the 100% button.
#include <platform/testing/when_shown.h>
#include <platform/ui/window.h>

#include <QAbstractSlider>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "zoom_dialog.h"

namespace {

using apps_common::OpticalZoomDlg;
using platform::testing::when_shown;

// Each test registers a callback with when_shown and then enters DoModal, so the callback works on
// the dialog while its modal loop runs and ends that loop by pressing a button. What the callback
// reads goes into locals, which are checked once DoModal has returned. m_nZoom carries the zoom
// into the dialog and back out.
class ZoomDialog : public ::testing::Test {
protected:
    // A quit request left by an earlier test would end the next modal loop at once.
    void SetUp() override
    {
        platform::ui::pump_messages();
        QEventLoop absorb;
        QTimer::singleShot(0, &absorb, &QEventLoop::quit);
        absorb.exec();
    }
};

QAbstractSlider* slider_of(QDialog* d)
{
    // Controls are found by Qt object name, which is the control's id written in decimal.
    return d->findChild<QAbstractSlider*>(QString::number(OpticalZoomDlg::kSlider));
}

void press(QDialog* d, int id)
{
    auto* b = d->findChild<QPushButton*>(QString::number(id));
    // ASSERT_TRUE returns from press alone, so a calling callback goes on to its next line.
    ASSERT_TRUE(b) << id;
    b->click();
}

TEST_F(ZoomDialog, OpensUnderThePaneWithTheZoomAndTheSliderEndsShowTheirPercent)
{
    OpticalZoomDlg dlg;
    dlg.m_rcPane = RECT{300, 200, 380, 222};
    dlg.m_nZoom = 75;
    RECT at{};
    std::u16string first, at_min, at_max;
    int range_min = 0, range_max = 0, pos = 0;
    when_shown([&](QDialog* d) {
        GetWindowRect(dlg.hwnd(), &at);
        first = dlg.GetDlgItemText(OpticalZoomDlg::kValue);
        pos = static_cast<int>(dlg.SendDlgItemMessage(OpticalZoomDlg::kSlider, TBM_GETPOS));
        range_min = static_cast<int>(dlg.SendDlgItemMessage(OpticalZoomDlg::kSlider, TBM_GETRANGEMIN));
        range_max = static_cast<int>(dlg.SendDlgItemMessage(OpticalZoomDlg::kSlider, TBM_GETRANGEMAX));
        QAbstractSlider* s = slider_of(d);
        ASSERT_TRUE(s);
        // The user drags the slider to either end.
        s->triggerAction(QAbstractSlider::SliderToMaximum);
        at_max = dlg.GetDlgItemText(OpticalZoomDlg::kValue);
        s->triggerAction(QAbstractSlider::SliderToMinimum);
        at_min = dlg.GetDlgItemText(OpticalZoomDlg::kValue);
        press(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The dialog hangs from the pane's lower left corner: left 300 and bottom 222 of m_rcPane
    // become its left and top.
    EXPECT_EQ(at.left, 300);
    EXPECT_EQ(at.top, 222);
    EXPECT_EQ(first, u"75%");
    EXPECT_EQ(pos, 75);
    EXPECT_EQ(range_min, 10);
    EXPECT_EQ(range_max, 200);
    EXPECT_EQ(at_max, u"200%");
    EXPECT_EQ(at_min, u"10%");
    // The slider went to its maximum first and its minimum last, so OK leaves 10.
    EXPECT_EQ(dlg.m_nZoom, 10);
}

TEST_F(ZoomDialog, TheHundredButtonResetsSliderAndTextAndCancelKeepsTheLastZoom)
{
    OpticalZoomDlg dlg;
    dlg.m_nZoom = 160;
    std::u16string text;
    int pos = 0;
    when_shown([&](QDialog* d) {
        press(d, OpticalZoomDlg::kReset);
        text = dlg.GetDlgItemText(OpticalZoomDlg::kValue);
        pos = static_cast<int>(dlg.SendDlgItemMessage(OpticalZoomDlg::kSlider, TBM_GETPOS));
        press(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(text, u"100%");
    EXPECT_EQ(pos, 100);
    // Cancel does not bring back 160: the zoom follows the reset button at once, so callers must
    // look at DoModal's result.
    EXPECT_EQ(dlg.m_nZoom, 100);
}

}  // namespace
