#pragma once
// The Paste Special dialog: the formats a data object (the clipboard's, as a rule) offers of
// those the container can take, each with its name and the text telling what pasting it makes;
// the user picks one (or cancels).
#include <platform/ui/data_transfer.h>
#include <platform/ui/insert_object.h>

// Flags of OLEUIPASTESPECIALW (those this dialog looks at are kept; the rest are accepted).
inline constexpr DWORD PSF_SELECTPASTE = 0x00000002;
inline constexpr DWORD PSF_HIDECHANGEICON = 0x00000020;
inline constexpr DWORD PSF_STAYONCLIPBOARDCHANGE = 0x00000040;

// Answers besides OLEUI_OK and OLEUI_CANCEL: no data object to paste from.
inline constexpr UINT OLEUI_PSERR_GETCLIPBOARDFAILED = 117;

// One format the container can take. The name and the result text may hold "%s", which stands
// for the offered object's type name (an embedded object's class name).
struct OLEUIPASTEENTRYW {
    FORMATETC fmtetc;
    LPCWSTR lpstrFormatName;
    LPCWSTR lpstrResultText;
    DWORD dwFlags;
    DWORD dwScratchSpace;
};

// In: cbStruct, dwFlags, hWndOwner, lpszCaption (null: "形式を選択して貼り付け"), lpSrcDataObj (null:
// the clipboard's data object is taken and handed back here, counted, for the caller to
// release), arrPasteEntries/cPasteEntries. Out: nSelectedIndex (the chosen entry's index in
// arrPasteEntries), fLink (always FALSE: nothing is linked here).
struct OLEUIPASTESPECIALW {
    DWORD cbStruct;
    DWORD dwFlags;
    HWND hWndOwner;
    LPCWSTR lpszCaption;
    IDataObject* lpSrcDataObj;
    OLEUIPASTEENTRYW* arrPasteEntries;
    int cPasteEntries;
    int nSelectedIndex;
    BOOL fLink;
};
using LPOLEUIPASTESPECIALW = OLEUIPASTESPECIALW*;

// Shows the dialog through the UI service (platform::ui::service().choose_paste_format) with the
// entries whose format the data object offers (QueryGetData of the entry's FORMATETC), in the
// entries' order. OLEUI_CANCEL when the user cancels or the data offers none of them; the error
// answers above for a bad structure or no data object; OLEUI_OK with nSelectedIndex otherwise.
UINT OleUIPasteSpecialW(LPOLEUIPASTESPECIALW lpps);
inline UINT OleUIPasteSpecial(LPOLEUIPASTESPECIALW lpps)
{
    return OleUIPasteSpecialW(lpps);
}

namespace platform::ui {

// The class name of the embedded object a data object offers under SuiteEmbedFormat (its
// registered name, as the Insert Object chooser shows it); empty when it offers none that can be
// read.
std::u16string OfferedObjectName(IDataObject* data);

}  // namespace platform::ui
