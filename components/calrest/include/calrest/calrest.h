#pragma once
// The holiday master library Calrest: yearly and weekly holiday masters and their named
// libraries.
#include <calrest/ids.h>
#include <calrest/imasterlib.h>
#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
