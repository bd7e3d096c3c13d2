// The transform tools: move, copy, rotate (also by reference), mirror and scale (also by a typed
// factor). Targets are the selection, or the entity a first click picks; then a base point and a
// final point (or a typed value) make one transaction. The tool stays active for the next one.
import { defineTool } from "../commands/tool-registry.js";
import { entityLayer } from "../core/layer-state.js";
import { reflection, rotation, scaling, translation } from "../core/entity-transforms.js";
import { boundsPoints } from "../render/bounds.js";
import { copiedTargets, mappedTargets, referenceDistance } from "../modify/transform-targets.js";
import { entityAt } from "./select-tool.js";

const NUMBER = /^[-+]?(\d+([.,]\d*)?|[.,]\d+)$/;
const readNumber = (text) => (NUMBER.test(text.trim()) ? Number(text.trim().replace(",", ".")) : NaN);
const PREVIEW_LIMIT = 300;

const NAMES = { move: "MOVER", copy: "COPIAR", rotate: "ROTAR", mirror: "SIMETRÍA", scale: "ESCALAR" };
const BASE_SET = {
  move: "Punto base fijado · indica punto destino",
  copy: "Punto base fijado · indica punto destino",
  mirror: "Indica el segundo punto del eje",
  rotate: "Indica el ángulo de giro",
  scale: "Indica el factor de escala con la distancia",
};

/** The selection that a transform works on: visible, unlocked entities of model space. */
function selectedTargets(s) {
  const core = s.core;
  return core.selectedItems().filter((i) => s.isVisible(core.doc.objects[i]));
}

/** Fails with the layer's name when a target lies on a locked layer. */
function requireEditable(s, indices) {
  for (const i of indices) {
    const e = s.core.doc.objects[i];
    if (!s.core.isEditable(e)) throw new Error(`La capa ${entityLayer(e)} está bloqueada`);
  }
}

/** Picks the targets with the first click when nothing is selected. */
function pickTargets(s, p) {
  const hit = entityAt(s, p);
  if (hit < 0) throw new Error("Selecciona uno o varios objetos");
  return s.core.applySelection([hit]);
}

/**
 * The targets' indices now: an undo or a module's change between the picks may have moved the
 * records, which are followed by identity; a record that is gone refuses the operation.
 */
function currentTargets(s, st) {
  const objects = s.core.doc.objects;
  const out = st.records.map((r, k) => (objects[st.targets[k]] === r ? st.targets[k] : objects.indexOf(r)));
  if (out.some((i) => i < 0)) {
    st.targets = null;
    st.base = null;
    throw new Error("El dibujo cambió; vuelve a seleccionar los objetos");
  }
  st.targets = out;
  return out;
}

function scaleReference(s, st) {
  const pts = [];
  for (const i of st.targets) pts.push(...boundsPoints(s.core.doc.objects[i], { zoom: s.core.view.zoom }));
  return referenceDistance(pts, st.base);
}

/** The affine map of the final point q (or of a typed value), or throws the tool's refusal. */
function mapFor(id, st, q, value) {
  const base = st.base;
  const dx = q ? q.x - base.x : 0;
  const dy = q ? q.y - base.y : 0;
  if (id === "move" || id === "copy") return translation(dx, dy);
  if (id === "mirror") {
    if (Math.hypot(dx, dy) < 1e-9) throw new Error("Eje de simetría demasiado corto");
    return reflection(base, Math.atan2(dy, dx));
  }
  if (id === "rotate") {
    if (value != null) return rotation(value - (st.refAngle ?? 0), base);
    if (Math.hypot(dx, dy) === 0) throw new Error("Destino: escoge un punto distinto al punto base");
    return rotation(Math.atan2(dy, dx) - (st.refAngle ?? 0), base);
  }
  const factor = value != null ? value : Math.hypot(dx, dy) / st.reference;
  if (!(factor > 0) || (value == null && Math.hypot(dx, dy) < 0.000001) || !Number.isFinite(factor))
    throw new Error("Factor de escala no válido");
  return scaling(factor, base);
}

