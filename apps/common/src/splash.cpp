// The start-up splash (see splash.h).
#include "splash.h"

#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/qt.h>
#include <platform/ui/monitor.h>
#include <platform/ui/window.h>

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "common_strings.h"

namespace apps_common {

namespace {

constexpr int kSplashPictureSize = 401;
constexpr POINT kBuildTextAt{147, 142};
constexpr POINT kStatusTextAt{10, 380};
constexpr LONG kSplashFontHeight = 18;

}  // namespace

CSplash::~CSplash()
{
    Hide();
}

void CSplash::Reset()
{
    Hide();
    build_text_ = strings::kBuildTextInitial;
    status_text_.clear();
    history_.clear();
}

void CSplash::SetBuildText(std::u16string_view text)
{
    if (text == build_text_) return;
    build_text_ = std::u16string(text);
    drop_labelled_picture();
}

BOOL CSplash::SetBitmap(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return FALSE;
    drop_labelled_picture();
    if (bitmap_ && bitmap_ != bitmap) DeleteObject(bitmap_);
    bitmap_ = bitmap;
    width_ = bm.bmWidth;
    height_ = bm.bmHeight;
    return TRUE;
}

HWND CSplash::Show()
{
    if (hwnd_) return hwnd_;
    const int cx = std::max(width_, 1), cy = std::max(height_, 1);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - cx) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - cy) / 2;
    hwnd_ =
        platform::ui::create_window(nullptr, RECT{x, y, x + cx, y + cy}, WS_POPUP,
                                    [this](HWND h, UINT m, WPARAM w, LPARAM l) { return SplashWndProc(h, m, w, l); });
    if (!hwnd_) return nullptr;
    QWidget* widget = hwnd_->widget();
    widget->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    widget->setWindowTitle(QStringLiteral("Banner"));
    widget->setGeometry(x, y, cx, cy);
    widget->setCursor(Qt::WaitCursor);
    if (!font_) {
        LOGFONTW lf{};
        lf.lfHeight = kSplashFontHeight;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::copy_n(strings::kSplashFont, std::char_traits<char16_t>::length(strings::kSplashFont), lf.lfFaceName);
        font_ = CreateFontIndirect(&lf);
        drop_labelled_picture();
    }
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    return hwnd_;
}

void CSplash::Hide()
{
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    release_drawing_state();
}

void CSplash::release_drawing_state()
{
    drop_labelled_picture();
    if (bitmap_) DeleteObject(bitmap_);
    if (font_) DeleteObject(font_);
    bitmap_ = nullptr;
    font_ = nullptr;
    width_ = height_ = 0;
}

