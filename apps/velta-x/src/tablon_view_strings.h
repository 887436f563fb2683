#pragma once
// The print-form pane's user-visible texts: the labels of its toolbar buttons.
#include <platform/com/types.h>

#include <utility>

namespace veltax::tablon_text {

// The drawing tools (top toolbar), in their order; 0 stands for a separator.
inline constexpr std::pair<UINT, const char16_t*> kToolButtons[] = {
    {35000, u"要素選択"},     {0, nullptr},     {35001, u"横線"},         {35002, u"縦線"},
    {35003, u"斜線"},         {35004, u"矩形"}, {35008, u"角丸矩形"},     {35009, u"楕円"},
    {35010, u"扇形"},         {35005, u"文字"}, {35006, u"日付"},         {35011, u"ピクチャー"},
    {35007, u"オブジェクト"}, {0, nullptr},     {35012, u"システム文字"}, {35013, u"システム日付"},
    {33039, u"資源/累積線"},
};

// Pages, zoom, undo and redo (bottom toolbar).
inline constexpr std::pair<UINT, const char16_t*> kStatusButtons[] = {
    {32973, u"前ページ"}, {32972, u"次ページ"}, {0, nullptr},         {35015, u"拡大"},     {35016, u"縮小"},
    {35014, u"全体表示"}, {0, nullptr},         {35151, u"元に戻す"}, {35152, u"やり直す"},
};

}  // namespace veltax::tablon_text
