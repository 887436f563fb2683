// The library's in-process server: its class table and entry points. BackupObject is described
// for the documents that implement its interface and is neither registered nor creatable here.
#include <platform/com/module.h>

#include "cmd.h"
#include "cmd_proc.h"

namespace {

const platform::ClassEntry kClasses[] = {
    {&CLSID_QCmdProc, u"Revertix.QCmdProc.1", u"Revertix.QCmdProc", u"QCmdProc Class",
     &platform::create_class_instance<revertix::CQCmdProc>, u"Apartment", 0, &LIBID_REVERTIXLib},
    {&CLSID_QCmd, u"Revertix.QCmd.1", u"Revertix.QCmd", u"QCmd Class",
     &platform::create_class_instance<revertix::CQCmd>, u"Apartment", 0, &LIBID_REVERTIXLib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
