#pragma once
// The item view library's own texts: menu captions, questions and display texts.
#include <string>
#include <string_view>

namespace rostelpane::strings {

// The context menu. The letter after '&' is the entry's mnemonic.
inline constexpr std::u16string_view kMenuProperties = u"プロパティ(&M)...\tEnter";
inline constexpr std::u16string_view kMenuAdd = u"追加(&A)...\tINS";
inline constexpr std::u16string_view kMenuAddSibling = u"同一レベルに追加(&S)\tAlt+INS";
inline constexpr std::u16string_view kMenuDelete = u"削除(&D)\tDEL";
inline constexpr std::u16string_view kMenuLevels = u"階層表示(&H)";
inline constexpr std::u16string_view kMenuCollapse = u"折たたみ(&B)\tF4";
inline constexpr std::u16string_view kMenuExpand = u"展開(&B)\tF4";
inline constexpr std::u16string_view kMenuExpandAll = u"すべて展開";
inline constexpr std::u16string_view kMenuCollapseAll = u"すべて折りたたみ";
inline constexpr std::u16string_view kMenuCut = u"切り取り(&T)\tCtrl+X";
inline constexpr std::u16string_view kMenuCopy = u"コピー(&C)\tCtrl+C";
// Ctrl+V replaces the selected item and its branch; the caption says so.
inline constexpr std::u16string_view kMenuPaste = u"上書き貼り付け(&P)\tCtrl+V";
inline constexpr std::u16string_view kMenuPasteAdd = u"追加して貼り付け(&I)";
// F: P is the paste's letter.
inline constexpr std::u16string_view kMenuSearch = u"検索(&F)";
inline constexpr std::u16string_view kMenuGo = u"ハイパーリンク先へ移動(&G)\tF12";

inline constexpr std::u16string_view kOverwriteQuestion = u"上書きしてもよろしいですか？";
// The question before a drop replaces an item: the item replaced (with the items below it) and
// the one dropped in its place.
inline std::u16string OverwriteQuestion(std::u16string_view replaced, std::u16string_view dropped)
{
    return u"「" + std::u16string(replaced) + u"」とその下の項目すべてを、ドロップした「" + std::u16string(dropped) +
           u"」とその下の項目で置き換えます。\n" + std::u16string(kOverwriteQuestion);
}
inline constexpr std::u16string_view kConfirmCaption = u"確認";
// A label edited to nothing: the item keeps its old name.
inline constexpr std::u16string_view kBlankNameRefused = u"名称が入力されていないため、変更されません";
inline constexpr std::u16string_view kUnknownText = u"不明な文字列";
inline constexpr std::u16string_view kNoName = u"???";
inline constexpr std::u16string_view kNoTitle = u"<タイトル>";
inline constexpr std::u16string_view kSearchDirectory = u"RostelSearches";

}  // namespace rostelpane::strings
