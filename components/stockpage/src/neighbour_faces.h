#pragma once
// The faces of other libraries that the frame and pages call after an edit, declared here by
// their identifiers. The print-form faces are dual interfaces, so the frame reaches their
// members through the IDispatch part of the interface it was answered, by name; the host
// document face has no type information and is called through its fixed member order.
#include <platform/com/guid.h>
#include <platform/com/unknown.h>

#include <penline/iqline2.h>
#include <penline/iqrect2.h>

namespace stockpage {

inline constexpr IID IID_IQDrawObj = make_guid("7598CB8E-E00C-11D2-80C2-00104B115836");
inline constexpr IID IID_ITablonDocument = make_guid("7598CB74-E00C-11D2-80C2-00104B115836");

// The host-document face of a print form: twelve members the frame does not call, then the
// request that makes the host tell all its listeners that the document changed. It takes no
// arguments; the change id -1 ("all objects") is implied.
struct IQSysObjChangeNotice : IUnknown {
    virtual HRESULT Member1() = 0;
    virtual HRESULT Member2() = 0;
    virtual HRESULT Member3() = 0;
    virtual HRESULT Member4() = 0;
    virtual HRESULT Member5() = 0;
    virtual HRESULT Member6() = 0;
    virtual HRESULT Member7() = 0;
    virtual HRESULT Member8() = 0;
    virtual HRESULT Member9() = 0;
    virtual HRESULT Member10() = 0;
    virtual HRESULT Member11() = 0;
    virtual HRESULT Member12() = 0;
    virtual HRESULT RequestRedraw() = 0;
};
inline constexpr IID IID_IQSysObj = make_guid("ADDF1EA3-5692-11D3-A7A2-00104B115836");

}  // namespace stockpage
