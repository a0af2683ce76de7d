#!/usr/bin/env python3
# This file contains the writer of the glTF and OBJ seeds in fuzz/corpus/gltf and fuzz/corpus/obj:
# models of the size collections hold (tens to hundreds of kilobytes), so that the fuzzers start
# from structure the readers meet (node hierarchies, every primitive mode, sparse accessors,
# interleaved views, materials with textures, concave polygons) and not from a few bytes. The
# seeds are ours, under the project's licence. Run it from anywhere; it rewrites only those files.
import base64
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height):
    rows = b"".join(b"\x00" + bytes((x * 37 + y * 11) & 255 for x in range(width * 3)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def grid(n):
    """Positions, normals, texture coordinates and triangle indices of an n x n quad grid, rippled."""
    positions, normals, uvs, indices = [], [], [], []
    for y in range(n + 1):
        for x in range(n + 1):
            h = 0.1 * math.sin(x * 0.5) * math.cos(y * 0.5)
            positions += [x / n, h, y / n]
            normals += [0.0, 1.0, 0.0]
            uvs += [x / n, y / n]
    for y in range(n):
        for x in range(n):
            a = y * (n + 1) + x
            indices += [a, a + n + 1, a + 1, a + 1, a + n + 1, a + n + 2]
    return positions, normals, uvs, indices


def pad4(data, fill=b"\x00"):
    return data + fill * (-len(data) % 4)


def grid_buffer(n):
    positions, normals, uvs, indices = grid(n)
    views = []
    blob = b""
    for data, target in ((struct.pack("<%df" % len(positions), *positions), 34962),
                         (struct.pack("<%df" % len(normals), *normals), 34962),
                         (struct.pack("<%df" % len(uvs), *uvs), 34962),
                         (struct.pack("<%dH" % len(indices), *indices), 34963)):
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob = pad4(blob + data)
    count = (n + 1) * (n + 1)
    accessors = [
        {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3",
         "min": [0, -0.1, 0], "max": [1, 0.1, 1]},
        {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
        {"bufferView": 2, "componentType": 5126, "count": count, "type": "VEC2"},
        {"bufferView": 3, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
    ]
    return blob, views, accessors


def grid_model(n, buffer_uri, blob, views, accessors, image):
    return {
        "asset": {"version": "2.0", "generator": "viveruzi seeds"},
        "extensionsUsed": ["KHR_texture_transform"],
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [
            {"name": "root", "translation": [0, 1, 0], "rotation": [0, 0.3826834, 0, 0.9238795],
             "scale": [2, 2, 2], "children": [1, 2], "extras": {"note": {"levels": [[1, 2], {"a": [3]}]}}},
            {"mesh": 0, "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5, 0, -0.5, 1]},
            {"mesh": 0, "scale": [-1, 1, 1], "translation": [1.5, 0, 0]},
        ],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
                                    "indices": 3, "material": 0}]}],
        "materials": [{"name": "rippled", "pbrMetallicRoughness": {
            "baseColorFactor": [0.8, 0.7, 0.6, 1.0],
            "baseColorTexture": {"index": 0, "texCoord": 0,
                                 "extensions": {"KHR_texture_transform": {"offset": [0, 0], "scale": [2, 2]}}}},
            "emissiveFactor": [0.05, 0, 0]}],
        "textures": [{"source": 0, "sampler": 0}],
        "samplers": [{"magFilter": 9729, "minFilter": 9987}],
        "images": [image],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [dict({"byteLength": len(blob)}, **({"uri": buffer_uri} if buffer_uri else {}))],
    }


def write(path, data):
    with open(os.path.join(HERE, "corpus", path), "wb") as f:
        f.write(data)


def grid_gltf():
    blob, views, accessors = grid_buffer(40)
    uri = "data:application/octet-stream;base64," + base64.b64encode(blob).decode()
    image = {"uri": "data:image/png;base64," + base64.b64encode(png(16, 16)).decode()}
    write("gltf/grid_textured.gltf", json.dumps(grid_model(40, uri, blob, views, accessors, image), indent=1).encode())


def grid_glb():
    blob, views, accessors = grid_buffer(32)
    image_bytes = png(16, 16)
    views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(image_bytes)})
    blob = pad4(blob + image_bytes)
    model = grid_model(32, None, blob, views, accessors, {"bufferView": len(views) - 1, "mimeType": "image/png"})
    text = pad4(json.dumps(model, separators=(",", ":")).encode(), b" ")
    chunks = struct.pack("<I", len(text)) + b"JSON" + text + struct.pack("<I", len(blob)) + b"BIN\x00" + blob
    write("gltf/grid_binary.glb", b"glTF" + struct.pack("<II", 2, 12 + len(chunks)) + chunks)


