// The registry and XML forms of the calendar set.
#include "cal_set.h"

namespace presetta {

HRESULT CQCalSet::RegLoad(BSTR)
{
    return E_NOTIMPL;
}
HRESULT CQCalSet::RegSave(BSTR)
{
    return E_NOTIMPL;
}
HRESULT CQCalSet::RegLoadXml(IUnknown*, SHORT)
{
    return E_NOTIMPL;
}
HRESULT CQCalSet::RegSaveXml(IUnknown*, SHORT)
{
    return E_NOTIMPL;
}

}  // namespace presetta
