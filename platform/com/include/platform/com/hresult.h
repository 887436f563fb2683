#pragma once
// HRESULT values and tests. The values are the documented ones, so codes that reach files,
// logs or callers keep their meaning.
#include <platform/com/types.h>

constexpr HRESULT hr_from(std::uint32_t v) { return static_cast<HRESULT>(v); }

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr SCODE SCODE_CODE(HRESULT hr) { return hr & 0xFFFF; }
constexpr SCODE HRESULT_FACILITY(HRESULT hr) { return (hr >> 16) & 0x1FFF; }

constexpr int FACILITY_ITF = 4;
constexpr int FACILITY_WIN32 = 7;
constexpr int FACILITY_DISPATCH = 2;
constexpr int FACILITY_STORAGE = 3;

constexpr HRESULT MAKE_HRESULT(unsigned sev, unsigned fac, unsigned code)
{
    return static_cast<HRESULT>((static_cast<std::uint32_t>(sev) << 31) | (static_cast<std::uint32_t>(fac) << 16) |
                                static_cast<std::uint32_t>(code));
}
constexpr HRESULT HRESULT_FROM_WIN32(DWORD err)
{
    return static_cast<HRESULT>(err) <= 0 ? static_cast<HRESULT>(err)
                                          : static_cast<HRESULT>((err & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT NOERROR = 0;

constexpr HRESULT E_NOTIMPL = hr_from(0x80004001);
constexpr HRESULT E_NOINTERFACE = hr_from(0x80004002);
constexpr HRESULT E_POINTER = hr_from(0x80004003);
constexpr HRESULT E_ABORT = hr_from(0x80004004);
constexpr HRESULT E_FAIL = hr_from(0x80004005);
constexpr HRESULT E_UNEXPECTED = hr_from(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = hr_from(0x80070005);
constexpr HRESULT E_HANDLE = hr_from(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = hr_from(0x8007000E);
constexpr HRESULT E_INVALIDARG = hr_from(0x80070057);
constexpr HRESULT E_PENDING = hr_from(0x8000000A);

constexpr HRESULT CLASS_E_NOAGGREGATION = hr_from(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr_from(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = hr_from(0x80040154);
constexpr HRESULT REGDB_E_READREGDB = hr_from(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = hr_from(0x80040151);
constexpr HRESULT CO_E_CLASSSTRING = hr_from(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = hr_from(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = hr_from(0x800401F9);
constexpr HRESULT CO_E_NOTINITIALIZED = hr_from(0x800401F0);
constexpr HRESULT SELFREG_E_CLASS = hr_from(0x80040201);
constexpr HRESULT CONNECT_E_NOCONNECTION = hr_from(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = hr_from(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = hr_from(0x80040202);
constexpr HRESULT OLE_E_BLANK = hr_from(0x80040007);
constexpr HRESULT OLE_E_NOTRUNNING = hr_from(0x80040005);
constexpr HRESULT OLE_E_NOCONNECTION = hr_from(0x80040004);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = hr_from(0x80040003);
constexpr HRESULT OLE_E_CANT_BINDTOSOURCE = hr_from(0x8004000A);
constexpr HRESULT OLE_S_USEREG = hr_from(0x00040000);
constexpr HRESULT DV_E_FORMATETC = hr_from(0x80040064);
constexpr HRESULT DV_E_TYMED = hr_from(0x80040069);
constexpr HRESULT DATA_E_FORMATETC = DV_E_FORMATETC;
constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = hr_from(0x800A017C);
constexpr HRESULT CTL_E_SETNOTSUPPORTED = hr_from(0x800A017F);
constexpr HRESULT CTL_E_GETNOTSUPPORTED = hr_from(0x800A018A);
constexpr HRESULT PERPROP_E_NOPAGEAVAILABLE = hr_from(0x80040200);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hr_from(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr_from(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = hr_from(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = hr_from(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = hr_from(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = hr_from(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = hr_from(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = hr_from(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = hr_from(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = hr_from(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = hr_from(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = hr_from(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hr_from(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hr_from(0x8002000F);
constexpr HRESULT DISP_E_DIVBYZERO = hr_from(0x80020012);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = hr_from(0x8002802B);

constexpr HRESULT STG_E_INVALIDFUNCTION = hr_from(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = hr_from(0x80030002);
constexpr HRESULT STG_E_PATHNOTFOUND = hr_from(0x80030003);
constexpr HRESULT STG_E_TOOMANYOPENFILES = hr_from(0x80030004);
constexpr HRESULT STG_E_ACCESSDENIED = hr_from(0x80030005);
constexpr HRESULT STG_E_INVALIDHANDLE = hr_from(0x80030006);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = hr_from(0x80030008);
constexpr HRESULT STG_E_INVALIDPOINTER = hr_from(0x80030009);
constexpr HRESULT STG_E_NOMOREFILES = hr_from(0x80030012);
constexpr HRESULT STG_E_DISKISWRITEPROTECTED = hr_from(0x80030013);
constexpr HRESULT STG_E_SEEKERROR = hr_from(0x80030019);
constexpr HRESULT STG_E_WRITEFAULT = hr_from(0x8003001D);
constexpr HRESULT STG_E_READFAULT = hr_from(0x8003001E);
constexpr HRESULT STG_E_SHAREVIOLATION = hr_from(0x80030020);
constexpr HRESULT STG_E_LOCKVIOLATION = hr_from(0x80030021);
constexpr HRESULT STG_E_FILEALREADYEXISTS = hr_from(0x80030050);
constexpr HRESULT STG_E_INVALIDPARAMETER = hr_from(0x80030057);
constexpr HRESULT STG_E_MEDIUMFULL = hr_from(0x80030070);
constexpr HRESULT STG_E_PROPSETMISMATCHED = hr_from(0x800300F0);
constexpr HRESULT STG_E_ABNORMALAPIEXIT = hr_from(0x800300FA);
constexpr HRESULT STG_E_INVALIDHEADER = hr_from(0x800300FB);
constexpr HRESULT STG_E_INVALIDNAME = hr_from(0x800300FC);
constexpr HRESULT STG_E_UNKNOWN = hr_from(0x800300FD);
constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = hr_from(0x800300FE);
constexpr HRESULT STG_E_INVALIDFLAG = hr_from(0x800300FF);
constexpr HRESULT STG_E_INUSE = hr_from(0x80030100);
constexpr HRESULT STG_E_NOTCURRENT = hr_from(0x80030101);
constexpr HRESULT STG_E_REVERTED = hr_from(0x80030102);
constexpr HRESULT STG_E_CANTSAVE = hr_from(0x80030103);
constexpr HRESULT STG_E_OLDFORMAT = hr_from(0x80030104);
constexpr HRESULT STG_E_OLDDLL = hr_from(0x80030105);
constexpr HRESULT STG_E_SHAREREQUIRED = hr_from(0x80030106);
constexpr HRESULT STG_E_NOTFILEBASEDSTORAGE = hr_from(0x80030107);
constexpr HRESULT STG_E_EXTANTMARSHALLINGS = hr_from(0x80030108);
constexpr HRESULT STG_E_DOCFILECORRUPT = hr_from(0x80030109);
constexpr HRESULT STG_E_BADBASEADDRESS = hr_from(0x80030110);
constexpr HRESULT STG_E_INCOMPLETE = hr_from(0x80030201);
constexpr HRESULT STG_E_TERMINATED = hr_from(0x80030202);
constexpr HRESULT STG_S_CONVERTED = hr_from(0x00030200);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_KEY_DELETED = 1018;
