#pragma once
// CQSimple (QSimple): an object with an empty dual interface and nothing else.
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <span>
#include <sysquote/iqsimple.h>

namespace sysquote {

class CQSimple : public platform::ComObject<CQSimple, platform::DispatchImpl<CQSimple, IQSimple>,
                                            platform::SupportErrorInfoImpl<IID_IQSimple>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IQSimple*) { return {}; }
};

}  // namespace sysquote
