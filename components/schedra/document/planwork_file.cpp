// The project document's file face: older editions' project files are opened and saved through
// the document itself (project_file.h holds the file rules).
#include "planwork.h"

namespace schedra {

CPlanwork& PlanworkFileFace::document()
{
    return static_cast<CPlanwork&>(*this);
}

ProjectFileHooks PlanworkFileFace::file_hooks()
{
    CPlanwork& doc = document();
    return {[&doc] { return doc.form_ != nullptr; }, [&doc](bool modified) { doc.set_modified(modified); }};
}

HRESULT PlanworkFileFace::Load(LPCOLESTR pszFileName, DWORD)
{
    if (!pszFileName) return E_INVALIDARG;
    CPlanwork& doc = document();
    // A file refused after the project was read from it (no print form) must not leave the
    // project behind; the project stream puts back its own failures.
    const auto kept = doc.KeepState();
    const HRESULT hr = file_.Load(doc.controlling_unknown(), pszFileName, file_hooks());
    if (FAILED(hr)) doc.PutBackState(kept);
    return hr;
}

HRESULT PlanworkFileFace::Save(LPCOLESTR pszFileName, BOOL fRemember)
{
    CPlanwork& doc = document();
    return file_.Save(doc.controlling_unknown(), pszFileName, fRemember, file_hooks());
}

HRESULT PlanworkFileFace::SaveCompleted(LPCOLESTR)
{
    return S_OK;
}

HRESULT PlanworkFileFace::GetCurFile(LPOLESTR* ppszFileName)
{
    return file_.GetCurFile(ppszFileName);
}

}  // namespace schedra
