#pragma once
// Helpers shared by the resource library's tests.
#include <common/testing/mem_stream.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/xml/dom.h>

#include <gtest/gtest.h>

#include <glossar/irdom.h>
#include <string>

#include "rdom.h"
#include "rdom_ctl.h"
#include "rdom_item.h"
#include "resource_doc.h"

namespace glossar_test {

using common::testing::MemStream;
using platform::ComPtr;

inline ComPtr<IRDOM> new_rdom()
{
    ComPtr<IRDOM> object;
    EXPECT_EQ(glossar::CRDOM::create_instance(nullptr, IID_IRDOM, object.put_void()), S_OK);
    return object;
}

inline ComPtr<IRDOMCtl> new_control()
{
    ComPtr<IRDOMCtl> control;
    EXPECT_EQ(glossar::CRDOMCtl::create_instance(nullptr, IID_IRDOMCtl, control.put_void()), S_OK);
    return control;
}

template <typename I> ComPtr<I> face(IUnknown* object)
{
    ComPtr<I> out;
    if (object) object->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

inline ComPtr<IXMLDOMDocument> document_of(IUnknown* object)
{
    return face<IXMLDOMDocument>(object);
}


// A BSTR answer as text.
template <typename F> std::u16string bstr_answer(F&& get)
{
    platform::Bstr text;
    get(text.put());
    return text.str();
}

inline std::u16string xml_of(IRDOMCtl* control)
{
    return bstr_answer([&](BSTR* out) { control->get_xml(out); });
}

// A document's XML text, as the library writes it.
inline std::u16string xml_of(IRDOM* document)
{
    return glossar::XmlText(document_of(document).get());
}

// Puts XML text into a control; EXPECTs success.
inline void put_xml(IRDOMCtl* control, std::u16string_view text)
{
    platform::Bstr b(text);
    EXPECT_EQ(control->put_xml(b.get()), S_OK);
}

// Two resources and one progress entry, in the pm namespace of the documents.
inline std::u16string sample_xml()
{
    return u"<pm:dataRoot xmlns:pm=\"" + std::u16string(glossar::kNamespace) +
           u"\">"
           u"<pm:Resource resID=\"1\" name=\"足場\" price=\"1500\" volume=\"2.5\" unit=\"㎡\" baseUnit=\"日\" "
           u"term=\"10\" dailyFlag=\"true\" others=\"外部\"/>"
           u"<pm:Resource resID=\"2\" name=\"型枠工\" volume=\"3\" unit=\"人\" dailyFlag=\"TRUE\"/>"
           u"<pm:Progress progID=\"1\" pos=\"4\" ratio=\"30\"/>"
           u"</pm:dataRoot>";
}

}  // namespace glossar_test
