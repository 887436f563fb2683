// The comment's property dialog: the stock frame with the comment page, the frame line's page
// and the colour and font pages, run as one undo step; Cancel takes the step back and puts the
// comment as it was before the frame.
#include <common/object_json.h>
#include <common/stock_frame.h>
#include <platform/ui/service.h>

#include <penline/ids.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>

#include "proj_comment.h"
#include "property_dialog.h"
#include "property_browsing.h"
#include "schedra_strings.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

// The dispatch ids of the comment's colour and font properties.
constexpr DISPID kBackColor = 2, kTextColor = 4, kTextFont = 15, kFrameColor = 26;

std::u16string alias_text(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> labels)
{
    Json list;
    for (const auto& [key, alias] : labels)
        common::MakeKeyAliasArray(key, alias, list);
    return common::Utf8ToU16(list.dump());
}

}  // namespace

std::span<const PropertyMapEntry> CProjComment::property_map()
{
    static const PropertyMapEntry map[] = {
        {DISPID_UNKNOWN, &CLSID_CommentProp}, {DISPID_UNKNOWN, &CLSID_QLine2Prop}, {kBackColor, &CLSID_StockColorPage},
        {kTextColor, &CLSID_StockColorPage},  {kTextFont, &kStockFontPage},        {kFrameColor, &CLSID_StockColorPage},
    };
    return map;
}

HRESULT CProjComment::ShowProperty(LONG_PTR hWndParent)
{
    return common::JsonGuard([&] {
        const HWND owner = hWndParent ? reinterpret_cast<HWND>(hWndParent) : GetActiveWindow();
        const std::u16string caption(strings::kCommentCaption);
        const std::u16string colours = alias_text({{u"TextColor", strings::kCommentCaption},
                                                   {u"FrameColor", strings::kCommentFrameLabel},
                                                   {u"BackColor", strings::kCommentFillLabel}});
        const std::u16string fonts = alias_text({{u"TextFont", strings::kCommentCaption}});
        // What Cancel puts back.
        Json snapshot = json_value();

        // Without a layer or a document the frame is still shown, with nothing to record or tell.
        const ComPtr<IUnknown> doc = object_document();
        ComPtr<IQCmdProc> undo;
        ComPtr<IPlanwork> plan;
        if (doc) {
            doc->QueryInterface(IID_IQCmdProc, undo.put_void());
            doc->QueryInterface(IID_IPlanwork, plan.put_void());
        }
        if (undo) undo->SetSemapho(1);
        if (frame_line_) frame_line_->put_IsExType(1);

        static const CLSID pages[] = {CLSID_CommentProp, CLSID_QLine2Prop, kSuiteColorPage, kSuiteFontPage};
        IUnknown* objects[] = {controlling_unknown()};
        const HRESULT hr = common::ShowStockPropertyFrame(owner, caption.c_str(), objects, 1, pages,
                                                          static_cast<ULONG>(std::size(pages)), doc.get(),
                                                          colours.c_str(), fonts.c_str());
        if (hr == S_FALSE) {
            // The pages changed the comment while the frame was open: the step goes, and the
            // comment is put back as it was.
            if (undo) {
                undo->Revoke();
                undo->Commit();
            }
            read_json(snapshot);
        } else if (undo) {
            undo->SetSemapho(0);
            undo->Commit();
        }
        if (plan) plan->RequestNotify(nullptr, -1);
        return hr;
    });
}

}  // namespace schedra
