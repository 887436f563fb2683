#pragma once
// The texts of the library commands.

namespace veltax::strings {

inline constexpr const char16_t* kLibSameFolder = u"現在の設定と同じため更新処理を中止しました";
inline constexpr const char16_t* kLibFormFolderUnavailable = u"書式ライブラリの所在を登録できる環境が整っていません";
inline constexpr const char16_t* kLibItemFolderUnavailable = u"項目ライブラリの所在が登録できる環境が整っていません";
inline constexpr const char16_t* kLibFormFilter = u"書式ファイル (*.lytx)|*.lytx|全てのファイル (*.*)|*.*||";
inline constexpr const char16_t* kLibItemFilter = u"項目ファイル (*.itm)|*.itm|全てのファイル (*.*)|*.*||";
inline constexpr const char16_t* kLibAskOverwrite = u"同じファイル名が既に存在します\n上書きしますか？";
inline constexpr const char16_t* kLibFormCaption = u"書式ライブラリ";
inline constexpr const char16_t* kLibItemCaption = u"項目ライブラリ";
inline constexpr const char16_t* kLibNoForm = u"書式ライブラリに登録する書式がみつかりません";
inline constexpr const char16_t* kLibNoItems = u"項目ライブラリに登録する主項目がみつかりません";
inline constexpr const char16_t* kLibWriteFailed = u"ライブラリファイルを書き込めませんでした";

}  // namespace veltax::strings
