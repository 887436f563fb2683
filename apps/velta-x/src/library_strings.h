/*
 * Gives the library commands, the library page, the command bar, the application menu and the
 * about box their Japanese texts as null-terminated UTF-16 constants, which being inline are one
 * shared definition however many sources include them.
 */
#pragma once
// The texts of the library commands.

namespace veltax::strings {

inline constexpr const char16_t* kLibSameFolder = u"現在の設定と同じため更新処理を中止しました";
inline constexpr const char16_t* kLibFormFolderUnavailable = u"書式ライブラリの所在を登録できる環境が整っていません";
inline constexpr const char16_t* kLibItemFolderUnavailable = u"項目ライブラリの所在が登録できる環境が整っていません";
// Pairs of shown text and pattern, split by single bars and closed by a double one: here "*.lytx"
// first, then "*.*". An added file type needs both halves, or the pairs after it shift.
inline constexpr const char16_t* kLibFormFilter = u"書式ファイル (*.lytx)|*.lytx|全てのファイル (*.*)|*.*||";
inline constexpr const char16_t* kLibItemFilter = u"項目ファイル (*.itm)|*.itm|全てのファイル (*.*)|*.*||";
// The line break puts the question on a line of its own, below the statement that the file name
// exists.
inline constexpr const char16_t* kLibAskOverwrite = u"同じファイル名が既に存在します\n上書きしますか？";
inline constexpr const char16_t* kLibFormCaption = u"書式ライブラリ";
inline constexpr const char16_t* kLibItemCaption = u"項目ライブラリ";
inline constexpr const char16_t* kLibNoForm = u"書式ライブラリに登録する書式がみつかりません";
inline constexpr const char16_t* kLibNoItems = u"項目ライブラリに登録する主項目がみつかりません";
inline constexpr const char16_t* kLibWriteFailed = u"ライブラリファイルを書き込めませんでした";

inline constexpr const char16_t* kLibAskShowFormPane = u"フォームビューを表示しますか";
inline constexpr const char16_t* kLibAskShowSubItemPane = u"補助項目ビューを表示しますか";
inline constexpr const char16_t* kLibAskFormFolder = u"現在表示中のフォルダを書式ライブラリとして登録します\nよろしいでしょうか？";
inline constexpr const char16_t* kLibAskItemFolder = u"現在表示中のフォルダを項目ライブラリとして登録します\nよろしいでしょうか？";
inline constexpr const char16_t* kLibFormFolderChanged = u"書式ライブラリの所在が変更されました";
inline constexpr const char16_t* kLibItemFolderChanged = u"項目ライブラリの所在が変更されました";
inline constexpr const char16_t* kLibNoPrinter = u"プリンタの設定ができません";
// The library page: the step of an application that failed.
inline constexpr const char16_t* kLibReadFailed1 = u"ライブラリから読み込めませんでした(#1)";
inline constexpr const char16_t* kLibReadFailed2 = u"ライブラリから読み込めませんでした(#2)";
inline constexpr const char16_t* kLibReadFailed3 = u"ライブラリから読み込めませんでした(#3)";
inline constexpr const char16_t* kLibReadFailed4 = u"ライブラリから読み込めませんでした(#4)";
// Shares "#4" with kLibReadFailed4, so the number alone does not tell the two failures apart; the
// wording before it does.
inline constexpr const char16_t* kLibNoMetaClass4 = u"工程の表示できない書式のため処理を中断します(#4)";
// Differs from kLibNoMetaClass4 in the number only, so dropping the number would make the two
// messages identical.
inline constexpr const char16_t* kLibNoScheduleForm5 = u"工程の表示できない書式のため処理を中断します(#5)";
inline constexpr const char16_t* kLibKindLabel = u"バージョン";
// The command bar's and the application menu's elements.
inline constexpr const char16_t* kLibFolderCommand = u"ライブラリの所在";
inline constexpr const char16_t* kLibRegisterCommand = u"ライブラリへ登録";
// The ampersand marks U as the access key; it stands in brackets because the Japanese words hold
// no Latin letter to underline.
inline constexpr const char16_t* kLibPrintSetupMenu = u"プリンターの設定(&U)";
inline constexpr const char16_t* kLibAboutMenu = u"バージョン情報 Velta-X64(&A)";
inline constexpr const char16_t* kLibFileMenu = u"ファイル";
// The about box.
inline constexpr const char16_t* kAboutCaption = u"バージョン情報 Velta-X64";
inline constexpr const char16_t* kAboutProduct = u"Velta-X64";
// The trailing space, as in kAboutBuild, keeps a value appended to the label from running into it.
inline constexpr const char16_t* kAboutVersion = u"バージョン ";
inline constexpr const char16_t* kAboutBuild = u"ビルド ";
inline constexpr const char16_t* kAboutNoVersion = u"バージョン不明";
inline constexpr const char16_t* kAboutNotice = u"Copyright (C) QUELLARCorp. All rights reserved.";

}  // namespace veltax::strings
