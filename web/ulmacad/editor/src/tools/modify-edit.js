// The modify tools that reshape what they pick: offset, trim and extend (also quick trim and the
// choice of cutting edges), fillet, chamfer and explode. They take the raw pointer (no snap: a
// pick is about the entity under the pointer, not a point on it), each change is one
// transaction, and a refusal is a status message that leaves the drawing as it was.
import { defineTool, RESTING_TOOL } from "../commands/tool-registry.js";
import { acceptDynamic } from "../commands/dynamic-input.js";
import { entitySegments } from "../core/entity-kinds.js";
import { cachedBox } from "../select/pick.js";
import { entityLayer } from "../core/layer-state.js";
import { extendLine, trimLine } from "../modify/trim-extend.js";
import { chamferLines, filletLines, readChamferDistances } from "../modify/fillet-chamfer.js";
import { explodeEntities, offsetEntity } from "../modify/offset-explode.js";
import { entityAt } from "./select-tool.js";

const NUMBER = /^[-+]?(\d+([.,]\d*)?|[.,]\d+)$/;
const readNumber = (text) => (NUMBER.test(String(text).trim()) ? Number(String(text).trim().replace(",", ".")) : NaN);

/** Shows a message; true, as a pointer handler that took the press answers. */
function say(s, message) {
  s.setStatus(message);
  return true;
}

/** Runs a step of a tool, showing a refusal in the status line. */
function guarded(s, fn) {
  try {
    fn();
  } catch (err) {
    s.setStatus(err.message);
  }
  return true;
}

function requireEditable(s, e) {
  if (!s.core.isEditable(e)) throw new Error(`La capa ${entityLayer(e)} está bloqueada`);
}

/** Segments of the usable entities whose box meets `box` (all when box is null), skipping `skip`. */
function segmentsNear(s, box, keep) {
  const out = [];
  const objects = s.core.doc.objects;
  for (let i = 0; i < objects.length; i++) {
    const e = objects[i];
    if (!keep(e, i) || !s.isVisible(e)) continue;
    if (box) {
      const b = cachedBox(e, s.core.revision);
      if (!b || b[2] < box[0] || b[0] > box[2] || b[3] < box[1] || b[1] > box[3]) continue;
    }
    for (const seg of entitySegments(e)) out.push(seg);
  }
  return out;
}

const lineBox = (e) => [Math.min(e.a.x, e.b.x), Math.min(e.a.y, e.b.y), Math.max(e.a.x, e.b.x), Math.max(e.a.y, e.b.y)];

// ---- trim and extend -------------------------------------------------------------------------

function trimAt(s, st, hit, click) {
  const core = s.core;
  const e = core.doc.objects[hit];
  requireEditable(s, e);
  const keep = st.phase === "cut" ? (o, i) => i !== hit && st.edges.has(o) : (o, i) => i !== hit;
  const box = e.type === "line" && e.a && e.b ? lineBox(e) : null;
  const pieces = trimLine(e, click, box ? segmentsNear(s, box, keep) : []);
  core.transaction("Recortar", (list) => {
    list.splice(hit, 1, ...pieces);
  });
  core.clearSelection();
  core.statusAfterSave("Tramo recortado · toca otro tramo o pulsa Esc");
}

function extendAt(s, hit, click) {
  const core = s.core;
  const e = core.doc.objects[hit];
  requireEditable(s, e);
  const record = extendLine(
    e,
    click,
    segmentsNear(s, null, (o, i) => i !== hit),
  );
  core.transaction("Alargar", (list) => {
    list[hit] = record;
  });
  core.selectExactly([hit]);
  core.statusAfterSave("EXTEND aplicado");
}

export const trimTool = defineTool({
  id: "trim",
  words: ["TR", "TRIM"],
  takesPoints: false,
  worksOnLockedLayer: true,
  initialState: () => ({ phase: "quick", edges: new Set() }),
  // chosen cutting edges are pending input (coordination waits for them)
  hasPending: (st) => st.phase !== "quick",
  onEnter: (s) => s.setStatus("TRIM rápido: todos los bordes visibles"),
  pointerDown(s, st, ev) {
    if (s.paperSpace()) return true;
    const hit = entityAt(s, ev);
    if (st.phase === "boundaries") {
      if (hit < 0) return say(s, "Selecciona un borde de corte");
      const e = s.core.doc.objects[hit];
      if (!entitySegments(e).length) return say(s, "Este objeto no puede usarse como borde");
      if (st.edges.has(e)) st.edges.delete(e);
      else st.edges.add(e);
      s.core.selectExactly(s.core.doc.objects.flatMap((o, i) => (st.edges.has(o) ? [i] : [])));
      s.setStatus(`${st.edges.size} borde(s) de corte · Enter o Listo para recortar`);
      return true;
    }
    if (hit < 0) return say(s, "Toca el tramo que deseas modificar");
    return guarded(s, () => (ev.shiftKey ? extendAt(s, hit, ev) : trimAt(s, st, hit, ev)));
  },
  claimText(s, st, text) {
    const word = text.trim().toUpperCase();
    if (["B", "BORDES", "E", "EDGES"].includes(word)) return (chooseEdges(s, st), true);
    if (["R", "RAPIDO", "RÁPIDO", "Q", "QUICK"].includes(word)) return (quickTrim(s, st), true);
    return false;
  },
  enterEarly(s, st) {
    if (st.phase !== "boundaries") return false;
    edgesDone(s, st);
    return true;
  },
  prompt: (s, st) =>
    st.phase === "boundaries"
      ? "RECORTAR · toca los bordes de corte · Enter: listo"
      : st.phase === "cut"
        ? "TRIM: toca el tramo que deseas quitar · Mayús+clic: alargar"
        : "RECORTAR rápido · toca el tramo que deseas quitar · Mayús+clic: alargar",
  cursorHint: () => "Recortar",
});

