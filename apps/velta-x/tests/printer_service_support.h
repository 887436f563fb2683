#pragma once
// The real printer service, created by class identifier as the print-form control creates its
// own. Its printers are those of a scripted print system when a test installs one
// (platform/print/testing), else the built-in PDF printer alone: the tests reach no print server.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <presetta/ispooleryservice.h>

namespace veltax_test {

// Null when the service's library is not registered.
inline platform::ComPtr<IUnknown> make_printer_service()
{
    platform::ComPtr<IUnknown> service;
    CoCreateInstance(presetta::kSpooleryServiceClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                     service.put_void());
    return service;
}

}  // namespace veltax_test
