// The printer service library's class and its server entry points.
#include <platform/com/module.h>

#include "spoolery_service.h"

namespace {

using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&presetta::kSpooleryServiceClass, u"Spoolery.SpooleryService.1", u"Spoolery.SpooleryService",
     u"SpooleryService Class", &create_class_instance<spoolery::CSpooleryService>, u"Apartment", 0,
     &spoolery::LIBID_SPOOLERYLib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
