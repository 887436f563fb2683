/*
 * Turns a static label table into JSON for property frames, picks a live window to own a dialog,
 * and fetches a layer's current object. Each has a fallback for when nothing fits: an empty
 * string, the active window or a null pointer.
 */
#include "commands_support.h"

#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <nlohmann/json.hpp>

#include <schedra/iprojlayer.h>

#include "proj_view.h"

namespace arrowpane {

namespace {

struct FrameAlias {
    int kind;
    bool font;
    const char* key;
    const char* alias;
};

// A key repeats under several kinds with different labels, such as LineColor for 0, 2 and 3, so a
// row is found by kind and font together.
constexpr FrameAlias kFrameAliases[] = {
    {0, false, "LineColor", "クリティカル"},   {1, false, "CalFontColor", "日付等"},
    {1, false, "DateLine1_Color", "日付線１"}, {1, false, "DateLine2_Color", "日付線２"},
    {1, false, "Holiday_Color", "休日"},       {1, true, "CalFont", "日付等"},
    {2, false, "TextColor", "タイトル"},       {2, false, "LineColor", "段線"},
    {2, true, "ItemFont", "タイトル"},         {3, false, "TextColor", "項目名"},
    {3, false, "LineColor", "段線"},           {3, true, "ItemFont", "項目名"},
};

}  // namespace

std::u16string FrameAliases(int kind, bool fonts)
{
    nlohmann::json list = nlohmann::json::array();
    // (0, false) matches only LineColor and gives one entry; (0, true) matches no row and ends as
    // an empty string, not as "[]".
    for (const FrameAlias& a : kFrameAliases)
        if (a.kind == kind && a.font == fonts) list.push_back({{"key", a.key}, {"alias", a.alias}});
    if (list.empty()) return {};
    return platform::utf8_to_utf16(list.dump());
}

HWND CommandOwner(CProjView& view)
{
    // IsWindow turns down a destroyed window's handle as well as null.
    if (HWND own = view.control_window(); IsWindow(own)) return own;
    if (HWND frame = view.frame_window(); IsWindow(frame)) return frame;
    return GetActiveWindow();
}

platform::ComPtr<IUnknown> CurrentObjectOf(IProjLayer* layer, int kind)
{
    platform::ComPtr<IUnknown> object;
    if (!layer) return object;
    if (kind == 0)
        layer->get_CurrentNode(object.put());
    else if (kind == 1)
        layer->get_CurrentActivity(object.put());
    else
        layer->get_CurrentComment(object.put());
    return object;
}

}  // namespace arrowpane
