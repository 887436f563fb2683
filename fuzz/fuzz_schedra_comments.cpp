// Feeds arbitrary bytes to the readers of comments: the comment's record in any of its
// revisions (with the font variant, the frame line in either form and the counted texts inside
// it), the comment list's collection stream of such records, and the comment's JSON form, set or
// posted as a request. The first byte picks the reader. A refused read must leave the comment or the list as it was.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "proj_comment.h"
#include "proj_comments.h"
#include "q_line.h"
#include "q_line2.h"

namespace {

using platform::ComPtr;

// A comment with a font, a frame line, an address and a text, saved in the given revision.
ComPtr<schedra::CProjComment> sample_comment(SHORT revision = 3)
{
    auto comment = schedra::CProjComment::make();
    comment->put_StartID(3);
    comment->put_EndID(9);
    comment->put_StartDate(45386.0);
    comment->put_EndDate(45392.0);
    comment->put_LeftLimit(2);
    comment->put_RightLimit(1);
    comment->put_Text(platform::Bstr(u"注釈").get());
    comment->put_URL(platform::Bstr(u"https://example.com/").get());
    comment->put_FrameColor(0x0000FF);
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ ゴシック");
    desc.cySize.int64 = 90000;
    desc.sWeight = 700;
    ComPtr<IFontDisp> font;
    if (SUCCEEDED(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()))) comment->put_TextFont(font.get());
    comment->SetFormatID(revision);
    return comment;
}

ComPtr<schedra::CProjComments> sample_list()
{
    auto list = schedra::CProjComments::make();
    for (SHORT revision : {3, 0}) {
        const auto comment = sample_comment(revision);
        IUnknown* member = comment->controlling_unknown();
        member->AddRef();
        VARIANT v;
        VariantInit(&v);
        v.punkVal = member;
        if (FAILED(list->Add(v))) std::abort();
    }
    return list;
}

std::string json_of(schedra::CProjComment& comment)
{
    BSTR text = nullptr;
    comment.GetJson(&text);
    const platform::Bstr json = platform::Bstr::adopt(text);
    return common::BstrToUtf8(json.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Private registry stores of this process's own, removed when it ends, and message boxes
    // answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("schedra_comments");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // The frame line and the older line it is read through are made by class id, in this process.
    static auto lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine2>);
    static auto older_lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QLine2, lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QLine, older_lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    fuzz::offer_seeds([] {
        for (SHORT revision = 0; revision <= 3; ++revision)
            fuzz::write_seed("comment" + std::to_string(revision), 0, fuzz::saved(*sample_comment(revision)));
        auto list = sample_list();
        fuzz::write_seed("comments", 1, fuzz::saved(*list));
        list->RemoveAll(TRUE);
        fuzz::write_seed("comment.json", 2, json_of(*sample_comment()));
        fuzz::write_seed("comment-post.json", 3, json_of(*sample_comment()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 4) {
    case 0: {
        auto comment = sample_comment();
        fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*comment), input->rest);
        break;
    }
    case 1: {
        auto list = sample_list();
        fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*list), input->rest);
        list->RemoveAll(TRUE);
        break;
    }
    default: {
        // The JSON form set directly (2) or posted under the request name the comment serves (3):
        // a refused text leaves the comment as it was, a post is answered with a status.
        auto comment = sample_comment();
        const auto before = fuzz::saved(*comment);
        const std::string form_before = json_of(*comment);
        platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(input->rest)));
        HRESULT hr = E_FAIL;
        if (input->first % 4 == 2) {
            hr = comment->SetJson(text.get());
        } else {
            platform::Bstr status;
            hr = comment->Post(platform::Bstr(u"cur_cmt").get(), text.get(), status.put());
            if (!status.get()) std::abort();
        }
        if (FAILED(hr) && (fuzz::saved(*comment) != before || json_of(*comment) != form_before)) std::abort();
        break;
    }
    }
    return 0;
}
