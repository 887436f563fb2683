#pragma once
// Inserting embedded objects: the chooser of the suite's insertable classes that stands in for
// the Insert Object dialog, and creating an embedded object from a data object.
//
// Only the suite's own classes are ever created here: a class is insertable when the registry
// marks it "Insertable" under HKEY_CLASSES_ROOT\CLSID\{clsid} and its in-process server can be
// reached in this process (a registered server library, or a class object registered with
// CoRegisterClassObject). Objects of other programs cannot run on this system.
//
// An insertable class that also takes in a file (it answers IPersistFile: the suite's file
// object) is what "create from file" makes: the chooser offers it first, as the entry
// platform::ui::kInsertFromFileEntry, in place of its own name.
#include <platform/com/ole_control.h>
#include <platform/storage/storage.h>
#include <platform/ui/data_transfer.h>

#include <string>
#include <vector>

// Answers of OleUIInsertObject.
inline constexpr UINT OLEUI_OK = 1;
inline constexpr UINT OLEUI_CANCEL = 2;
inline constexpr UINT OLEUI_ERR_STANDARDMIN = 100;
inline constexpr UINT OLEUI_ERR_STRUCTURENULL = 101;
inline constexpr UINT OLEUI_ERR_STRUCTUREINVALID = 102;
inline constexpr UINT OLEUI_IOERR_LPIOLECLIENTSITEINVALID = 117;
inline constexpr UINT OLEUI_IOERR_LPISTORAGEINVALID = 118;
inline constexpr UINT OLEUI_IOERR_PPVOBJINVALID = 119;
inline constexpr UINT OLEUI_IOERR_CCHFILEINVALID = 121;
inline constexpr UINT OLEUI_IOERR_SCODEHASERROR = 123;

// Flags of OLEUIINSERTOBJECTW.
inline constexpr DWORD IOF_SELECTCREATENEW = 0x00000002;
inline constexpr DWORD IOF_SELECTCREATEFROMFILE = 0x00000004;
inline constexpr DWORD IOF_CREATENEWOBJECT = 0x00000020;
inline constexpr DWORD IOF_CREATEFILEOBJECT = 0x00000040;
inline constexpr DWORD IOF_DISABLELINK = 0x00000100;
inline constexpr DWORD IOF_DISABLEDISPLAYASICON = 0x00000400;

// How a new object renders its picture (only drawing by the object is supported here).
inline constexpr DWORD OLERENDER_NONE = 0;
inline constexpr DWORD OLERENDER_DRAW = 1;
inline constexpr DWORD OLERENDER_FORMAT = 2;

// What the chooser is asked and answers. In: cbStruct, dwFlags, hWndOwner, lpszCaption (null:
// "オブジェクトの挿入"), lpClsidExclude/cClsidExclude (classes not offered), iid, oleRender,
// lpIOleClientSite, lpIStorage (the new object's storage), ppvObj (where the new object goes),
// lpszFile/cchFile (the buffer of the chosen file's path; without one no file is offered). Out:
// clsid (the chosen class), sc (the creation's result), dwFlags (the way chosen: a new object
// keeps IOF_SELECTCREATENEW and IOF_CREATENEWOBJECT and loses IOF_CREATEFILEOBJECT; a file
// keeps IOF_CREATEFILEOBJECT, gains IOF_SELECTCREATEFROMFILE and loses the other two),
// lpszFile (the chosen path, left empty when it does not fit), and the object in *ppvObj when
// the chosen way's IOF_CREATE... flag was given.
struct OLEUIINSERTOBJECTW {
    DWORD cbStruct;
    DWORD dwFlags;
    HWND hWndOwner;
    LPCWSTR lpszCaption;
    CLSID clsid;
    LPWSTR lpszFile;
    UINT cchFile;
    UINT cClsidExclude;
    const CLSID* lpClsidExclude;
    IID iid;
    DWORD oleRender;
    LPFORMATETC lpFormatEtc;
    IOleClientSite* lpIOleClientSite;
    IStorage* lpIStorage;
    LPVOID* ppvObj;
    HRESULT sc;
};
using LPOLEUIINSERTOBJECTW = OLEUIINSERTOBJECTW*;

// Shows the chooser through the UI service (platform::ui::service().choose_insertable) with the
// insertable classes, less the excluded ones, by their names; when a file buffer is given and a
// class that takes in files is not excluded, kInsertFromFileEntry comes first. OLEUI_CANCEL when
// the user cancels (the chooser, or the file dialog after the file entry) or there is nothing to
// choose. On a class chosen with IOF_CREATENEWOBJECT: the class is created in process, given the
// client site, initialised on the storage (IPersistStorage::InitNew, class written into the
// storage) and asked for `iid`. On the file entry: the file dialog (titled with the caption)
// asks for the file, and with IOF_CREATEFILEOBJECT the object is made by OleCreateFromFile. A
// failure to create is left in sc, the object released and OLEUI_IOERR_SCODEHASERROR answered.
// OLEUI_OK otherwise.
UINT OleUIInsertObjectW(LPOLEUIINSERTOBJECTW lpio);
inline UINT OleUIInsertObject(LPOLEUIINSERTOBJECTW lpio)
{
    return OleUIInsertObjectW(lpio);
}

// An embedded object holding the file `lpszFileName`: rclsid names the class that takes it in
// (CLSID_NULL: the first insertable class that takes in files). The class is created in process
// and sited at pClientSite, reads the file (IPersistFile::Load, read only), is saved into pStg
// (class written, committed) and asked for riid. REGDB_E_CLASSNOTREG when no such class is
// insertable here; a file the class refuses answers its error, with nothing made.
HRESULT OleCreateFromFile(REFCLSID rclsid, LPCOLESTR lpszFileName, REFIID riid, DWORD renderopt, LPFORMATETC pFormatEtc,
                          IOleClientSite* pClientSite, IStorage* pStg, LPVOID* ppvObj);

// The clipboard format under which the suite hands one of its embedded objects over: the
// object's storage, as a storage or as the bytes of a compound file.
CLIPFORMAT SuiteEmbedFormat();

// An embedded object made from a data object that offers SuiteEmbedFormat: the offered storage
// is copied into pStg, its class must be one of the suite's insertable classes, and the object
// is loaded from pStg with the client site and asked for riid. Anything else is refused:
// DV_E_FORMATETC when the format is not offered, REGDB_E_CLASSNOTREG for a storage of any other
// class (which is never run), the loader's error for a damaged storage. renderopt and
// pFormatEtc are accepted as the object draws itself.
HRESULT OleCreateFromData(IDataObject* pSrcDataObj, REFIID riid, DWORD renderopt, LPFORMATETC pFormatEtc,
                          IOleClientSite* pClientSite, IStorage* pStg, LPVOID* ppvObj);

namespace platform::ui {

// The chooser's entry that makes an object of a file.
inline constexpr char16_t kInsertFromFileEntry[] = u"ファイルから作成";

struct InsertableClass {
    CLSID clsid;
    std::u16string name;  // the class key's default value, else its ProgID, else the CLSID text
};

// The insertable classes as described above, sorted by name.
std::vector<InsertableClass> InsertableClasses();
// Whether a class is one of them.
bool IsInsertableClass(REFCLSID clsid);

// A data object offering `object`'s storage under SuiteEmbedFormat (saved into a new memory
// compound file with OleSave): what a copy or a drag of an embedded object hands out.
HRESULT CreateEmbedDataObject(IPersistStorage* object, IDataObject** out);

}  // namespace platform::ui
