#pragma once
// The graph library's own texts.
namespace graphel {

// The resource name of a graph that has not been given one.
inline constexpr const char16_t* kUnsetResource = u"<未設定>";
// The face name of the graph's title and gauge fonts.
inline constexpr const char16_t* kGraphFontFace = u"ＭＳ Ｐゴシック";
// The name of the root item of the project's progress master.
inline constexpr const char16_t* kProgressMaster = u"_progress";

}  // namespace graphel