/** "Elegir bordes": clicks now toggle cutting edges. */
export function chooseEdges(s, st) {
  st.phase = "boundaries";
  st.edges = new Set();
  s.core.clearSelection();
  s.setStatus("Selecciona los bordes de corte y pulsa Enter o Listo");
}

/** "Rápido": every visible entity cuts. */
export function quickTrim(s, st) {
  st.phase = "quick";
  st.edges = new Set();
  s.core.clearSelection();
  s.setStatus("TRIM rápido: todos los bordes visibles");
}

/** "Listo": cut with the chosen edges, or back to quick mode when none was chosen. */
export function edgesDone(s, st) {
  if (st.edges.size) {
    st.phase = "cut";
    s.core.clearSelection();
    s.setStatus("TRIM: toca el tramo que deseas quitar");
  } else quickTrim(s, st);
}

export const extendTool = defineTool({
  id: "extend",
  words: ["EX", "EXT", "EXTEND"],
  takesPoints: false,
  worksOnLockedLayer: true,
  pointerDown(s, st, ev) {
    if (s.paperSpace()) return true;
    const hit = entityAt(s, ev);
    if (hit < 0) return say(s, "Toca el tramo que deseas modificar");
    return guarded(s, () => extendAt(s, hit, ev));
  },
  prompt: () => "ALARGAR · toca la línea cerca del extremo que quieres alargar",
});

// ---- fillet and chamfer ----------------------------------------------------------------------

function makeCornerTool(id, words, name) {
  const fillet = id === "fillet";
  const label = fillet ? "Empalme" : "Chaflán";
  return defineTool({
    id,
    words,
    takesPoints: false,
    settings: () => ({ radius: 0, distances: "0.25" }),
    initialState: () => ({ first: null, firstClick: null }),
    hasPending: (st) => st.first != null,
    pointerDown(s, st, ev) {
      if (s.paperSpace()) return true;
      return guarded(s, () => {
        s.requireUnlocked();
        const objects = s.core.doc.objects;
        const hit = entityAt(s, ev);
        const e = hit >= 0 ? objects[hit] : null;
        if (!e || e.type !== "line") throw new Error(`${label}: selecciona una línea`);
        if (!st.first) {
          st.first = e;
          st.firstClick = { x: ev.x, y: ev.y };
          s.core.selectExactly([hit]);
          s.setStatus(`${label}: selecciona la segunda línea`);
          return;
        }
        if (e === st.first) throw new Error("Selecciona otra línea");
        const i1 = objects.indexOf(st.first);
        if (i1 < 0) {
          st.first = null;
          throw new Error(`${label}: selecciona una línea`);
        }
        const answer = s.core.askText(
          fillet
            ? "Radio del empalme (0 para esquina)"
            : "Distancia del chaflán (una distancia o dos separadas por coma)",
          fillet ? String(st.radius) : st.distances,
        );
        if (answer == null) return;
        let result;
        if (fillet) {
          const r = String(answer).trim() === "" ? NaN : readNumber(answer);
          if (!(r >= 0)) throw new Error("Introduce un radio válido");
          result = filletLines(st.first, st.firstClick, e, ev, r);
          st.radius = r;
        } else {
          const [d1, d2] = readChamferDistances(answer);
          result = chamferLines(st.first, st.firstClick, e, ev, d1, d2);
          st.distances = String(answer).trim();
        }
        const extra = result.arc || result.chamfer || null;
        let selected = [i1, hit];
        s.core.transaction(name, (list) => {
          list[i1] = result.lines[0];
          list[hit] = result.lines[1];
          if (extra) {
            list.push(extra);
            if (!fillet) selected = [i1, hit, list.length - 1];
          }
        });
        st.first = null;
        st.firstClick = null;
        s.core.selectExactly(selected);
        s.core.statusAfterSave(fillet ? "Empalme aplicado" : "CHAFLÁN aplicado");
      });
    },
    prompt: (s, st) => `${name} · ${st.first ? "selecciona la segunda línea" : "selecciona la primera línea"}`,
  });
}

export const filletTool = makeCornerTool("fillet", ["F", "FILLET"], "EMPALME");
export const chamferTool = makeCornerTool("chamfer", ["CHA", "CH", "CHAMFER"], "CHAFLÁN");

// ---- offset ----------------------------------------------------------------------------------

