#pragma once
// The library's user-visible texts (its string resources).
namespace stockpage::text {

inline constexpr char16_t kFrameCaption[] = u"プロパティ";
inline constexpr char16_t kFrameCaptionSuffix[] = u"のプロパティ";
inline constexpr char16_t kOk[] = u"OK";
inline constexpr char16_t kCancel[] = u"キャンセル";
inline constexpr char16_t kApply[] = u"適用";
inline constexpr char16_t kFrameFont[] = u"MS UI Gothic";

inline constexpr char16_t kColorTitle[] = u"色";
inline constexpr char16_t kColorDoc[] = u"色";
inline constexpr char16_t kFontTitle[] = u"フォント";
inline constexpr char16_t kFontDoc[] = u"フォント";
inline constexpr char16_t kPictureTitle[] = u"ピクチャー";
inline constexpr char16_t kPictureDoc[] = u"ピクチャー";
// The picture page's help: its document in a help folder, or the suite's manual.
inline constexpr char16_t kPictureHelpFile[] = u"stockpage-picture.html";
inline constexpr char16_t kPictureHelpAddress[] = u"https://www.quellar.example/velta-x/manual/";

inline constexpr char16_t kSetColor[] = u"色の設定";
inline constexpr char16_t kBold[] = u"太字";
inline constexpr char16_t kItalic[] = u"斜体";
inline constexpr char16_t kUnderline[] = u"下線";
inline constexpr char16_t kStrikeout[] = u"打消線";
inline constexpr char16_t kSize[] = u"サイズ";
inline constexpr char16_t kPoint[] = u"ポイント";
inline constexpr char16_t kSample[] = u"文字列";
inline constexpr char16_t kBrowse[] = u"参照...";
inline constexpr char16_t kTurnLeft[] = u"< 90°";
inline constexpr char16_t kTurnRight[] = u"90° >";
inline constexpr char16_t kPictureFilter[] =
    u"画像ファイル (*.bmp;*.jpg;*.jpeg;*.gif;*.png)|*.bmp;*.jpg;*.jpeg;*.gif;*.png|拡張メタファイル (*.emf)|*.emf|"
    u"アイコン (*.ico)|*.ico|全てのファイル (*.*)|*.*||";

}  // namespace stockpage::text
