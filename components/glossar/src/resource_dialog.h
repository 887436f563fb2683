#pragma once
// The resource dialog: edits the attributes of one pm:Resource element. For a new resource the
// caller passes a null element and gets the new element (not yet in the document) after OK.
#include <platform/com/com_ptr.h>
#include <platform/ui/dialog.h>
#include <platform/xml/dom.h>

namespace glossar {

class CResourceDlg : public platform::ui::Dialog {
public:
    static constexpr int kName = 201;
    static constexpr int kOthers = 202;
    static constexpr int kDaily = 203;
    static constexpr int kId = 204;
    static constexpr int kPrice = 206;
    static constexpr int kVolume = 207;
    static constexpr int kUnit = 208;
    static constexpr int kBaseUnit = 209;
    static constexpr int kTerm = 210;

    // `element` null: a new pm:Resource element is made in `document` when the dialog opens.
    CResourceDlg(IXMLDOMDocument* document, IXMLDOMElement* element);

    IXMLDOMElement* element() const { return element_.get(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    platform::ComPtr<IXMLDOMDocument> document_;
    platform::ComPtr<IXMLDOMElement> element_;
};

// Runs the dialog modally over `element` (made anew when null); answers IDOK or IDCANCEL (-1
// when no element could be made).
INT_PTR RunResourceDialog(HWND owner, IXMLDOMDocument* document, platform::ComPtr<IXMLDOMElement>& element);

}  // namespace glossar
