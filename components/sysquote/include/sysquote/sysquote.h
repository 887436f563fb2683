#pragma once
// The system strings library Sysquote: the table of system strings, its entries and the host
// face its page reads.
#include <sysquote/default_items.h>
#include <sysquote/ids.h>
#include <sysquote/iqsimple.h>
#include <sysquote/iqsysobj.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>
