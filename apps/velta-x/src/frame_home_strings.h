/*
 * Supplies the captions as compile-time UTF-16 constants, either single texts or arrays in which a
 * choice is found by its position. Being inline, each has one definition shared by the sources
 * that include it, and its characters last as long as the program. The arrays carry no end mark,
 * so an index has to be checked against the array's own size before use. Texts with 混 stand for a
 * selection whose objects differ.
 */
#pragma once
// The texts of the home category's elements and of the application menu's defaults entries,
// as the command bar shows them (see frame_home.cpp and main_frame_bar.cpp).

namespace veltax::home_text {

// The input panel's switches.
inline constexpr char16_t kWorkDays[] = u"描画連動";
inline constexpr char16_t kPropertyBox[] = u"スマートBOX表示";

// The font panel's buttons.
inline constexpr char16_t kGrow[] = u"拡大";
inline constexpr char16_t kShrink[] = u"縮小";
inline constexpr char16_t kBold[] = u"太字";
inline constexpr char16_t kItalic[] = u"斜体";
inline constexpr char16_t kUnderline[] = u"下線";
inline constexpr char16_t kStrike[] = u"取消線";

// The line shape and line type buttons: the choices, and what the buttons show.
inline constexpr const char16_t* kShapeChoices[] = {
    u"直線", u"円弧上", u"円弧下", u"両固定（Ｌ）", u"両固定（逆Ｌ）", u"前固定（Ｌ字）", u"後固定（逆Ｌ字）"};
// Runs parallel to kShapeChoices, seven entries in the same order, so an entry added or moved in
// one must be in the other too. The wording parts from index 3 on: 両固定（Ｌ） is shown as 両固定上.
inline constexpr const char16_t* kShapeShown[] = {u"直線",     u"円弧上", u"円弧下", u"両固定上",
                                                  u"両固定下", u"前固定", u"後固定"};
// Six names, matching the range 0 to 5 that ApplySystemSettings accepts for a line style.
inline constexpr const char16_t* kStyleNames[] = {u"実線", u"点線", u"一点鎖線", u"二重線", u"波線", u"太線"};
inline constexpr char16_t kLineShape[] = u"線の形状";
inline constexpr char16_t kLineStyle[] = u"線の種類";
inline constexpr char16_t kLineWidth[] = u"線の太さ";
inline constexpr char16_t kMixed[] = u"混在";
inline constexpr char16_t kMixedWidth[] = u"混在 mm";
inline constexpr char16_t kUnknown[] = u"不明";

// The bar panel.
inline constexpr const char16_t* kBarHeights[] = {u"極細", u"細い", u"標準", u"太い", u"極太"};
inline constexpr char16_t kBarWidth[] = u"バーの太さ";
inline constexpr const char16_t* kFillKinds[] = {u"単一色", u"グラデーション", u"ハッチング", u"透明"};

// The node panel.
inline constexpr char16_t kNodePanel[] = u"結合点 スタイル";
inline constexpr char16_t kNodeShape[] = u"形状";
inline constexpr char16_t kNodeAlign[] = u"配置";
// Indexes 0 to 9 form pairs, the plain shape at the even index and its lettered or filled variant
// next: 2 is 円形, 3 is 円形塗潰し. Index 10, text only, has no partner.
inline constexpr const char16_t* kNodeShapes[] = {u"標準",   u"標準文字付",   u"円形",    u"円形塗潰し",
                                                  u"逆三角", u"逆三角塗潰し", u"三角",    u"三角塗潰し",
                                                  u"四角",   u"四角塗潰し",   u"文字のみ"};
// Row by row from the top left, so the index is row * 3 + column: 右隅中 is 1 * 3 + 2 = 5.
inline constexpr const char16_t* kNodePositions[] = {u"左隅上", u"中央上", u"右隅上", u"左隅中", u"中央中",
                                                     u"右隅中", u"左隅下", u"中央下", u"右隅下"};
inline constexpr char16_t kNodeVertical[] = u"縦書き";
inline constexpr char16_t kNodeEvent[] = u"イベント";
inline constexpr char16_t kNodeFixed[] = u"固定";
inline constexpr char16_t kNodeVerticalMixed[] = u"縦書(混)";
inline constexpr char16_t kNodeEventMixed[] = u"イベ(混)";
inline constexpr char16_t kNodeFixedMixed[] = u"固(混)";
inline constexpr char16_t kDateText[] = u"日付文字";
inline constexpr char16_t kDateNone[] = u"日付なし";
inline constexpr char16_t kDateShown[] = u"日付あり";
inline constexpr char16_t kDateMixed[] = u"日付(混)";
inline constexpr const char16_t* kDateFormatLabels[] = {
    u"yy 年 m 月 d 日", u"yyyy 年 m 月 d 日", u"Hyy 年 m 月 d 日", u"平yy 年 m 月 d 日", u"平成yy 年 m 月 d 日",
    u"yy/m/d",          u"yyyy/m/d",          u"yyyy/m/d (曜日)"};
inline constexpr char16_t kDateOther[] = u"その他";

// The comment panel.
inline constexpr char16_t kCommentAlign[] = u"配置　";
// The order differs from kStyleNames: 点線 is 2 here but 1 there, so an index can't be carried over.
inline constexpr const char16_t* kFrameTypes[] = {u"実線", u"破線", u"点線", u"一点鎖線", u"二点鎖線", u"枠なし"};
inline constexpr char16_t kFrameWidth[] = u"枠線の太さ";
inline constexpr char16_t kFrameType[] = u"枠線の線種";

// The application menu.
inline constexpr char16_t kSystemSettings[] = u"システム設定";
inline constexpr char16_t kWeekHolidays[] = u"週間休日";
inline constexpr char16_t kYearHolidays[] = u"年間休日";

}  // namespace veltax::home_text
