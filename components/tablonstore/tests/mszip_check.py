"""An independent check of the compressed-block framing, with Python's zlib.

  mszip_check.py inflate FILE          inflates a framed buffer block by block (raw deflate, the
                                       earlier output as dictionary); prints "<size> <crc32>"
  mszip_check.py frame IN OUT          frames the bytes of IN into OUT the same way
"""
import struct
import sys
import zlib

MAGIC = bytes([0x0A, 0x51, 0xE5, 0xC0])
BLOCK = 32768


def inflate(data):
    assert data[:4] == MAGIC, "magic"
    assert data[7] == 2, "algorithm"
    (total,) = struct.unpack_from("<Q", data, 8)
    out = bytearray()
    at = 24
    while len(out) < total:
        (count,) = struct.unpack_from("<I", data, at)
        assert data[at + 4:at + 6] == b"CK", "block signature"
        d = zlib.decompressobj(-15, zdict=bytes(out[-BLOCK:])) if out else zlib.decompressobj(-15)
        piece = d.decompress(data[at + 6:at + 4 + count])
        assert d.eof, "block does not end its deflate stream"
        assert 0 < len(piece) <= BLOCK, "block size"
        out += piece
        at += 4 + count
    assert at == len(data), "trailing bytes"
    assert len(out) == total, "size"
    return bytes(out)


def frame(data):
    out = bytearray(MAGIC + bytes([24, 0, 1, 2]) + struct.pack("<QQ", len(data), len(data)))
    for start in range(0, len(data), BLOCK):
        history = data[max(0, start - BLOCK):start]
        c = zlib.compressobj(6, zlib.DEFLATED, -15, zdict=history) if history else zlib.compressobj(6, zlib.DEFLATED, -15)
        body = c.compress(data[start:start + BLOCK]) + c.flush()
        out += struct.pack("<I", len(body) + 2) + b"CK" + body
    return bytes(out)


if __name__ == "__main__":
    if sys.argv[1] == "inflate":
        data = inflate(open(sys.argv[2], "rb").read())
        print(len(data), "%08x" % zlib.crc32(data))
    else:
        open(sys.argv[3], "wb").write(frame(open(sys.argv[2], "rb").read()))
