// Feeds arbitrary bytes to the resource library's readers; the first byte picks the document's
// stream form, the list control's stream form, or an XML text put into the control. A refused
// input must leave the XML text as it was; whatever was taken, every item's cells and the
// control's progress answers are read.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "rdom.h"
#include "rdom_ctl.h"
#include "resource_doc.h"

namespace {

using platform::ComPtr;

// Takes the object's text through its `IXMLDOMDocument` face, so the document and the control can
// be compared the same way before and after a load.
std::u16string xml_of(IUnknown* object)
{
    ComPtr<IXMLDOMDocument> document;
    object->QueryInterface(IID_IXMLDOMDocument, document.put_void());
    return glossar::XmlText(document.get());
}

// Walks the items by zero-based index, then calls the progress methods. It runs after a refused
// load too, so the control must still answer then.
void read_cells(glossar::CRDOMCtl& control)
{
    SHORT count = 0;
    control.get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IUnknown> item;
        // Stricter than `FAILED`: every index below the count must give `S_OK` and an item, so
        // even a success code such as `S_FALSE` aborts.
        if (control.FindIndex(i, item.put()) != S_OK || !item) std::abort();
        ComPtr<IRostelColumn> columns;
        ComPtr<IRostel> rostel;
        item->QueryInterface(IID_IRostelColumn, columns.put_void());
        item->QueryInterface(IID_IRostel, rostel.put_void());
        if (!columns || !rostel) std::abort();
        // Columns 0 to 9 must all answer without failure for each item, whatever the input held.
        // The text itself is not checked.
        for (SHORT c = 0; c < 10; ++c) {
            platform::Bstr text;
            if (FAILED(columns->get_ColName(c, text.put()))) std::abort();
        }
        SHORT children = 0;
        rostel->get_Count(&children);
        ComPtr<IUnknown> parent;
        rostel->get_Parent(parent.put());
    }
    std::array<BYTE, 64> segments{};
    control.SetProgressSegment(segments.data(), static_cast<LONG>(segments.size()));
    SHORT ratio = 0;
    control.GetProgressRatio(0, &ratio);
    // A new entry goes in whatever was read.
    control.AddProgressItem(1, 50);
}

// The text is captured before `Load` and compared only when `Load` fails, since a load that
// succeeds may change it.
void read_document_stream(fuzz::Bytes bytes)
{
    auto object = glossar::CRDOM::make();
    if (!object) std::abort();
    const std::u16string before = xml_of(static_cast<IRDOM*>(object.get()));
    auto in = fuzz::stream_over(bytes);
    if (FAILED(static_cast<IPersistStreamInit*>(object.get())->Load(in.get())) &&
        xml_of(static_cast<IRDOM*>(object.get())) != before)
        std::abort();
    // Runs after both outcomes, so the JSON writer also meets an object whose load was refused.
    platform::Bstr json;
    static_cast<IQJson*>(object.get())->GetJson(json.put());
}

void read_control_stream(fuzz::Bytes bytes)
{
    auto control = glossar::CRDOMCtl::make();
    if (!control) std::abort();
    const std::u16string before = xml_of(static_cast<IRDOMCtl*>(control.get()));
    auto in = fuzz::stream_over(bytes);
    if (FAILED(static_cast<IPersistStreamInit*>(control.get())->Load(in.get())) &&
        xml_of(static_cast<IRDOMCtl*>(control.get())) != before)
        std::abort();
    read_cells(*control);
}

void read_xml_text(fuzz::Bytes bytes)
{
    auto control = glossar::CRDOMCtl::make();
    if (!control) std::abort();
    const std::u16string before = xml_of(static_cast<IRDOMCtl*>(control.get()));
    // `put_xml` takes UTF-16, so the input bytes are converted from UTF-8 first.
    platform::Bstr text(common::Utf8ToU16(fuzz::chars_of(bytes)));
    if (FAILED(control->put_xml(text.get())) && xml_of(static_cast<IRDOMCtl*>(control.get())) != before)
        std::abort();
    read_cells(*control);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The last argument, 1, replaces any platform already set in the environment, so the run needs
    // no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><pm:dataRoot xmlns:pm=\"urn:velta-x:resources\">"
            "<pm:Resource resID=\"1\" name=\"足場\" price=\"1500\" volume=\"2.5\" unit=\"㎡\" baseUnit=\"日\" "
            "term=\"10\" dailyFlag=\"true\" others=\"\"/><pm:Progress progID=\"1\" pos=\"4\" ratio=\"30\"/>"
            "</pm:dataRoot>";
        // The numbers 0, 1 and 2 match the cases of the switch in `LLVMFuzzerTestOneInput`;
        // renumber both together.
        fuzz::write_seed("document", 0, xml);
        fuzz::write_seed("control", 1, xml);
        fuzz::write_seed("text", 2, xml);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    // The remainder makes every first byte valid: 7 gives 1, the control's stream. Adding a case
    // changes the divisor, and with it the reader that existing inputs reach.
    switch (input->first % 3) {
    case 0:
        read_document_stream(input->rest);
        break;
    case 1:
        read_control_stream(input->rest);
        break;
    default:
        read_xml_text(input->rest);
        break;
    }
    return 0;
}
