#pragma once
// IFileObject: a file kept inside a project as an embedded object. The object holds the file's
// bytes with its name and MIME type; containers keep it in their object storage like any other
// embedded object, and activating it opens a private copy through the desktop.
#include <platform/com/dispatch.h>

#include <fileobject/ids.h>

PLATFORM_INTERFACE(IFileObject, IDispatch, "09314510-5375-4FE6-BB81-F4E9B33D09AB")
{
    // The file's name without its folder.
    virtual HRESULT STDMETHODCALLTYPE get_FileName(BSTR * pVal) = 0;  // 1
    // The MIME type found for the file's content and name ("application/pdf").
    virtual HRESULT STDMETHODCALLTYPE get_MimeType(BSTR * pVal) = 0;  // 2
    // The number of bytes kept.
    virtual HRESULT STDMETHODCALLTYPE get_Size(LONG * pVal) = 0;  // 3
    // Takes in the file at `path` (name, type and bytes); a file that cannot be read or is too
    // large is refused and the object keeps what it had.
    virtual HRESULT STDMETHODCALLTYPE LoadFile(BSTR path) = 0;  // 4
    // Writes the kept bytes to `path`.
    virtual HRESULT STDMETHODCALLTYPE SaveFile(BSTR path) = 0;  // 5
};
