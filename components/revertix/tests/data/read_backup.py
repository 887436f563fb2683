"""Reads an undo-engine backup file with olefile and prints what it holds.

Output: "streams=<names>" then "record=none" for an empty stream, or "count=<N>" and, when N > 0, "inner=<names>" and
"contents=<hex of the inner Contents stream>". Exits non-zero on any inconsistency.
"""
import struct
import sys

import olefile


def names(ole):
    return ",".join("/".join(p) for p in sorted(ole.listdir(streams=True, storages=True)))


def main(path):
    ole = olefile.OleFileIO(path)
    print("streams=" + names(ole))
    data = ole.openstream("Contents").read()
    if not data:
        print("record=none")
        return
    if len(data) < 4:
        sys.exit("record shorter than its count")
    (count,) = struct.unpack("<I", data[:4])
    print("count=%d" % count)
    if len(data) != 4 + count:
        sys.exit("record holds %d bytes after its count, not %d" % (len(data) - 4, count))
    if count:
        inner = olefile.OleFileIO(data[4:])
        print("inner=" + names(inner))
        print("contents=" + inner.openstream("Contents").read().hex())


if __name__ == "__main__":
    main(sys.argv[1])
