#pragma once
// Printing the form: the progress dialog that a print job shows while its sheets go to the
// printer, and the seam through which a print job makes its printer context.
#include <platform/print/print.h>
#include <platform/ui/dialog.h>

#include <functional>
#include <string>

namespace tablonpane {

// The progress dialog of a print job: the document, the printer, the port and the sheet being
// printed, and a キャンセル button that stops the job. Modeless, without an owner, centred on the
// monitor under the mouse.
class CTablonPrintingDlg : public platform::ui::Dialog {
public:
    static constexpr int kDocument = 201, kPrinter = 202, kPort = 203, kPage = 204;

    CTablonPrintingDlg();

    std::u16string document_name, page_text, port_text, printer_name, app_name;

    // Creates and shows the dialog with the fields above.
    bool open();
    // Writes the fields into their controls.
    void exchange();
    void set_page_text(std::u16string text);
    bool cancelled() const { return cancelled_; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    bool cancelled_ = false;
};

// Places `window` so that its centre is that of the work area of the monitor nearest to the
// mouse, pulled back inside the work area at the right and the bottom.
void centre_on_cursor_monitor(HWND window);

// How a print job makes its printer context: CreateDCW unless a test puts in its own (null
// brings CreateDCW back).
using PrinterDcFactory = std::function<HDC(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode)>;
void set_printer_dc_factory(PrinterDcFactory factory);

}  // namespace tablonpane
