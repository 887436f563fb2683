#pragma once
// The print-form pane's control for the document's command tests, over the print-form stubs
// (every other member answers E_NOTIMPL); the form control is not built yet.
#include <platform/com/object.h>

#include <string>

#include "doc_commands_fake.h"
#include <common/testing/face_stubs.h>

namespace veltax_test {

// The control's display flags and scale; every change is logged as "<name> <value>".
class DcFormView final : public platform::ComObject<DcFormView, face_stubs::TablonViewStub> {
public:
    DcCalls* log = nullptr;
    LONG full = 0, grid = 0, center = 0, offset = 0, multi = 0;
    SHORT scale = 100;

    HRESULT get_Full(LONG* p) override { return *p = full, S_OK; }
    HRESULT put_Full(LONG v) override { return set("Full", full, v); }
    HRESULT get_Grid(LONG* p) override { return *p = grid, S_OK; }
    HRESULT put_Grid(LONG v) override { return set("Grid", grid, v); }
    HRESULT get_CenterLine(LONG* p) override { return *p = center, S_OK; }
    HRESULT put_CenterLine(LONG v) override { return set("CenterLine", center, v); }
    HRESULT get_PrinterOffset(LONG* p) override { return *p = offset, S_OK; }
    HRESULT put_PrinterOffset(LONG v) override { return set("PrinterOffset", offset, v); }
    HRESULT get_MultiPaper(LONG* p) override { return *p = multi, S_OK; }
    HRESULT put_MultiPaper(LONG v) override { return set("MultiPaper", multi, v); }
    HRESULT get_Scale(SHORT* p) override { return *p = scale, S_OK; }
    HRESULT put_Scale(SHORT v) override
    {
        log->push_back("Scale " + std::to_string(v));
        scale = v;
        return S_OK;
    }

private:
    HRESULT set(const char* name, LONG& flag, LONG v)
    {
        log->push_back(std::string(name) + " " + std::to_string(v));
        flag = v;
        return S_OK;
    }
};

}  // namespace veltax_test
