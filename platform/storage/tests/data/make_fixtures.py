#!/usr/bin/env python3
"""Writes the compound files the reader tests open, laid out the way other writers may lay them
out: the FAT at the end of the file, free sectors between chains, chains whose sectors are
interleaved or run backwards, mini-stream chains out of order, directory entries stored in an
order unrelated to the tree, an unused directory entry in the middle, and a version-4 file with
4096-byte sectors. Run it from this folder; the tests check the contents named here.
"""
import struct

ENDOFCHAIN, FREESECT, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def pattern(n, seed):
    return bytes((i * 31 + seed * 7 + (i >> 8)) & 0xFF for i in range(n))


def guid_bytes(text):
    p = text.split('-')
    d1, d2, d3 = int(p[0], 16), int(p[1], 16), int(p[2], 16)
    rest = bytes.fromhex(p[3] + p[4])
    return struct.pack('<IHH', d1, d2, d3) + rest


def sort_key(name):
    return (len(name), name.upper())


class Entry:
    def __init__(self, name, kind, data=b'', clsid=None, state=0, children=()):
        self.name, self.kind, self.data = name, kind, data
        self.clsid = guid_bytes(clsid) if clsid else bytes(16)
        self.state = state
        self.children = list(children)
        self.id = None
        self.left = self.right = self.child = NOSTREAM
        self.start, self.size = ENDOFCHAIN, 0


