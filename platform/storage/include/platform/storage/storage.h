#pragma once
// Structured storage: ILockBytes, IStorage, IEnumSTATSTG and the compound-file entry points.
//
// Compound files of version 3 (512-byte sectors) are written; versions 3 and 4 are read. Element
// names compare case-insensitively by upper-casing UTF-16 code units, shorter names first.
// Share modes of files opened by path are enforced between processes with file locks.
// STGM_CONVERT and undefined mode bits are refused with STG_E_INVALIDFLAG, and so is a root in
// direct mode without a share mode (writing in direct mode needs STGM_SHARE_EXCLUSIVE). Reserved
// arguments must be zero (STG_E_INVALIDPARAMETER). A storage opened read-only in transacted mode
// may be changed in memory; its Commit answers STG_E_ACCESSDENIED. Children stay usable after
// their parent storage is released, until the root goes.
#include <platform/storage/stream.h>

#include <cstddef>
#include <cstdint>
#include <memory>

using SNB = OLECHAR**;

PLATFORM_INTERFACE(ILockBytes, IUnknown, "0000000A-0000-0000-C000-000000000046")
{
    virtual HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER cb) = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT Stat(STATSTG * pstatstg, DWORD grfStatFlag) = 0;
};
using LPLOCKBYTES = ILockBytes*;

PLATFORM_INTERFACE(IEnumSTATSTG, IUnknown, "0000000D-0000-0000-C000-000000000046")
{
    // The caller frees each pwcsName with CoTaskMemFree.
    virtual HRESULT Next(ULONG celt, STATSTG * rgelt, ULONG * pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATSTG * *ppenum) = 0;
};

PLATFORM_INTERFACE(IStorage, IUnknown, "0000000B-0000-0000-C000-000000000046")
{
    virtual HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                 IStream** ppstm) = 0;
    virtual HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                               IStream** ppstm) = 0;
    virtual HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                  IStorage** ppstg) = 0;
    virtual HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                DWORD reserved, IStorage** ppstg) = 0;
    virtual HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) = 0;
    virtual HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                                  DWORD grfFlags) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) = 0;
    virtual HRESULT DestroyElement(const OLECHAR* pwcsName) = 0;
    virtual HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
    virtual HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                                    const FILETIME* pmtime) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
    virtual HRESULT Stat(STATSTG * pstatstg, DWORD grfStatFlag) = 0;
};
using LPSTORAGE = IStorage*;

// Compound files on a path. A null pwcsName in StgCreateDocfile makes a temporary file that is
// deleted on release. Saving writes a temporary file beside the target, flushes it and renames
// it over the target, so a failed save never leaves a half-written file in its place.
HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                       IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for another file, STG_E_FILENOTFOUND if there is none.
HRESULT StgIsStorageFile(const OLECHAR* pwcsName);

// Compound files on any byte array.
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen);
HRESULT StgIsStorageILockBytes(ILockBytes* plkbyt);

// Class ids: of a storage (its directory entry) and as 16 bytes in a stream.
HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid);
HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid);
HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid);
// STG_E_READFAULT if fewer than 16 bytes remain; a failed read leaves *pclsid GUID_NULL.
HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid);

namespace platform {
// A run of a stream's bytes handed out without copying them. While `keep` is held the bytes stay
// as they are: a later write to the stream goes to a copy of them.
struct SharedBytes {
    std::shared_ptr<const void> keep;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};
}  // namespace platform

// Answered by a stream whose bytes are in memory (a compound file's stream), for a reader that
// keeps a large run of them, such as a picture's file bytes. A stream standing over another (a
// read-ahead buffer) answers it by passing it on once the stream below stands where its user does.
PLATFORM_INTERFACE(IStreamBytesSharer, IUnknown, "6A3F0C1E-94B2-4D7E-A5C8-2E17B9D04F63")
{
    // The next n bytes as a read would give them, the stream moving past them: S_OK. S_FALSE
    // when the stream does not hand them out (not in memory, fewer left, or a run too small a
    // part of the stream's memory to keep it alive for): nothing moved, read them as usual.
    virtual HRESULT STDMETHODCALLTYPE ShareBytes(std::size_t n, platform::SharedBytes* out) = 0;
};

namespace platform {

// An IStream or ILockBytes over a file on a path. grfMode takes STGM_READ/WRITE/READWRITE,
// STGM_CREATE and the share modes, which are enforced like those of compound files. With
// STGM_CREATE the new content is written beside the file and replaces it on IStream::Commit or
// when the object is released; after a failed write the old file stays as it was.
HRESULT create_file_stream(const char16_t* path, DWORD grfMode, IStream** out);
HRESULT create_file_lock_bytes(const char16_t* path, DWORD grfMode, ILockBytes** out);

// An IStream over its own growable memory block (no HGLOBAL); used where no handle is needed.
HRESULT create_memory_stream(const void* data, std::size_t size, IStream** out);
// An ILockBytes over its own memory block.
HRESULT create_memory_lock_bytes(const void* data, std::size_t size, ILockBytes** out);

}  // namespace platform
