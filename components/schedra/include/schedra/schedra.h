#pragma once
// The project document library Schedra: the network objects, their collections and the
// project document.
#include <schedra/icommonnode.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojactextension.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojitem.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iprojobject.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <schedra/isubitems.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojoutlines.h>
