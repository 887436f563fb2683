// The classes of the line and box attribute library and its server entry points.
#include <platform/com/module.h>

#include "draw_helper.h"
#include "line1_pages.h"
#include "line2_pages.h"
#include "q_line.h"
#include "q_line2.h"
#include "q_rect2.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_QLine2, u"Penline.QLine2.1", u"Penline.QLine2", u"QLine2 Class", &create_class_instance<penline::CQLine2>,
     u"Apartment", class_programmable},
    {&CLSID_QRect2, u"Penline.QRect2.1", u"Penline.QRect2", u"QRect2 Class", &create_class_instance<penline::CQRect2>,
     u"Apartment", class_programmable},
    {&CLSID_QLine, u"Penline.QLine.1", u"Penline.QLine", u"QLine Class", &create_class_instance<penline::CQLine>,
     u"Apartment", 0},
    {&CLSID_QRect, u"Penline.QRect.1", u"Penline.QRect", u"QRect Class", &create_class_instance<penline::CQRect>,
     u"Apartment", 0},
    {&CLSID_VeltaDrawHelper, u"Penline.VeltaDrawHelper.1", u"Penline.VeltaDrawHelper", u"VeltaDrawHelper Class",
     &create_class_instance<penline::CVeltaDrawHelper>, u"Apartment", 0},
    {&CLSID_QLine2Prop, u"Penline.QLine2Prop.1", u"Penline.QLine2Prop", u"QLine2Prop Class",
     &create_class_instance<penline::QLine2Prop>, u"Apartment", class_programmable},
    {&CLSID_QRect2Prop, u"Penline.QRect2Prop.1", u"Penline.QRect2Prop", u"QRect2Prop Class",
     &create_class_instance<penline::QRect2Prop>, u"Apartment", class_programmable},
    {&CLSID_QLineProp, u"Penline.QLineProp.1", u"Penline.QLineProp", u"QLineProp Class",
     &create_class_instance<penline::QLineProp>, u"Apartment", class_programmable},
    {&CLSID_QRectProp, u"Penline.QRectProp.1", u"Penline.QRectProp", u"QRectProp Class",
     &create_class_instance<penline::QRectProp>, u"Apartment", class_programmable},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
