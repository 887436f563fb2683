#!/usr/bin/python3
"""Lists every stream (path, size, CRC-32) and every storage's class id of a compound file, as
read by python3-olefile in its strict mode. Paths join names with '/'; the root is ''."""
import sys
import zlib

import olefile

ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
print('C\t\t' + (ole.root.clsid or '00000000-0000-0000-0000-000000000000'))
for entry in ole.listdir(streams=True, storages=True):
    path = '/'.join(entry)
    if ole.get_type(path) == olefile.STGTY_STREAM:
        data = ole.openstream(path).read()
        print('S\t%s\t%d\t%08x' % (path, len(data), zlib.crc32(data) & 0xFFFFFFFF))
    else:
        print('C\t%s\t%s' % (path, ole.getclsid(path) or '00000000-0000-0000-0000-000000000000'))