function apply(s, st, id, q, value) {
  const core = s.core;
  const targets = currentTargets(s, st);
  requireEditable(s, targets);
  const t = mapFor(id, st, q, value);
  const objects = core.doc.objects;
  let added = [];
  if (id === "copy") {
    const copies = copiedTargets(objects, targets, t, () => core.newGroupId());
    core.transaction("Copiar", (list) => {
      const first = list.length;
      for (const c of copies) list.push(c);
      added = copies.map((_, k) => first + k);
    });
  } else {
    const mapped = mappedTargets(objects, targets, t);
    core.transaction(NAMES[id], (list) => {
      targets.forEach((i, k) => {
        list[i] = mapped[k];
      });
    });
  }
  if (id === "copy") core.applySelection(added);
  core.statusAfterSave(`${id.toUpperCase()} aplicado a ${targets.length} objeto(s)`);
  // the tool stays for the next operation, on the selection as it now is
  st.targets = null;
  st.base = null;
  st.ref = "off";
  st.refAngle = null;
  st.refFirst = null;
}

function previewRecords(s, st, cursor) {
  if (!st.targets || !st.base || !cursor) return [];
  if (st.id === "rotate" && (st.ref === "first" || st.ref === "second")) return [];
  let t;
  try {
    t = mapFor(st.id, st, cursor, null);
  } catch {
    return [];
  }
  const objects = s.core.doc.objects;
  const out = [];
  for (const i of st.targets.slice(0, PREVIEW_LIMIT)) {
    try {
      out.push(mappedTargets(objects, [i], t)[0]);
    } catch {
      /* a kind that refuses this map shows no preview */
    }
  }
  return out;
}