function setOffsetDistance(s, st, value) {
  const n = readNumber(value);
  if (!(n > 0) || !Number.isFinite(n)) throw new Error("OFFSET: ingresa una distancia positiva");
  st.distance = n;
  st.waiting = false;
  st.target = null;
  s.setStatus(`OFFSET ${n} ${s.units()} · selecciona el objeto`);
}

export const offsetTool = defineTool({
  id: "offset",
  takesPoints: false,
  worksOnLockedLayer: true,
  settings: () => ({ distance: 1 }),
  initialState: () => ({ waiting: true, target: null }),
  hasPending: (st) => st.target != null,
  commands: () => [
    [
      ["O", "OFFSET"],
      (s, args) => {
        if (args.length) {
          const n = readNumber(args[0]);
          if (!(n > 0)) {
            s.setTool("offset");
            throw new Error("OFFSET: ingresa una distancia positiva");
          }
          s.setTool("offset", { offsetDistanceProvided: true });
          setOffsetDistance(s, s.toolState("offset"), args[0]);
        } else s.setTool("offset");
      },
      { parameters: 1 },
    ],
  ],
  onEnter(s, st, options = {}) {
    s.core.clearSelection();
    st.waiting = !options.offsetDistanceProvided;
    if (st.waiting) s.setStatus("OFFSET: escribe distancia y pulsa Enter");
  },
  claimText(s, st, text) {
    if (!st.waiting || !NUMBER.test(text.trim())) return false;
    setOffsetDistance(s, st, text);
    return true;
  },
  enterEarly(s, st) {
    if (!st.waiting) return false;
    // the distance typed into the panel, else the current one
    if (!acceptDynamic(s)) setOffsetDistance(s, st, String(st.distance));
    return true;
  },
  dynamicMode: (s, st) => (st.waiting ? "offset" : null),
  dynamicValues: (s, st) => [String(st.distance), ""],
  acceptDynamic(s, st, [text]) {
    setOffsetDistance(s, st, text ?? String(st.distance));
    return true;
  },
  pointerDown(s, st, ev) {
    if (s.paperSpace()) return true;
    return guarded(s, () => {
      if (st.waiting) setOffsetDistance(s, st, String(st.distance));
      const core = s.core;
      if (st.target == null) {
        const hit = entityAt(s, ev);
        if (hit < 0) throw new Error("Selecciona una entidad para OFFSET");
        st.target = core.doc.objects[hit];
        core.selectExactly([hit]);
        s.setStatus("OFFSET: indica el lado del desfase");
        return;
      }
      const source = st.target;
      st.target = null;
      const i = core.doc.objects.indexOf(source);
      if (i < 0) throw new Error("Selecciona una entidad para OFFSET");
      requireEditable(s, source);
      const copy = offsetEntity(source, st.distance, ev);
      core.transaction("Offset", (list) => {
        list.push(copy);
      });
      core.clearSelection();
      core.statusAfterSave("OFFSET creado · selecciona otro objeto o Esc para terminar");
    });
  },
  prompt: (s, st) => (st.waiting ? "OFFSET · distancia · Enter" : "OFFSET · objeto · lado · Esc para terminar"),
  cursorHint: (s, st) => `${st.target ? "Indica lado · " : "Selecciona objeto · "}${st.distance} ${s.units()}`,
});

// ---- explode ---------------------------------------------------------------------------------

/** Explodes the chosen entities in one transaction; false when nothing applies. */
export function explodeChosen(s, indices) {
  const core = s.core;
  const objects = core.doc.objects;
  const chosen = indices.filter((i) => s.isVisible(objects[i]) && core.isEditable(objects[i]));
  const result = explodeEntities(objects, chosen, (e) => !core.isEditable(e));
  if (!result) {
    s.setStatus("EXPLODE: selecciona bloques, polilíneas, polígonos o rectángulos desbloqueados");
    return false;
  }
  core.transaction("Explotar", (list) => {
    list.length = 0;
    for (const e of result.list) list.push(e);
  });
  core.clearSelection();
  core.statusAfterSave(`EXPLODE · ${result.count} elementos editables`);
  return true;
}

export const explodeTool = defineTool({
  id: "explode",
  takesPoints: false,
  worksOnLockedLayer: true,
  commands: () => [
    [
      ["X", "EXP", "EXPLODE"],
      (s) => {
        const items = s.core.selectedItems();
        if (!items.length) return void s.setTool("explode");
        if (explodeChosen(s, items)) {
          s.setTool(RESTING_TOOL);
          s.setStatus("EXPLODE aplicado · usa Deshacer para recuperar");
        }
      },
    ],
  ],
  pointerDown(s, st, ev) {
    if (s.paperSpace()) return true;
    const hit = entityAt(s, ev);
    if (hit < 0) return say(s, "EXPLODE · selecciona un bloque o polilínea");
    return guarded(s, () => explodeChosen(s, s.core.applySelection([hit])));
  },
  prompt: () => "EXPLODE · selecciona un bloque o polilínea",
});

export const EDIT_TOOLS = Object.freeze([offsetTool, trimTool, extendTool, filletTool, chamferTool, explodeTool]);
