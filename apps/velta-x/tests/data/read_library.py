"""Reads a library file with olefile: "form" files start with width, height and the meta class
before the count, "item" files with the count. Prints "width=", "height=", "meta=" (forms),
"image=<N == bytes after the count>", "class=<root class of the image>", "streams=<its streams>"
and "contents=<hex of its Contents stream>".
"""
import io
import struct
import sys
import uuid

import olefile


def main(kind, path):
    data = open(path, "rb").read()
    at = 0
    if kind == "form":
        width, height = struct.unpack("<ii", data[:8])
        print("width=%d" % width)
        print("height=%d" % height)
        print("meta=" + str(uuid.UUID(bytes_le=data[8:24])).upper())
        at = 24
    (count,) = struct.unpack("<I", data[at:at + 4])
    image = data[at + 4:]
    print("image=%s" % (count == len(image)))
    ole = olefile.OleFileIO(io.BytesIO(image))
    print("class=" + ole.root.clsid)
    print("streams=" + ",".join("/".join(p) for p in sorted(ole.listdir())))
    print("contents=" + ole.openstream("Contents").read().hex())


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
