#pragma once
// The project document library Schedra: the network objects, their collections and the
// project document.
#include <schedra/ids.h>
#include <schedra/iprojleader.h>
#include <schedra/isubitems.h>
