#pragma once
// The print-form pane's user-visible texts: the labels of its toolbar buttons (with their
// pictures) and of the main frame's form font elements.
#include <platform/com/types.h>

#include <utility>

#include "main_frame_images.h"

namespace veltax::tablon_text {

// A toolbar button: its command (0 for a separator), its label, which is also its tooltip, and its
// picture.
struct TablonButton {
    UINT id;
    const char16_t* text;
    FormGlyph glyph;
};

// The drawing tools (top toolbar), in their order.
inline constexpr TablonButton kToolButtons[] = {
    {35000, u"要素選択", FormGlyph::select},
    {0, nullptr, {}},
    {35001, u"横線", FormGlyph::horizontal_line},
    {35002, u"縦線", FormGlyph::vertical_line},
    {35003, u"斜線", FormGlyph::slanted_line},
    {35004, u"矩形", FormGlyph::rectangle},
    {35008, u"角丸矩形", FormGlyph::rounded_rectangle},
    {35009, u"楕円", FormGlyph::ellipse},
    {35010, u"扇形", FormGlyph::sector},
    {35005, u"文字", FormGlyph::text},
    {35006, u"日付", FormGlyph::date},
    {35011, u"ピクチャー", FormGlyph::picture},
    {35007, u"オブジェクト", FormGlyph::object},
    {0, nullptr, {}},
    {35012, u"システム文字", FormGlyph::system_text},
    {35013, u"システム日付", FormGlyph::system_date},
    {33039, u"資源/累積線", FormGlyph::graph},
};
inline constexpr int kToolImageSize = 15;

// Pages, zoom, undo and redo (bottom toolbar).
inline constexpr TablonButton kStatusButtons[] = {
    {32973, u"前ページ", FormGlyph::previous_page},
    {32972, u"次ページ", FormGlyph::next_page},
    {0, nullptr, {}},
    {35015, u"拡大", FormGlyph::zoom_in},
    {35016, u"縮小", FormGlyph::zoom_out},
    {35014, u"全体表示", FormGlyph::whole_page},
    {0, nullptr, {}},
    {35151, u"元に戻す", FormGlyph::undo},
    {35152, u"やり直す", FormGlyph::redo},
};
inline constexpr int kStatusImageSize = 16;

// The main frame's font panel of the design tab: the font name and size lists and the style
// buttons.
inline constexpr char16_t kFontPanel[] = u"書式フォント";
// The panel and button of the elements' order, and the commands it drops.
inline constexpr char16_t kArrangePanel[] = u"配置";
inline constexpr char16_t kArrangeText[] = u"配置";
inline constexpr std::pair<UINT, const char16_t*> kArrangeButtons[] = {
    {35051, u"最前面"},
    {32919, u"前面"},
    {32918, u"背面"},
    {32920, u"最背面"},
};
inline constexpr char16_t kFontNameTip[] = u"書式フォントの種類";
inline constexpr char16_t kFontSizeTip[] = u"書式フォントのサイズ";
inline constexpr std::pair<UINT, const char16_t*> kFontStyleButtons[] = {
    {35156, u"太字"},
    {35157, u"斜体"},
    {35158, u"下線"},
    {35159, u"取消線"},
};

}  // namespace veltax::tablon_text
