#pragma once
// The defaults library Presetta: calendar header row sets and the calendar display settings.
#include <presetta/ids.h>
#include <presetta/iqcaldisplay.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
