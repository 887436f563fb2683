// StreamOut: the engine's backup file. A compound file whose root holds one stream "Contents";
// that stream holds one archived-storage record (common/archived_storage.h) whose image's only
// stream "Contents" holds exactly what the document's IPersistStreamInit::Save wrote. No record
// at all means no document.
#include <common/archived_storage.h>
#include <common/contents_image.h>
#include <platform/archive/archive.h>
#include <platform/com/ole.h>
#include <platform/storage/storage.h>

#include <cstdint>
#include <vector>

#include "cmd_proc.h"

namespace revertix {

namespace {

constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;  // 0x1012
constexpr const OLECHAR* kContents = u"Contents";

// The compound file image of the document's stream form, the body of its record. The dirty
// marks stay: a backup is no save.
HRESULT document_image(IUnknown* document, std::vector<std::uint8_t>& image)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (FAILED(document->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist) return E_NOINTERFACE;
    return common::write_contents_image([&](IStream* contents) { return persist->Save(contents, FALSE); }, image);
}

}  // namespace

HRESULT CQCmdProc::StreamOut(BSTR bstrFileName)
{
    if (!bstrFileName || SysStringLen(bstrFileName) == 0) return E_FAIL;
    try {
        // A name with an embedded NUL would name another file than the caller meant.
        const std::u16string name(platform::bstr_view(bstrFileName));
        if (name.find(u'\0') != std::u16string::npos) return E_FAIL;
        // The document's record is made before the file is touched: creating the file replaces
        // the previous backup, which must survive a document that cannot save itself.
        std::vector<std::uint8_t> image;
        if (document_ && FAILED(document_image(document_, image))) return E_FAIL;
        platform::ComPtr<IStorage> root;
        if (FAILED(StgCreateDocfile(name.c_str(), kCreateMode, 0, root.put()))) return E_FAIL;
        {
            platform::ComPtr<IStream> contents;
            if (FAILED(root->CreateStream(kContents, kCreateMode, 0, 0, contents.put()))) return E_FAIL;
            platform::Archive archive(contents.get(), platform::Archive::Mode::store);
            if (document_ && FAILED(common::WriteArchivedImage(archive, image))) return E_FAIL;
            archive.close();
        }
        if (FAILED(root->Commit(STGC_ONLYIFCURRENT))) return E_FAIL;
        if (FAILED(root->Commit(STGC_DEFAULT))) return E_FAIL;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace revertix
