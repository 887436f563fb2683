#pragma once
// CProjLeader (ProjLeader): the leader label of an activity or a node. It holds the label's
// frame, leader line and alignment, its offset from the owner's anchor and its box size; the
// owner keeps the text. In memory the offsets are hundredths of the sheet's column unit width
// and row unit height; in the 18-byte stream record and in JSON they are pixels at the screen
// unit size current when they are written, so that a record read back keeps pixels until
// _updateLeader2 converts them.
#include <common/event_source.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>

#include <cstdint>
#include <schedra/ids.h>
#include <schedra/iprojleader.h>
#include <span>

namespace schedra {

// The screen unit size that leader offsets are written at (both 100 at start); the sheet of
// any document sets them with its screen column width and row height. Process-wide.
inline LONG CurrentScreenUnitWidth = 100;
inline LONG CurrentScreenUnitHeight = 100;
// Set while an activity, node, layer or leader is being cloned: offsets are then written as
// they are held, so a copy receives exactly the in-memory values. Process-wide.
inline bool LeaderCloneFlag = false;

// Sets LeaderCloneFlag for its lifetime (and restores what was there).
class LeaderCloneScope {
public:
    LeaderCloneScope() : old_(LeaderCloneFlag) { LeaderCloneFlag = true; }
    ~LeaderCloneScope() { LeaderCloneFlag = old_; }
    LeaderCloneScope(const LeaderCloneScope&) = delete;
    LeaderCloneScope& operator=(const LeaderCloneScope&) = delete;

private:
    bool old_;
};

struct LeaderValues {
    SHORT frame_style = 1;  // 0 none, 1 an edge line, 2 a double line, 3 a box, 4 a double box
    SHORT style = 0;        // leader line: 0 an arrow, 1 a plain line, 2 a dotted line
    SHORT align = 1;        // 0 left, 1 centre, 2 right
    LONG offset_x = 0;
    LONG offset_y = 0;
    LONG size_cx = 0;
    LONG size_cy = 0;
};

inline constexpr ULONG kLeaderRecordBytes = 18;

class CProjLeader
    : public common::PersistentObject<CProjLeader, platform::DispatchImpl<CProjLeader, IProjLeader>,
                                      platform::SupportErrorInfoImpl<IID_IProjLeader>,
                                      common::IQReleaseCheckImpl<CProjLeader>, common::IQXmlImpl<CProjLeader>,
                                      common::IQJsonImpl<CProjLeader>, common::EventSourceImpl<>> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjLeader;
    static std::span<const platform::DispMember> dispatch_table(const IProjLeader*);

    const LeaderValues& values() const { return v_; }

    // IProjLeader
    HRESULT get_Align(SHORT* pVal) override;
    HRESULT put_Align(SHORT newVal) override;
    HRESULT get_FrameStyle(SHORT* pVal) override;
    HRESULT put_FrameStyle(SHORT newVal) override;
    HRESULT get_Offset(LONG* pVal) override;
    HRESULT put_Offset(LONG newVal) override;
    HRESULT get_Style(SHORT* pVal) override;
    HRESULT put_Style(SHORT newVal) override;
    HRESULT LoadDefaultFromKey(LONG_PTR hKey) override;
    HRESULT SaveDefaultFromKey(LONG_PTR hKey) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT get_Size(LONG* pVal) override;
    HRESULT put_Size(LONG newVal) override;
    HRESULT _updateLeader2() override;

    // GetSizeMax answers 4, what callers of the leader have always been told.
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;

    // IQJson
    common::Json json_value() const;
    bool read_json(common::Json& j);

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    LeaderValues v_;
};

}  // namespace schedra