void CSplash::SetStatusText(std::u16string_view text)
{
    status_text_ = std::u16string(text);
    history_.push_back(status_text_);
    // The new line is drawn on the window at once, whole picture and all: invalidating the window
    // as well would only have it painted a second time, the same, by the events below.
    bool drawn = false;
    if (hwnd_ && bitmap_) {
        if (HDC dc = GetDC(hwnd_)) {
            Paint(dc);
            ReleaseDC(hwnd_, dc);
            drawn = true;
        }
    }
    if (hwnd_ && !drawn) InvalidateRect(hwnd_, nullptr, TRUE);
    // Lets a desktop session show the new line before the next step of start-up runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CSplash::drop_labelled_picture()
{
    if (labelled_) DeleteObject(labelled_);
    if (canvas_) DeleteObject(canvas_);
    labelled_ = nullptr;
    canvas_ = nullptr;
}

HBITMAP CSplash::labelled_picture(HDC dc)
{
    if (labelled_ || !bitmap_) return labelled_;
    const QImage* picture = platform::BitmapImage(bitmap_);
    if (!picture) return nullptr;
    platform::GdiOwner<HBITMAP> labelled(platform::CreateBitmapFromImage(*picture));
    if (!labelled) return nullptr;
    if (build_text_ != strings::kBuildTextInitial) {
        platform::GdiOwner<HDC> mem(CreateCompatibleDC(dc));
        if (!mem) return nullptr;
        platform::GdiSelection picked(mem.get(), labelled.get());
        platform::GdiSelection font(mem.get(), font_);
        SetBkMode(mem.get(), TRANSPARENT);
        TextOut(mem.get(), kBuildTextAt.x, kBuildTextAt.y, build_text_.c_str(), static_cast<int>(build_text_.size()));
    }
    labelled_ = labelled.release();
    return labelled_;
}

void CSplash::Paint(HDC dc)
{
    if (!dc || !bitmap_) return;
    // The status line goes on a copy, so that a shorter line leaves nothing of a longer one.
    const HBITMAP labelled = labelled_picture(dc);
    const QImage* picture = labelled ? platform::BitmapImage(labelled) : nullptr;
    if (!picture) return;
    platform::GdiOwner<HDC> mem(CreateCompatibleDC(dc));
    if (!mem) return;
    // The copy is kept and the picture copied back into it for each line: a new copy per line
    // would be a fresh picture-sized image, every page of it faulted in again.
    if (canvas_) {
        platform::GdiOwner<HDC> from(CreateCompatibleDC(dc));
        if (!from) return;
        platform::GdiSelection source(from.get(), labelled);
        platform::GdiSelection picked(mem.get(), canvas_);
        BitBlt(mem.get(), 0, 0, width_, height_, from.get(), 0, 0, SRCCOPY);
    } else if (!(canvas_ = platform::CreateBitmapFromImage(*picture))) {
        return;
    }
    {
        platform::GdiSelection picked(mem.get(), canvas_);
        platform::GdiSelection font(mem.get(), font_);
        SetBkMode(mem.get(), TRANSPARENT);
        TextOut(mem.get(), kStatusTextAt.x, kStatusTextAt.y, status_text_.c_str(),
                static_cast<int>(status_text_.size()));
        BitBlt(dc, 0, 0, width_, height_, mem.get(), 0, 0, SRCCOPY);
    }
}

LRESULT CSplash::SplashWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        if (HDC dc = BeginPaint(hwnd, &ps)) {
            Paint(dc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_DESTROY:
        // A close message destroys the window through the default handling; the picture and the
        // font stay with the object until it is hidden or destroyed.
        if (hwnd == hwnd_) hwnd_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

HBITMAP CreateSplashBitmap(std::u16string_view name, std::u16string_view caption)
{
    QImage image(kSplashPictureSize, kSplashPictureSize, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, kSplashPictureSize);
    sky.setColorAt(0, QColor(0x1F, 0x49, 0x7D));
    sky.setColorAt(1, QColor(0x4F, 0x81, 0xBD));
    p.fillRect(image.rect(), sky);
    // A small arrow network as the program's mark.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xF2, 0xF2, 0xF2), 3));
    const QPointF nodes[] = {{60, 250}, {160, 210}, {160, 300}, {260, 250}, {340, 250}};
    for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 4}})
        p.drawLine(nodes[a], nodes[b]);
    p.setBrush(QColor(0xF5, 0x96, 0x46));
    for (const QPointF& n : nodes)
        p.drawEllipse(n, 9, 9);
    QFont title(QStringLiteral("Sans Serif"), 36, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 40, kSplashPictureSize, 60), Qt::AlignCenter,
               QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    // The caption is all Japanese: named by the face its glyphs come from in any case, it is drawn
    // without a search of fallback faces (some 6 million instructions in every start, for the
    // same picture).
    QFont sub(QStringLiteral("Noto Sans CJK JP"), 12);
    p.setFont(sub);
    p.drawText(QRect(0, 100, kSplashPictureSize, 30), Qt::AlignCenter,
               QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size())));
    p.end();
    return platform::CreateBitmapFromImage(image);
}

}  // namespace apps_common
