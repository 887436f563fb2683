#pragma once
// The holiday master library Calrest: yearly and weekly holiday masters, their named
// libraries and the controls that edit them.
#include <calrest/ids.h>
#include <calrest/imasterlib.h>
#include <calrest/imstview.h>
#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
