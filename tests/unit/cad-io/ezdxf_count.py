#!/usr/bin/python3
"""Independent count of a DXF file's model space after expanding block references, read with
ezdxf. Prints JSON {"count": n, "error": null} or the auditor's findings with --audit."""
import json
import sys

import ezdxf
from ezdxf import recover

CONVERTED = {"LINE", "CIRCLE", "ARC", "LWPOLYLINE", "POLYLINE", "ELLIPSE", "TEXT", "MTEXT", "SOLID",
             "TRACE", "3DFACE", "SPLINE", "LEADER", "HATCH", "POINT", "ATTDEF", "MULTILEADER"}


def count(entity, depth=0):
    t = entity.dxftype()
    if t == "INSERT":
        if depth >= 5:
            return 0
        block = entity.doc.blocks.get(entity.dxf.name)
        if block is None:
            return 0
        attribs = [a for a in entity.attribs if not (a.dxf.flags & 1)]
        tags = {a.dxf.tag for a in attribs}
        inner = 0
        for e in block:
            if e.dxftype() == "ATTDEF" and e.dxf.tag in tags and not (e.dxf.flags & 2):
                continue
            inner += count(e, depth + 1)
        copies = max(1, entity.dxf.get("row_count", 1)) * max(1, entity.dxf.get("column_count", 1))
        return inner * copies + (len(attribs) if copies == 1 else 0)
    if t == "DIMENSION":
        block = entity.get_geometry_block()
        return sum(count(e, depth + 1) for e in block) if block is not None and depth < 5 else 0
    if t == "POINT" and entity.dxf.layer.upper() == "DEFPOINTS":
        return 0
    if t == "ATTDEF" and entity.dxf.flags & 1:
        return 0
    if t == "POLYLINE" and (entity.is_3d_polyline or entity.is_polygon_mesh or entity.is_poly_face_mesh):
        return 0
    return 1 if t in CONVERTED else 0


def main():
    path = sys.argv[1]
    if len(sys.argv) > 2 and sys.argv[2] == "--audit":
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        print(json.dumps({
            "errors": [str(e.message) for e in auditor.errors],
            "count": len(doc.modelspace()),
            "paper": sum(len(l) for l in doc.layouts if l.name != "Model"),
            "version": doc.dxfversion,
            "insunits": doc.header.get("$INSUNITS", 0),
        }))
        return
    doc, _auditor = recover.readfile(path)
    print(json.dumps({"count": sum(count(e) for e in doc.modelspace())}))


if __name__ == "__main__":
    main()
