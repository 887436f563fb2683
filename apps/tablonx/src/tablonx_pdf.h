#pragma once
// The PDF picture of a form that travels in the JSON form file: the form view control draws the
// form with Draw into the GDI layer's PDF device context, one page of the form's paper and
// orientation at 254 dots per inch (one dot per 0.1 mm). The JSON save keeps the document in
// memory; PrintFormToPdf writes it to a temporary file of ours (".~pdf.*.tmp") for a caller that wants a file.
#include <cstdint>
#include <string>
#include <vector>

struct ITablonView;

namespace tablonx {

class CTablonXDoc;

inline constexpr char16_t kPdfCreationError[] = u"PDF creation error";  // no temporary file
inline constexpr char16_t kPdfExportError[] = u"PDF export error";      // nothing drew the form

// Renders the control's form into a new temporary file: its path, or one of the error texts
// (then no file is left).
std::u16string PrintFormToPdf(ITablonView* control);
// The document's form through its first view's control; "PDF export error" without a
// document, form, view or control.
std::u16string PrintFormToPdf(CTablonXDoc* doc);
// The control's form rendered into memory: the PDF document's bytes, empty when nothing drew it.
std::vector<std::uint8_t> PrintFormToPdfBytes(ITablonView* control);

// The document's PDF picture, rendered in memory; empty when no picture could be made. One
// rendering at a time: asked for while another runs, it answers nothing.
std::vector<std::uint8_t> BuildViewPdf(CTablonXDoc* doc);

}  // namespace tablonx
