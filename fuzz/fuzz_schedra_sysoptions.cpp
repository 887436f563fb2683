// Feeds arbitrary bytes to the project document's reader of the form options that a print form's
// system draw object keeps with its properties: three font variants (only the standard font
// class may be created) and six colours. Whatever the input, the reader answers without
// crashing, and an accepted stream writes its font colours back as it read them.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/font.h>
#include <platform/ui/service.h>
#include <sysquote/iqsysobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "planwork.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const fuzz::ScratchFolder scratch("schedra_sysoptions");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        // The options of a document with its three fonts and colours set, as the form keeps them.
        auto doc = schedra::CPlanwork::make();
        FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(u"ＭＳ ゴシック"), CY{}, 400, 128, FALSE, FALSE, FALSE};
        desc.cySize.int64 = 90000;
        platform::ComPtr<IFontDisp> font;
        OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
        doc->put_ActivityFont(font.get());
        doc->put_ItemFont(font.get());
        doc->put_CalFont(font.get());
        doc->put_ActivityFontColor(0x0000FF);
        doc->put_ItemFontColor(0x00FF00);
        doc->put_CalFontColor(0xFF0000);
        platform::ComPtr<IQSysObj> face;
        if (FAILED(doc->QueryInterface(IID_IQSysObj, face.put_void())) || !face) std::abort();
        auto out = fuzz::stream_over({});
        if (FAILED(face->SavePropertyStream(out.get(), FALSE))) std::abort();
        const auto bytes = fuzz::contents(out.get());
        std::ofstream(std::filesystem::path(fuzz::seed_folder()) / "options", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        face = nullptr;
        doc->Init(1);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    auto doc = schedra::CPlanwork::make();
    platform::ComPtr<IQSysObj> face;
    if (FAILED(doc->QueryInterface(IID_IQSysObj, face.put_void())) || !face) std::abort();
    auto in = fuzz::stream_over({data, size});
    if (SUCCEEDED(face->LoadPropertyStream(in.get()))) {
        ULARGE_INTEGER consumed{};
        in->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &consumed);
        auto out = fuzz::stream_over({});
        if (FAILED(face->SavePropertyStream(out.get(), FALSE))) std::abort();
        const auto written = fuzz::contents(out.get());
        // Fonts are written back in their own canonical form; the three font colours as read (the
        // other three have no drawing attributes to go to in a document without parts).
        if (written.size() < 24 || consumed.QuadPart < 24) std::abort();
        if (!std::equal(written.end() - 24, written.end() - 12, data + consumed.QuadPart - 24)) std::abort();
    }
    face = nullptr;
    doc->Init(1);
    return 0;
}
