#pragma once
// The schedule editor's set-up as far as its panes and documents need it, for the targets that
// run them without the program's own start.
#include <common/first_start.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>

#include <cstdlib>

#include "globals.h"
#include "velta_doc_env.h"

namespace fuzz {

// The shipped defaults and the system defaults object the documents take, as the program loads
// them at its start: without them a project file is refused before its project is read.
inline void load_veltax_system()
{
    if (FAILED(common::PrepareUserDefaults())) std::abort();
    if (FAILED(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                veltax::theSystem.put_void())))
        std::abort();
    veltax::theSystem->LoadDefault(platform::Bstr(u"Software\\QUELLARCorp\\Velta-X").get());
    veltax::doc_environment().system = [] { return veltax::theSystem.get(); };
    veltax::doc_environment().starting = [] { return false; };
}

// The application with its main window, the shipped defaults and the system defaults object the
// documents take (after start_program). The application and the window live until the process
// ends: their windows are never torn down in the exit handlers, after the platform's own
// clean-up ran. The panes that ask the main window for its paper sizes need the editor's own
// frame (veltax::CMainFrame); the others take a plain one.
template <typename Frame = platform::frame::FrameWindow> Frame& start_veltax_frame()
{
    static auto& app = *new platform::frame::Application(u"Velta-X");
    app.SetRegistryKey(u"QUELLARCorp");
    load_veltax_system();
    static auto& frame = *new Frame();
    if (!frame.LoadFrame()) std::abort();
    app.m_pMainWnd = &frame;
    return frame;
}

}  // namespace fuzz
