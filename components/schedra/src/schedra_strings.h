#pragma once
// The library's user-visible texts.
#include <string_view>

namespace schedra::strings {

// Told when the paper was cut to its largest size.
inline constexpr std::u16string_view kPaperSizeLimited = u"用紙の最大サイズを超えたため\n用紙サイズが自動的に修正されました";
// A registry default that is there but cannot be read as a 32-bit value; %s is the value name.
inline constexpr std::u16string_view kIntegerValueUnreadable = u"整数値<%s>が取得できません";
// A record written by a newer program.
inline constexpr std::u16string_view kNewerFormat = u"新しいファイル形式です。\n最新版のプログラムを導入してください。";
// The heading of an element whose item row cannot be found.
inline constexpr std::u16string_view kHeadingUnavailable = u"<項目名取得不能>";
// The heading of an activity on its own row that belongs to no layer.
inline constexpr std::u16string_view kHeadingUnknown = u"不明";
// A node drag refused because an activity that has to follow would leave the schedule.
inline constexpr std::u16string_view kMoveOutOfTerm = u"工期を外れる作業線があります";
// Added to a node's JSON when its row had to be repaired.
inline constexpr const char* kIllegalKidPosition = "illegal kid position";

}  // namespace schedra::strings

namespace schedra::strings {

// The comment's property frame: its caption (also the label of the comment's text colour and
// font) and the labels of its frame and fill colours.
inline constexpr std::u16string_view kCommentCaption = u"注釈";
inline constexpr std::u16string_view kCommentFrameLabel = u"枠線";
inline constexpr std::u16string_view kCommentFillLabel = u"塗潰";

}  // namespace schedra::strings
