#pragma once
// IPersistFileImpl<T, Document>: IPersistFile through a document object of the class that reads
// and writes the file (the holiday libraries' file form).
//
// Document offers:
//   bool open(std::u16string_view path)   read the file (false on any failure)
//   bool save(std::u16string_view path)   write the file (false on any failure)
//   void discard()                        drop what was read
//   std::u16string path() const           the file last opened or saved
// T offers:
//   static const CLSID& persist_file_clsid()
//   bool persist_file_dirty()                         unsaved changes?
//   HRESULT persist_file_store(Document&)             copy the class's state into the document
//   HRESULT persist_file_take(Document&)              take the document's state after a load
#include <platform/com/memory.h>
#include <platform/com/ole.h>

#include <cstring>
#include <memory>
#include <string>

namespace common {

template <typename T, typename Document> class IPersistFileImpl : public IPersistFile {
public:
    using interface_type = IPersistFile;  // for the object template

    HRESULT GetClassID(CLSID* pClassID) override
    {
        if (!pClassID) return E_POINTER;
        *pClassID = T::persist_file_clsid();
        return S_OK;
    }
    HRESULT IsDirty() override { return self()->persist_file_dirty() ? S_OK : S_FALSE; }

    HRESULT Load(LPCOLESTR pszFileName, DWORD) override
    {
        if (!pszFileName) return E_INVALIDARG;
        if (document_)
            document_->discard();
        else
            document_ = std::make_unique<Document>();
        if (!document_->open(pszFileName)) return E_FAIL;
        return self()->persist_file_take(*document_);
    }

    // A null name saves to the file last opened or saved; with no such file the save fails
    // like any other.
    HRESULT Save(LPCOLESTR pszFileName, BOOL) override
    {
        if (!document_) return E_FAIL;
        if (const HRESULT hr = self()->persist_file_store(*document_); FAILED(hr)) return hr;
        const std::u16string path = pszFileName ? std::u16string(pszFileName) : document_->path();
        if (path.empty()) return E_FAIL;
        return document_->save(path) ? S_OK : E_FAIL;
    }

    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }

    HRESULT GetCurFile(LPOLESTR* ppszFileName) override
    {
        if (!ppszFileName) return E_POINTER;
        *ppszFileName = nullptr;
        if (!document_) return E_FAIL;
        const std::u16string path = document_->path();
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((path.size() + 1) * sizeof(OLECHAR)));
        if (!out) return E_OUTOFMEMORY;
        std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(OLECHAR));
        *ppszFileName = out;
        return S_OK;
    }

protected:
    Document* persist_file_document() const { return document_.get(); }

private:
    T* self() { return static_cast<T*>(this); }
    std::unique_ptr<Document> document_;  // created by the first Load
};

}  // namespace common
