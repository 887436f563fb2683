#pragma once
// Objects of other libraries that a project reading makes by the thousand (the frame line of
// every comment, the line of every item row): CoCreateInstance reads the registry store for each
// one, which cost more than reading the object itself.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

namespace schedra {

// CoCreateInstance (in-process, no outer object) with the class object the registry names kept
// for the thread after its first use, so later objects skip the registry. A class object
// registered in the process (CoRegisterClassObject) is still asked first. The kept class
// objects are held for the thread's life, and with them their libraries.
HRESULT CreateKeptClassInstance(REFCLSID clsid, REFIID riid, void** ppv);

}  // namespace schedra
