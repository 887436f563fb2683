#pragma once
// Streams and lock bytes over a global memory block. The stream's size is tracked apart from
// the block's: the block may be larger than the stream (use Stat for the size), as documented.
#include <platform/com/global.h>
#include <platform/storage/storage.h>

// hGlobal null makes a new block. With fDeleteOnRelease the block is freed when the last object
// using it is released; otherwise it stays the caller's.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm);
HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal);
HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt);
HRESULT GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal);