def build(root, version, dir_order, interleave_big=True):
    ss = 512 if version == 3 else 4096
    per = ss // 4
    nodes = []

    def walk(e):
        nodes.append(e)
        for c in e.children:
            walk(c)
    walk(root)
    # Directory ids in the order asked for (the root first), with one unused slot after the root.
    ordered = [root] + dir_order([n for n in nodes if n is not root])
    slots = [root, None] + ordered[1:]
    for i, n in enumerate(slots):
        if n is not None:
            n.id = i

    def tree(children, lo, hi):
        if lo >= hi:
            return NOSTREAM
        mid = (lo + hi - 1) // 2
        children[mid].left = tree(children, lo, mid)
        children[mid].right = tree(children, mid + 1, hi)
        return children[mid].id
    for n in nodes:
        if n.kind in (1, 5):
            kids = sorted(n.children, key=lambda c: sort_key(c.name))
            n.child = tree(kids, 0, len(kids))

    # Mini stream: small streams, each chain running backwards through its mini sectors.
    mini, minifat = bytearray(), []
    for n in nodes:
        if n.kind == 2 and 0 < len(n.data) < 4096:
            count = (len(n.data) + 63) // 64
            base = len(minifat)
            idx = [base + count - 1 - k for k in range(count)]
            minifat.extend([FREESECT] * count)
            mini.extend(bytes(64 * count))
            for k, m in enumerate(idx):
                minifat[m] = idx[k + 1] if k + 1 < count else ENDOFCHAIN
                chunk = n.data[k * 64:(k + 1) * 64]
                mini[m * 64:m * 64 + len(chunk)] = chunk
            n.start, n.size = idx[0], len(n.data)
        elif n.kind == 2:
            n.size = len(n.data)
    root.size = len(mini)

    # Regular chains, as lists of sector payloads.
    chains = []

    def add_chain(data, owner=None):
        count = max(1, (len(data) + ss - 1) // ss)
        data = bytes(data) + bytes(count * ss - len(data))
        chains.append([owner, [data[i * ss:(i + 1) * ss] for i in range(count)]])
        return chains[-1]
    dir_bytes = bytearray(128 * len(slots))
    dir_bytes += bytes((-len(dir_bytes)) % ss)
    dir_chain = add_chain(dir_bytes)
    mf = bytearray()
    for v in minifat:
        mf += struct.pack('<I', v)
    mf += struct.pack('<I', FREESECT) * ((-len(minifat)) % per)
    minifat_chain = add_chain(mf) if minifat else None
    mini_chain = add_chain(mini, root) if mini else None
    big = [add_chain(n.data, n) for n in nodes if n.kind == 2 and len(n.data) >= 4096]

    # Sector order: a free sector first, then the chains, the big ones interleaved with each
    # other and with free sectors between them; the FAT goes at the end.
    layout = [None]
    for c in [dir_chain, minifat_chain, mini_chain]:
        if c:
            layout += [(c, k) for k in range(len(c[1]))]
            layout.append(None)
    if interleave_big:
        longest = max([len(c[1]) for c in big] + [0])
        for k in range(longest):
            for c in big:
                if k < len(c[1]):
                    layout.append((c, k))
        layout.append(None)
    else:
        for c in big:
            layout += [(c, k) for k in range(len(c[1]))]
    nfat = 1
    while nfat * per < len(layout) + nfat:
        nfat += 1
    assert nfat <= 109
    fat_at = len(layout)
    total = len(layout) + nfat
    fat = [FREESECT] * (nfat * per)
    where = {}
    for s, item in enumerate(layout):
        if item:
            where[(id(item[0]), item[1])] = s
    for c in [dir_chain, minifat_chain, mini_chain] + big:
        if not c:
            continue
        secs = [where[(id(c), k)] for k in range(len(c[1]))]
        for a, b in zip(secs, secs[1:] + [ENDOFCHAIN]):
            fat[a] = b
        if c[0] is not None:
            c[0].start = secs[0]
    for k in range(nfat):
        fat[fat_at + k] = FATSECT

    # Directory entries.
    for i, n in enumerate(slots):
        e = bytearray(128)
        struct.pack_into('<III', e, 68, NOSTREAM, NOSTREAM, NOSTREAM)
        if n is not None:
            name = n.name.encode('utf-16-le')
            e[0:len(name)] = name
            struct.pack_into('<HBB', e, 64, len(name) + 2, n.kind, 1)
            struct.pack_into('<III', e, 68, n.left, n.right, n.child)
            e[80:96] = n.clsid
            struct.pack_into('<I', e, 96, n.state)
            struct.pack_into('<IQ', e, 116, n.start if (n.size or n.kind == 5) else ENDOFCHAIN, n.size)
        dir_chain[1][0:0] = []
        off = i * 128
        sec, rem = divmod(off, ss)
        page = bytearray(dir_chain[1][sec])
        page[rem:rem + 128] = e
        dir_chain[1][sec] = bytes(page)

    header = bytearray(ss)
    header[0:8] = bytes.fromhex('D0CF11E0A1B11AE1')
    struct.pack_into('<HHHHH', header, 24, 0x3E, version, 0xFFFE, 9 if version == 3 else 12, 6)
    struct.pack_into('<IIIIIIIIII', header, 40, len(dir_chain[1]) if version == 4 else 0, nfat,
                     where[(id(dir_chain), 0)], 0, 4096,
                     where[(id(minifat_chain), 0)] if minifat_chain else ENDOFCHAIN,
                     len(minifat_chain[1]) if minifat_chain else 0, ENDOFCHAIN, 0, 0)
    for k in range(109):
        struct.pack_into('<I', header, 76 + 4 * k, fat_at + k if k < nfat else FREESECT)

    out = bytearray(header)
    for item in layout:
        out += item[0][1][item[1]] if item else bytes([0xEE]) * ss
    fat_bytes = b''.join(struct.pack('<I', v) for v in fat)
    out += fat_bytes
    assert len(out) == ss * (total + 1)
    return bytes(out)


def sample_tree():
    return Entry('Root Entry', 5, clsid='0BE35203-8F91-11CE-9DE3-00AA004BB851', children=[
        Entry('Contents', 2, pattern(100, 1)),
        Entry('Big', 2, pattern(10000, 2)),
        Entry('Exact', 2, pattern(4096, 3)),
        Entry('Empty', 2, b''),
        Entry('\x01CompObj', 2, pattern(63, 4)),
        Entry('Sub', 1, clsid='12345678-9ABC-DEF0-1122-334455667788', state=0x5A, children=[
            Entry('Inner', 2, pattern(5000, 5)),
            Entry('tiny', 2, pattern(1, 6)),
            Entry('Deeper', 1, children=[Entry('Leaf', 2, pattern(700, 7))]),
        ]),
        Entry('ＭＳ 明朝', 2, pattern(3000, 8)),
    ])


if __name__ == '__main__':
    with open('v3_unusual_layout.cfb', 'wb') as f:
        f.write(build(sample_tree(), 3, lambda ns: list(reversed(ns))))
    with open('v4_sectors.cfb', 'wb') as f:
        f.write(build(sample_tree(), 4, lambda ns: ns[1::2] + ns[0::2], interleave_big=False))
