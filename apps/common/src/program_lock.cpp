// The program lock (see program_lock.h).
#include "program_lock.h"

namespace apps_common {

GlobalSection g_csGlobal;

void GlobalSection::Initialize()
{
    std::lock_guard lock(mutex_);
    initialized_ = true;
    busy_ = false;
}

void GlobalSection::Delete()
{
    std::lock_guard lock(mutex_);
    initialized_ = false;
}

bool GlobalSection::TryEnter()
{
    if (!mutex_.try_lock()) return false;
    // The mutex is recursive, so a nested call on the same thread passes try_lock; busy_ refuses
    // it.
    if (!initialized_ || busy_) {
        mutex_.unlock();
        return false;
    }
    busy_ = true;
    return true;
}

// Only after a successful TryEnter, on the same thread, which still holds the mutex.
void GlobalSection::Leave()
{
    busy_ = false;
    mutex_.unlock();
}

}  // namespace apps_common
