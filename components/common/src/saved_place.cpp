#include "common/saved_place.h"

#include <platform/storage/storage.h>

namespace common {

namespace {

platform::ComPtr<IPersistStreamInit> persist_face(IUnknown* document)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (document) document->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    return persist;
}

}  // namespace

bool DocumentClean(IUnknown* document)
{
    const auto persist = persist_face(document);
    return persist && persist->IsDirty() == S_FALSE;
}

void MarkDocumentClean(IUnknown* document)
{
    const auto persist = persist_face(document);
    if (!persist || persist->IsDirty() == S_FALSE) return;
    platform::ComPtr<IStream> scratch;
    if (SUCCEEDED(platform::create_memory_stream(nullptr, 0, scratch.put())) && scratch)
        persist->Save(scratch.get(), TRUE);
    // A document whose stream leaves out parts that count as its changes (the project's item
    // columns and strings go with its form) clears the rest the way its own loads end: InitNew
    // keeps every value and clears the flags.
    if (persist->IsDirty() == S_OK) persist->InitNew();
}

}  // namespace common
