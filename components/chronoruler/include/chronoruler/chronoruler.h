#pragma once
// The time scale library Chronoruler: the time axis of a project.
#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
