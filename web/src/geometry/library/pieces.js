// Library pieces: `libraryPiece` turns a catalog entry into a new group of ordinary objects.
import { makeObject } from "../../model/index.js";
import { entourageMeshes, PLANT_KINDS } from "../plants.js";
import { libraryEntry } from "./catalog.js";
import { billboardQuad } from "./billboards.js";
import { board, rod, knob } from "./blocks.js";
import { RECIPES } from "./recipes.js";
import { vehicleParts } from "./vehicles.js";
// Wherever pieces can be made, projects read afterwards get their old pieces rebuilt.
import "./upgrade.js";

export const VEHICLE_CREDIT = "KORVADELO · modelo propio · CC0";

/** The basic pieces that are one `furniture` object, with the kind each uses. */
const FURNITURE = { chair: "chair", sofa: "sofa", table: "table", desk: "table", coffee: "table", bed: "bed" };

function basicPieces(id, w, d, h) {
  if (FURNITURE[id]) return [makeObject("furniture", { kind: FURNITURE[id], w, d, h }, { material: "pbr-oak" })];
  if (PLANT_KINDS.includes(id)) return entourageMeshes(id, { w, d, h });
  switch (id) {
    case "shelf": {
      const sides = [board("Lateral", [0, 0, 0], [0.035, d, h]), board("Lateral", [w - 0.035, 0, 0], [0.035, d, h])];
      const shelves = [0, 1, 2, 3, 4].map((k) =>
        board("Repisa", [0.035, 0, (k * (h - 0.04)) / 4], [w - 0.07, d, 0.04]),
      );
      return [...sides, ...shelves];
    }
    case "cabinet":
      return [
        board("Mueble", [0, 0, 0], [w, d, h - 0.04]),
        board("Encimera", [0, 0, h - 0.04], [w, d, 0.04], "pbr-marble"),
      ];
    case "stool":
      return [
        board("Asiento", [0, 0, h - 0.05], [w, d, 0.05]),
        ...[
          [0.03, 0.03],
          [w - 0.06, 0.03],
          [0.03, d - 0.06],
          [w - 0.06, d - 0.06],
        ].map(([x, y]) => board("Pata", [x, y, 0], [0.03, 0.03, h - 0.05], "steel")),
      ];
    case "bench":
      return [
        board("Asiento", [0, 0, 0.42], [w, d - 0.06, 0.08]),
        board("Respaldo", [0, d - 0.06, 0.45], [w, 0.06, 0.4]),
        board("Soporte", [0.15, 0, 0], [0.06, d, 0.42], "steel"),
        board("Soporte", [w - 0.21, 0, 0], [0.06, d, 0.42], "steel"),
      ];
    case "bollard":
      return [rod("Bolardo", [w / 2, d / 2, 0], w / 2, h, "steel")];
    case "lamp":
      return [
        rod("Poste", [w / 2, d / 2, 0], 0.05, h, "steel"),
        knob("Luminaria", [w / 2, d / 2, h], [0.18, 0.18, 0.18], "yellow"),
      ];
    default:
      throw new Error("Objeto desconocido.");
  }
}

/** A picture figure: a billboard group holding its quad. */
function figurePiece(entry) {
  const quad = billboardQuad(entry.id, entry.h);
  const mesh = makeObject(
    "mesh",
    { positions: quad.positions, indices: quad.indices, colors: [], uv: quad.uv, entourage14: entry.id },
    { name: entry.name, material: "white" },
  );
  return makeObject(
    "group",
    { children: [mesh] },
    { name: entry.name, billboard14: true, libraryAsset: { id: entry.id, revision: entry.revision } },
  );
}

/**
 * A new group for the library entry `id`, at the origin.
 * @param {string} id
 */
export function libraryPiece(id) {
  const entry = libraryEntry(id);
  if (!entry) throw new Error("Objeto desconocido.");
  if (entry.figure) return figurePiece(entry);
  const extra = { name: entry.name, libraryAsset: { id: entry.id, revision: entry.revision } };
  if (entry.vehicle) {
    const children = vehicleParts(entry.id, entry.w, entry.d, entry.h);
    return makeObject("group", { children }, { ...extra, assetCredit14: VEHICLE_CREDIT });
  }
  if (entry.recipe) {
    const children = RECIPES[entry.id](entry.w, entry.d, entry.h);
    return makeObject("group", { children }, { ...extra, componentCategory: entry.category });
  }
  return makeObject("group", { children: basicPieces(entry.id, entry.w, entry.d, entry.h) }, extra);
}
