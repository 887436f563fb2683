#pragma once
// Every member of the faces the panel reads besides the print form's answering E_NOTIMPL, so
// that the fakes of the panel's tests write only the members they answer.
#include <chronoruler/iqtimescale.h>
#include <presetta/ispooleryservice.h>
#include <revertix/revertix.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>

#include "tablon_stubs.h"

namespace pressdesk_test {

using tablon_fake::TablonFakeDispatch;

// clang-format off
struct QTimeScaleStub : TablonFakeDispatch<IQTimeScale> {
    // A get and its put are two independent refusals here, with no field behind them. A fake that
    // must return what was stored has to override both and hold the value itself.
    HRESULT STDMETHODCALLTYPE get_TimeUnit(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TimeUnit(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TimeScale(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TimeScale(SHORT) override { return E_NOTIMPL; }
    // DATE is a double that counts days from 30 December 1899, with the time of day in the
    // fraction, so 1.5 is noon on 31 December 1899. A fake that answers with whole numbers gives
    // midnights.
    HRESULT STDMETHODCALLTYPE get_StartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StartDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EndDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ProjectStartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ProjectStartDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ProjectEndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ProjectEndDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EndTime(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EndTime(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ProjectEndTime(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ProjectEndTime(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Days(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Days(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Units(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Units(LONG) override { return E_NOTIMPL; }
    // By COM rules an interface pointer handed out this way carries a reference that the caller
    // releases. A fake that overrides this must AddRef the object before it returns S_OK, or the
    // object is released once too often.
    HRESULT STDMETHODCALLTYPE get_YearMaster(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_YearMaster(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WeekMaster(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WeekMaster(IUnknown*) override { return E_NOTIMPL; }
    // This is an indexed property: the first LONG goes in and the last argument receives the
    // answer. The flag is a full LONG and not a 16-bit VARIANT_BOOL, so an override declared with
    // the narrower pointer would not compile.
    HRESULT STDMETHODCALLTYPE get_IsHoliday(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsHoliday(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsIdleTime(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsIdleTime(LONG, LONG) override { return E_NOTIMPL; }
    // The second argument is a LONG here and a DATE in CreateFromDate. A DATE passed to this one
    // still compiles and loses its fraction, 2.75 becoming 2, so check which of the two a fake's
    // test really calls.
    HRESULT STDMETHODCALLTYPE CreateFromDays(DATE, LONG, IUnknown*, IUnknown*, SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateFromDate(DATE, DATE, IUnknown*, IUnknown*, SHORT, SHORT) override { return E_NOTIMPL; }
    // The object is passed in by plain pointer, so this Clone cannot hand back a new one. The
    // Clone of the print range stub has an IUnknown** instead, and an override copied from one to
    // the other fails to compile.
    HRESULT STDMETHODCALLTYPE Clone(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Combine(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsSameScale(IUnknown*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTimeCount(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHolidays(DATE, DATE, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetWorkDays(DATE, DATE, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetID(DATE, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTime(LONG, LONG, DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetWorkDays(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsValidDate(DATE, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHSkipID(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHSkipSize(LONG*) override { return E_NOTIMPL; }
    // The start date can be set through three separate members: put_StartDate, this one and
    // _setStartDate. Overriding one leaves the other two refusing, so a fake that follows the
    // start date needs those its test reaches.
    HRESULT STDMETHODCALLTYPE ChangeStartDate(DATE, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetXRefID(LONG, LONG*) override { return E_NOTIMPL; }
    // No window is opened for the HWND given, so a test that gets here does not hang waiting for a
    // user.
    HRESULT STDMETHODCALLTYPE EditWeekMaster(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EditYearMaster(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EditHolidayMaster(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ModifyTerm(DATE, DATE, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ApplyHappyMonday(DATE, DATE, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsHolidayDateTime(DATE, LONG*) override { return E_NOTIMPL; }
    // The leading underscore belongs to the interface's name for the member. An override spelled
    // without it matches nothing and is rejected.
    HRESULT STDMETHODCALLTYPE _calcMinNextWorkDayID(LONG, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _calcMaxNextWorkDayID(LONG, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsHappy(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsHappy(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _updateHappy() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _syncHappyFlag(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _updateHoliday() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _setStartDate(DATE) override { return E_NOTIMPL; }
};
// The dispatch-based stubs declare no interface_type in this header, but this one has no such base
// and names its interface itself. A fake built on it must get its IUnknown members from elsewhere
// before it can be created.
struct QCmdProcStub : IQCmdProc {
    using interface_type = IQCmdProc;
    HRESULT STDMETHODCALLTYPE Init(SHORT, ULONG, ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Submit(IUnknown*, LONG) override { return E_NOTIMPL; }
    // There is no argument to inspect, so a fake that wants to know about commits has to count the
    // calls. FullCommit and CommitCateg are members of their own, and overriding Commit does not
    // catch them.
    HRESULT STDMETHODCALLTYPE Commit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revoke() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RollBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Backup() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Recover() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Undo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Redo() override { return E_NOTIMPL; }
    // A refusal is not the answer "no". The caller's LONG keeps its earlier value, so a variable
    // that started at 1 still reads 1 unless the HRESULT is checked.
    HRESULT STDMETHODCALLTYPE CanUndo(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanRedo(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearCommands() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetReference() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsReference(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsSemapho(LONG*) override { return E_NOTIMPL; }
    // Nothing is remembered, so IsSemapho still fails after this call. A fake that needs the flag
    // must override the pair and keep it in a field.
    HRESULT STDMETHODCALLTYPE SetSemapho(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IncrementPointer() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DiscardAfter() override { return E_NOTIMPL; }
    // A string returned through BSTR* belongs to the caller, who frees it with SysFreeString. An
    // override must therefore allocate a fresh one with SysAllocString on each call and not hand
    // out a literal or a shared field.
    HRESULT STDMETHODCALLTYPE GetUndoMenuStrings(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRedoMenuStrings(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMaxCommands(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMaxCommands(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCommandName(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearCommandName() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResetReference() override { return E_NOTIMPL; }
    // The GUID comes by value, so a fake can store it without caring how long the caller's copy
    // lives. The IUnknown pointer is only lent for the call and needs an AddRef if it is kept.
    HRESULT STDMETHODCALLTYPE SubmitCommand(GUID, SHORT, SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UndoMax(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_UndoMax(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FileBackupCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FileBackupCount(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FullCommit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StreamOut(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CommitCateg(SHORT) override { return E_NOTIMPL; }
};
// As with the command stub, the alias stands in for what the dispatch-based stubs leave to their
// base, and reference counting is left to whoever derives from it.
struct SpooleryServiceStub : ISpooleryService {
    using interface_type = ISpooleryService;
    HRESULT STDMETHODCALLTYPE GetDefaultPaperSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrinterOffset(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLogPaperCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPhysPaperCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLogPaperName(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLogPaperSize(SHORT, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLogPaperID(LONG, LONG, LONG*) override { return E_NOTIMPL; }
    // None of the six outputs is written on this refusal. A caller that ignores the HRESULT would
    // go on with whatever its device pointer, page numbers and sizes held before.
    HRESULT STDMETHODCALLTYPE DoPreparePrinting(LONG, LONG, LONG, DVTARGETDEVICE**, LONG*, LONG*, SHORT*, SHORT*, SIZE*, SIZE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPhysPaperName(LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PhysPaperOnly(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PhysPaperOnly(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PaperSizeDialog(HWND, LONG*, LONG*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanPrint(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPhysPaperInfo(LONG, LONG, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsCustomSizePaper(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPrintSetup(LONG, LONG, LONG) override { return E_NOTIMPL; }
    // The sink is not stored or AddRef'd and the cookie is not written. A fake that accepts sinks
    // must hold a reference until UnadviseNotifySink is called with the cookie it gave out.
    HRESULT STDMETHODCALLTYPE AdviseNotifySink(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnadviseNotifySink(DWORD) override { return E_NOTIMPL; }
    // If a fake hands out a target device here, it should also override DeleteTargetDevice below.
    // Left as it is, that member refuses and frees nothing, so the structure would leak.
    HRESULT STDMETHODCALLTYPE CreateTargetDevice(DVTARGETDEVICE**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteTargetDevice(DVTARGETDEVICE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPrepareDialog(HWND, LONG, LONG, LONG, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FromPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FromPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ToPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ToPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Copies(SHORT*) override { return E_NOTIMPL; }
    // SHORT ends at 32767, so a larger number is already narrowed before a fake sees it.
    HRESULT STDMETHODCALLTYPE put_Copies(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MaxPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MaxPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MinPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MinPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAbortProc() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResetAbortProc() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DeviceName(BSTR*) override { return E_NOTIMPL; }
    // An incoming BSTR stays the caller's property. A fake that records the name must copy the
    // text, because the caller may free the string as soon as the call returns.
    HRESULT STDMETHODCALLTYPE put_DeviceName(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PortName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PortName(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoAdvancedPrintSetup(HWND, LONG, SIZE) override { return E_NOTIMPL; }
    // The three strings share one type, so the compiler cannot notice swapped arguments. A fake
    // that records them should keep them apart and in this order.
    HRESULT STDMETHODCALLTYPE SelectPrinter(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPreparePrintingSimple(LONG, LONG, LONG) override { return E_NOTIMPL; }
};
struct PrintRangesStub : TablonFakeDispatch<IPrintRanges> {
    // The doubled underscore is get_ followed by _NewEnum, the property that COM for-each loops
    // ask for. Its result is an IUnknown that the loop queries for IEnumVARIANT.
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    // With the count refused, a loop whose limit started at 0 runs no rounds. A fake with ranges
    // has to answer this together with Item.
    HRESULT STDMETHODCALLTYPE get_Count(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Add(VARIANT) override { return E_NOTIMPL; }
    // The item is returned as IDispatch with a reference for the caller, who needs QueryInterface
    // to reach a print range's own members.
    HRESULT STDMETHODCALLTYPE Item(SHORT, IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindIndex(IUnknown*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InsertItem(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteItem(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Remove(VARIANT, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveAll(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CleanUp() override { return E_NOTIMPL; }
};
// One range of the collection above; a fake collection can return an object derived from this
// through Item, since the stub's base gives it the dispatch side.
struct PrintRangeStub : TablonFakeDispatch<IPrintRange> {
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StartDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EndDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StartID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StartID(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EndID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EndID(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Heading(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Heading(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HeadingPosition(SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_HeadingPosition(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HeadingObject(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_HeadingObject(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RecalcDays() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InsertItem(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteItem(SHORT) override { return E_NOTIMPL; }
    // The first LONG goes in and four separate LONGs come out, not a RECT. An override should fill
    // the four before it returns S_OK.
    HRESULT STDMETHODCALLTYPE GetRangeRect(LONG, LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUpdatePositionFromTime() override { return E_NOTIMPL; }
    // The managed dates and ids are members apart from the plain StartDate, EndDate, StartID and
    // EndID. A fake that answers only the plain ones still refuses these.
    HRESULT STDMETHODCALLTYPE get_ManagedStartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ManagedStartDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ManagedEndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ManagedEndDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ManagedStartID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ManagedStartID(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ManagedEndID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ManagedEndID(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsSync(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsSync(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SyncManagedData() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFormatID(SHORT) override { return E_NOTIMPL; }
    // There is no out pointer, so a yes or no can only travel in the HRESULT. E_NOTIMPL fails both
    // a SUCCEEDED test and a comparison with S_OK, whereas S_FALSE would pass the first.
    HRESULT STDMETHODCALLTYPE _isOutofRange(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _isMinerRange(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _isMinerManagedRange(LONG, LONG) override { return E_NOTIMPL; }
};
// clang-format on

}  // namespace pressdesk_test
