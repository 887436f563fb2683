#pragma once
// The interfaces and class identifiers of the test server library (test_component.cpp).
#include <platform/com.h>

PLATFORM_INTERFACE(ITestWidget, IDispatch, "3F2B8C10-5D1E-4C7A-9B61-0A1C2D3E4F50")
{
    virtual HRESULT get_Value(LONG * out) = 0;
    virtual HRESULT put_Value(LONG value) = 0;
    virtual HRESULT get_Name(BSTR * out) = 0;
};

// Answered by a member object the widget delegates to.
PLATFORM_INTERFACE(ITestHelper, IUnknown, "3F2B8C11-5D1E-4C7A-9B61-0A1C2D3E4F50")
{
    virtual LONG Twice(LONG v) = 0;
};

// Passed by the test program to the widget's worker, which calls pass() once on its thread.
struct TestGate {
    virtual void pass() = 0;

protected:
    ~TestGate() = default;
};

// Starts a thread of the library that passes the gate and ends.
PLATFORM_INTERFACE(ITestWorker, IUnknown, "3F2B8C12-5D1E-4C7A-9B61-0A1C2D3E4F50")
{
    virtual HRESULT StartWork(TestGate * gate) = 0;
};

inline constexpr CLSID CLSID_TestWidget = make_guid("3F2B8C20-5D1E-4C7A-9B61-0A1C2D3E4F50");
// Registered with a library path that does not exist.
inline constexpr CLSID CLSID_TestMissing = make_guid("3F2B8C21-5D1E-4C7A-9B61-0A1C2D3E4F50");
