// The splash paints its picture with the build number (unless it is still the placeholder) and
// the status line, centred on the screen, and keeps its picture until it is hidden.
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/ui/monitor.h>
#include <platform/ui/window.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include "splash.h"

namespace {

QImage painted(apps_common::CSplash& splash)
{
    QImage image(splash.size().cx, splash.size().cy, QImage::Format_RGB32);
    image.fill(Qt::black);
    HDC dc = platform::CreateDCForPaintDevice(&image);
    splash.Paint(dc);
    DeleteDC(dc);
    return image;
}

bool rows_differ(const QImage& a, const QImage& b, int top, int bottom)
{
    return a.copy(0, top, a.width(), bottom - top) != b.copy(0, top, b.width(), bottom - top);
}

}  // namespace

TEST(Splash, PaintsTheBuildNumberOnlyOnceKnownAndTheStatusLine)
{
    apps_common::CSplash splash;
    splash.Reset();
    ASSERT_TRUE(splash.SetBitmap(apps_common::CreateSplashBitmap()));
    EXPECT_EQ(splash.size().cx, 401);
    EXPECT_EQ(splash.size().cy, 401);
    EXPECT_FALSE(splash.SetBitmap(nullptr));

    const QImage plain = painted(splash);  // "ビルド番号：0000": no build text
    splash.SetBuildText(u"ビルド番号：1234");
    const QImage with_build = painted(splash);
    EXPECT_TRUE(rows_differ(plain, with_build, 140, 165));
    EXPECT_FALSE(rows_differ(plain, with_build, 375, 401));

    splash.SetStatusText(u"ブラウザ初期化中...");
    const QImage with_status = painted(splash);
    EXPECT_TRUE(rows_differ(with_build, with_status, 375, 401));
    EXPECT_FALSE(rows_differ(with_build, with_status, 0, 370));
    // A shorter line leaves nothing of a longer one.
    splash.SetStatusText(u"");
    EXPECT_EQ(painted(splash), with_build);
}

TEST(Splash, ShowsCentredAndPaintsUntilHidden)
{
    apps_common::CSplash splash;
    splash.Reset();
    ASSERT_TRUE(splash.SetBitmap(apps_common::CreateSplashBitmap()));
    HWND hwnd = splash.Show();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(hwnd, &r));
    EXPECT_EQ(r.right - r.left, 401);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 401) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 401) / 2);

    // A close message takes the window; the picture stays for painting until the splash is hidden.
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    platform::ui::pump_messages();
    EXPECT_EQ(splash.hwnd(), nullptr);
    EXPECT_EQ(splash.size().cx, 401);
    splash.Hide();
    EXPECT_EQ(splash.size().cx, 0);
}

// Each status line shows on the window as soon as it is set, the whole picture as a paint of the
// splash makes it.
TEST(Splash, TheWindowShowsEachStatusLineAsSoonAsItIsSet)
{
    apps_common::CSplash splash;
    splash.Reset();
    ASSERT_TRUE(splash.SetBitmap(apps_common::CreateSplashBitmap()));
    splash.SetBuildText(u"ビルド番号：1234");
    HWND hwnd = splash.Show();
    ASSERT_NE(hwnd, nullptr);
    const auto shown = [hwnd] { return hwnd->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const std::u16string_view lines[] = {u"設定読み込み中...", u"ブラウザ初期化中...", u""};
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        splash.SetStatusText(lines[i]);
        EXPECT_EQ(shown(), painted(splash)) << "line " << i;
    }
    splash.Hide();
}

// The picture with its build number is kept between paints: what each paint shows is still what a
// splash painting its texts for the first time shows, after the status line, the build number or
// the picture changed.
TEST(Splash, PaintsAsAFreshSplashAfterEachChange)
{
    const auto fresh = [](std::u16string_view build, std::u16string_view status) {
        apps_common::CSplash splash;
        splash.Reset();
        splash.SetBitmap(apps_common::CreateSplashBitmap());
        splash.SetBuildText(build);
        splash.SetStatusText(status);
        return painted(splash);
    };
    apps_common::CSplash splash;
    splash.Reset();
    ASSERT_TRUE(splash.SetBitmap(apps_common::CreateSplashBitmap()));
    splash.SetBuildText(u"ビルド番号：1234");
    splash.SetStatusText(u"設定読み込み中...");
    EXPECT_EQ(painted(splash), fresh(u"ビルド番号：1234", u"設定読み込み中..."));
    splash.SetStatusText(u"ブラウザ初期化中...");
    EXPECT_EQ(painted(splash), fresh(u"ビルド番号：1234", u"ブラウザ初期化中..."));
    splash.SetBuildText(u"ビルド番号：5678");
    EXPECT_EQ(painted(splash), fresh(u"ビルド番号：5678", u"ブラウザ初期化中..."));

    // Another picture: the texts go on it.
    QImage white(401, 401, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(splash.SetBitmap(platform::CreateBitmapFromImage(white)));
    const QImage on_white = painted(splash);
    EXPECT_EQ(on_white.pixelColor(200, 20), QColor(Qt::white));
    EXPECT_TRUE(rows_differ(on_white, fresh(u"ビルド番号：5678", u"ブラウザ初期化中..."), 0, 401));
    EXPECT_TRUE(rows_differ(on_white, QImage(white).convertToFormat(QImage::Format_RGB32), 140, 165));
}