function makeTransformTool(id, words, { worksOnLockedLayer }) {
  const name = NAMES[id];
  return defineTool({
    id,
    words,
    worksOnLockedLayer,
    directDistance: id === "move" || id === "copy",
    initialState: () => ({
      id,
      targets: null,
      records: null,
      base: null,
      reference: 1,
      ref: "off",
      refAngle: null,
      refFirst: null,
    }),
    hasPending: (st) => st.base != null,
    startPoint: (st) => st.base,
    excluded: (s, st) => (st.targets && st.base ? new Set(st.targets) : null),

    point(s, st, p) {
      if (!st.targets) {
        const selected = selectedTargets(s);
        if (selected.length) {
          st.targets = selected;
          st.records = selected.map((i) => s.core.doc.objects[i]);
        } else {
          st.targets = pickTargets(s, p);
          st.records = st.targets.map((i) => s.core.doc.objects[i]);
          if (id === "move" || id === "copy") {
            st.base = p;
            s.setStatus(`${name} · punto base fijado en la selección · indica el punto destino`);
          } else s.setStatus("Objeto seleccionado · indica punto base");
          return;
        }
      }
      if (!st.base) {
        st.base = p;
        if (id === "scale") st.reference = scaleReference(s, st);
        s.setStatus(BASE_SET[id]);
        return;
      }
      if (id === "rotate" && st.ref === "first") {
        st.refFirst = p;
        st.ref = "second";
        s.setStatus("REFERENCIA · indica el segundo punto de la dirección existente");
        return;
      }
      if (id === "rotate" && st.ref === "second") {
        if (Math.hypot(p.x - st.refFirst.x, p.y - st.refFirst.y) === 0)
          throw new Error("Referencia: los puntos deben ser distintos");
        st.refAngle = Math.atan2(p.y - st.refFirst.y, p.x - st.refFirst.x);
        st.ref = "target";
        s.setStatus("REFERENCIA · indica el nuevo ángulo o punto destino");
        return;
      }
      apply(s, st, id, p, null);
    },

    claimText(s, st, text) {
      if (!st.base || (id !== "rotate" && id !== "scale")) return false;
      const word = text.trim().toUpperCase();
      if (id === "rotate" && ["R", "REFERENCE", "REFERENCIA"].includes(word)) {
        st.ref = "first";
        s.setStatus("REFERENCIA · indica dos puntos de la dirección existente o escribe su ángulo");
        return true;
      }
      const n = readNumber(text);
      if (!Number.isFinite(n)) return false;
      if (id === "scale") {
        if (!(n > 0)) throw new Error("ESCALAR: introduce un factor mayor que cero");
        apply(s, st, id, null, n);
        return true;
      }
      if (st.ref === "second") throw new Error("Indica el segundo punto de referencia o cancela con Esc");
      if (st.ref === "first") {
        st.refAngle = (n * Math.PI) / 180;
        st.ref = "target";
        s.setStatus("REFERENCIA · escribe el nuevo ángulo o indica un punto destino");
        return true;
      }
      apply(s, st, id, null, (n * Math.PI) / 180);
      return true;
    },

    enter(s, st) {
      if (id === "scale") {
        s.setStatus(
          st.base
            ? "ESCALAR: escribe factor o indica punto destino"
            : st.targets || selectedTargets(s).length
              ? "ESCALAR: indica punto base"
              : "ESCALAR: selecciona los objetos",
        );
        return true;
      }
      if (id === "move" || id === "copy") {
        s.setStatus(
          st.base
            ? "Indica el punto destino con un clic o coordenadas"
            : st.targets || selectedTargets(s).length
              ? "Indica el punto base con un clic o coordenadas"
              : "Selecciona el objeto por el punto base",
        );
        return true;
      }
      return false;
    },

    prompt(s, st) {
      const hasTargets = !!st.targets || selectedTargets(s).length > 0;
      if (id === "scale") {
        return `ESCALAR · ${st.base ? "mueve el cursor o escribe factor y Enter" : hasTargets ? "indica punto base" : "selecciona objeto(s)"}`;
      }
      if (id === "rotate" && st.ref !== "off") {
        if (st.ref === "first") return "REFERENCIA · indica dos puntos de la dirección existente o escribe su ángulo";
        if (st.ref === "second") return "REFERENCIA · indica el segundo punto de la dirección existente";
        return "REFERENCIA · indica el nuevo ángulo o punto destino";
      }
      const step = st.base
        ? id === "move" || id === "copy"
          ? "indica punto destino"
          : BASE_SET[id].toLowerCase()
        : hasTargets
          ? "indica punto base"
          : "selecciona el objeto por el punto base";
      return `${name} · ${step}`;
    },

    overlay(s, st, ctx, frame) {
      const cursor = s.state.cursor;
      if (!st.base || !cursor) return;
      const records = previewRecords(s, st, cursor);
      ctx.globalAlpha = id === "scale" ? 0.55 : 0.5;
      for (const e of records) {
        s.core.paintEntity(ctx, id === "scale" ? { ...e, linetype: "HIDDEN" } : e, { preview: true });
      }
      ctx.globalAlpha = 1;
      const a = frame.toScreen(st.base.x, st.base.y);
      const b = frame.toScreen(cursor.x, cursor.y);
      ctx.strokeStyle = "#ffcf23";
      ctx.setLineDash([6, 4]);
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
      ctx.stroke();
      ctx.setLineDash([]);
      if (id === "scale") {
        ctx.font = "12px Consolas, 'DejaVu Sans Mono', monospace";
        ctx.fillStyle = "#ffcf23";
        const factor = Math.hypot(cursor.x - st.base.x, cursor.y - st.base.y) / st.reference;
        ctx.fillText(`Factor ${factor.toFixed(3)} · escribe valor en CMD`, b.x + 14, b.y + 18);
      }
    },
  });
}

export const moveTool = makeTransformTool("move", ["M", "MOVE"], { worksOnLockedLayer: true });
export const copyTool = makeTransformTool("copy", ["CO", "CP", "COPY"], { worksOnLockedLayer: true });
export const rotateTool = makeTransformTool("rotate", ["RO", "ROTATE"], { worksOnLockedLayer: false });
export const mirrorTool = makeTransformTool("mirror", ["MI", "MIRROR"], { worksOnLockedLayer: false });
export const scaleTool = makeTransformTool("scale", ["SC", "SCALE"], { worksOnLockedLayer: false });
export const TRANSFORM_TOOLS = Object.freeze([moveTool, copyTool, rotateTool, mirrorTool, scaleTool]);
