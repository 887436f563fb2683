#pragma once
// Opens the per-user XML defaults document: the file named by the value "XmlFile" under
// HKEY_CURRENT_USER\Software\QUELLARCorp\Velta-X\Default, loaded as a DOM document. Classes
// that read or write their part of the defaults keep one of these as a member.
#include <platform/com/com_ptr.h>
#include <platform/com/variant.h>
#include <platform/xml/dom.h>

namespace common {

class DefaultsXmlOpener {
public:
    // 1 when the registered path was read into path(), 0 otherwise. The key is created when it
    // is missing; a value larger than 8192 bytes counts as missing.
    int ReadDefaultXmlFilePath();
    // 1 when a new document was created and loaded from the registered path, 0 otherwise.
    // A document held from an earlier call is released first; a created document stays held
    // even when the path cannot be read or the load fails.
    int OpenDefaultsXmlDocument();

    IXMLDOMDocument* document() const { return document_.get(); }
    const VARIANT& path() const { return path_.get(); }
    void release() { document_.reset(); }

private:
    platform::ComPtr<IXMLDOMDocument> document_;
    platform::Variant path_;
};

}  // namespace common
