// The classes of the system strings library and its server entry points.
#include <platform/com/module.h>

#include "q_simple.h"
#include "q_sysquote.h"
#include "sysquote_item.h"
#include "sysquote_page.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// Each row ties a class identifier to its ProgIDs, display name, creator function, threading model
// and type library. The Apartment model matters because the objects keep their state without
// locks. QSysquoteProp has 0 in place of class_programmable: it is the page CQSysquote hands to
// the property frame.
const ClassEntry kClasses[] = {
    {&CLSID_QSysquote, u"Sysquote.QSysquote.1", u"Sysquote.QSysquote", u"QSysquote Class",
     &create_class_instance<sysquote::CQSysquote>, u"Apartment", class_programmable, &LIBID_SYSQUOTELib},
    {&CLSID_SysquoteItem, u"Sysquote.SysquoteItem.1", u"Sysquote.SysquoteItem", u"SysquoteItem Class",
     &create_class_instance<sysquote::CSysquoteItem>, u"Apartment", class_programmable, &LIBID_SYSQUOTELib},
    {&CLSID_QSysquoteProp, u"Sysquote.QSysquoteProp.1", u"Sysquote.QSysquoteProp", u"QSysquoteProp Class",
     &create_class_instance<sysquote::CQSysquoteProp>, u"Apartment", 0, &LIBID_SYSQUOTELib},
    {&CLSID_QSimple, u"Sysquote.QSimple.1", u"Sysquote.QSimple", u"QSimple Class",
     &create_class_instance<sysquote::CQSimple>, u"Apartment", class_programmable, &LIBID_SYSQUOTELib},
};

}  // namespace

// The server is built from this array, so a new class needs its row in kClasses.
PLATFORM_COM_SERVER(kClasses)
