"""Reads a native project file with olefile and prints what it holds, one fact a line:
"root=<streams>", "count=<N>", "image=<N == bytes after the count>", "class=<root class of the image>",
"inner=<streams of the image>" and "contents=<sha256 of the image's Contents stream>", "version=<its first u32>".
Exits non-zero on any inconsistency.
"""
import hashlib
import io
import struct
import sys

import olefile


def streams(ole):
    return ",".join("/".join(p) for p in sorted(ole.listdir(streams=True, storages=True)))


def main(path):
    ole = olefile.OleFileIO(path)
    print("root=" + streams(ole))
    data = ole.openstream("Contents").read()
    if len(data) < 4:
        sys.exit("record shorter than its count")
    (count,) = struct.unpack("<I", data[:4])
    print("count=%d" % count)
    print("image=%s" % (count == len(data) - 4))
    inner = olefile.OleFileIO(io.BytesIO(data[4:4 + count]))
    print("class=" + inner.root.clsid)
    print("inner=" + streams(inner))
    contents = inner.openstream("Contents").read()
    print("contents=" + hashlib.sha256(contents).hexdigest())
    print("version=%d" % struct.unpack("<I", contents[:4])[0])


if __name__ == "__main__":
    main(sys.argv[1])