def modes_gltf():
    # A strip, a fan and points sharing one interleaved view of positions and normalised texture
    # coordinates, indices of three widths, a sparse accessor moving some corners, a node placed by
    # two parents (a DAG), and a second scene the reader passes over.
    n = 200
    interleaved = b""
    for i in range(n):
        a = 2 * math.pi * i / n
        r = 1.0 if i % 2 == 0 else 0.45
        interleaved += struct.pack("<3f2H", r * math.cos(a), r * math.sin(a), 0.1 * (i % 7),
                                   (i * 331) & 0xFFFF, (i * 97) & 0xFFFF)
    strip = struct.pack("<%dB" % n, *[i for i in range(n)])
    fan = struct.pack("<%dI" % (n + 1), *([0] + [i for i in range(1, n)] + [1]))
    sparse_indices = struct.pack("<10H", *range(0, 200, 20))
    sparse_values = struct.pack("<30f", *[0.01 * k for k in range(30)])
    blob = b""
    views = []
    for data, stride in ((interleaved, 16), (strip, None), (fan, None), (sparse_indices, None),
                         (sparse_values, None)):
        view = {"buffer": 0, "byteOffset": len(blob), "byteLength": len(data)}
        if stride:
            view["byteStride"] = stride
        views.append(view)
        blob = pad4(blob + data)
    model = {
        "asset": {"version": "2.0"},
        "scene": 1,
        "scenes": [{"nodes": [3]}, {"nodes": [0, 1]}],
        "nodes": [
            {"children": [2], "translation": [-1, 0, 0]},
            {"children": [2], "translation": [1, 0, 0], "rotation": [0, 0, 0.7071068, 0.7071068]},
            {"mesh": 0, "scale": [0.5, 0.5, -0.5]},
            {"mesh": 0},
        ],
        "meshes": [{"primitives": [
            {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2, "mode": 5, "material": 0},
            {"attributes": {"POSITION": 3}, "indices": 4, "mode": 6},
            {"attributes": {"POSITION": 0}, "mode": 0},
        ]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.4, 0.9, 0.5]}}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": n, "type": "VEC3"},
            {"bufferView": 0, "byteOffset": 12, "componentType": 5123, "normalized": True, "count": n,
             "type": "VEC2"},
            {"bufferView": 1, "componentType": 5121, "count": n, "type": "SCALAR"},
            {"bufferView": 0, "componentType": 5126, "count": n, "type": "VEC3",
             "sparse": {"count": 10, "indices": {"bufferView": 3, "componentType": 5123},
                        "values": {"bufferView": 4}}},
            {"bufferView": 2, "componentType": 5125, "count": n + 1, "type": "SCALAR"},
        ],
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}],
    }
    write("gltf/modes_sparse_dag.gltf", json.dumps(model, indent=2).encode())


def grid_obj():
    n = 48
    positions, normals, uvs, _ = grid(n)
    lines = ["# a rippled grid with two materials, written by fuzz/make_model_seeds.py", "mtllib grid.mtl", "o grid"]
    for i in range(0, len(positions), 3):
        lines.append("v %.6f %.6f %.6f" % tuple(positions[i:i + 3]))
    for i in range(0, len(uvs), 2):
        lines.append("vt %.5f %.5f" % tuple(uvs[i:i + 2]))
    lines.append("vn 0 1 0")
    lines.append("vn 0 0.7071 -7.071e-1")
    lines.append("g left")
    lines.append("usemtl stone")
    lines.append("s 1")
    for y in range(n):
        if y == n // 2:
            lines += ["g right", "usemtl wood", "s off"]
        for x in range(n):
            a = y * (n + 1) + x + 1
            b, c, d = a + 1, a + n + 2, a + n + 1
            if (x + y) % 3 == 0:
                lines.append("f %d/%d/1 %d/%d/1 %d/%d/2" % (a, a, b, b, c, c))
                lines.append("f %d/%d %d/%d %d/%d" % (a, a, c, c, d, d))
            elif (x + y) % 3 == 1:
                lines.append("f %d//1 %d//1 %d//1 %d//1" % (a, b, c, d))
            else:
                lines.append("f %d %d %d %d" % (a - len(positions) // 3 - 1, b - len(positions) // 3 - 1,
                                               c - len(positions) // 3 - 1, d - len(positions) // 3 - 1))
    model = "\r\n".join(lines[:40]) + "\r\n" + "\n".join(lines[40:]) + "\n"
    library = "\n".join([
        "# two materials", "newmtl stone", "Ka 0.1 0.1 0.1", "Kd 0.6 0.6 0.55", "Ks 0.2 0.2 0.2", "Ns 12.5",
        "d 1", "illum 2", "map_Kd -s 2 2 1 -o 0.5 0 0 stone.png", "newmtl wood", "Kd 0.55 0.35 0.2",
        "Tr 0.25", "Ke 0 0 0", "map_Kd -clamp on -bm 1.5e0 wood grain.png", "bump -bm 0.3 wood_bump.png", ""])
    write("obj/grid_materials.obj", (model + "#mtl\n" + library).encode())


def polygons_obj():
    lines = ["# concave stars and a spiral, written by fuzz/make_model_seeds.py"]
    first = 1
    for star, corners in enumerate((5, 12, 64, 400)):
        cx = star * 3.0
        for i in range(2 * corners):
            a = math.pi * i / corners
            r = 1.0 if i % 2 == 0 else 0.35
            lines.append("v %.6f %.6f %.6f" % (cx + r * math.cos(a), r * math.sin(a), 0.0))
        lines.append("f " + " ".join(str(first + i) for i in range(2 * corners)))
        first += 2 * corners
    for i in range(300):
        a = 0.2 * i
        lines.append("v %.5f %.5f %.5f" % (0.02 * i * math.cos(a), 0.02 * i * math.sin(a), -1.0))
    lines.append("vn 0 0 1")
    lines.append("f " + " ".join("%d//1" % (first + i) for i in range(300)))
    write("obj/polygons.obj", ("\n".join(lines) + "\n").encode())


if __name__ == "__main__":
    grid_gltf()
    grid_glb()
    modes_gltf()
    grid_obj()
    polygons_obj()
