// The comment's property dialog.
#include "proj_comment.h"

namespace schedra {

HRESULT CProjComment::ShowProperty(LONG_PTR)
{
    return E_NOTIMPL;
}

}  // namespace schedra
