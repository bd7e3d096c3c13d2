// The drawing tools of the ribbon that collect points and the one-click
// placing tools, with their previews and their "Medidas exactas".
import {
  CURVE_LIMIT_MESSAGE,
  MAX_CURVE_POINTS,
  arcLine,
  arcThroughPoints,
  circleOfRadius,
  circleProfile,
  dimensionFromPoints,
  lineFromPoints,
  placedObject,
  polygonProfile,
  polylineFromPoints,
  rectangleOfSize,
  rectangleProfile,
  smoothCurve,
  wallFromClicks,
} from "../../geometry/planar/draw-objects.js";
import { beamByPoints, slabByCorners } from "../../geometry/bim.js";
import { splinePoints } from "../../model/index.js";
import { fromPlane, toPlane } from "../../geometry/planar/working-plane.js";
import { formatLength } from "../../model/index.js";
import { openMeasureDialog } from "./measure-dialog.js";
import { meshFaceOf, splitWithRectangle } from "./mesh-tools.js";
import { FURNITURE_LABELS } from "../../shell/property-fields.js";
import { selectInput } from "../../shell/panels/fields.js";
import { createBimWorkspace } from "./bim-workspace.js";
import { freehandTool } from "./freehand.js";
import { openingTool } from "./opening-dialog.js";
import { createPointTool, pointAtLength } from "./point-tools.js";

/** Corners of the rectangle between a and b on a plane. */
function rectCorners(plane, a, b) {
  const frame = { ...plane, origin: a };
  const [u, v] = toPlane(frame, b);
  return [a, fromPlane(frame, [u, 0]), fromPlane(frame, [u, v]), fromPlane(frame, [0, v])];
}

function circlePoints(plane, centre, radius, n = 48) {
  const frame = { ...plane, origin: centre };
  const out = [];
  for (let i = 0; i < n; i++) {
    const t = (2 * Math.PI * i) / n;
    out.push(fromPlane(frame, [radius * Math.cos(t), radius * Math.sin(t)]));
  }
  return out;
}

const segmentPreview = (points, live) => [{ points: live ? [...points, live] : points }];

/** "Longitud y ángulo" of the next point of a line-like tool, in the working plane. */
function lengthAngleExact(title, defaultLength = 1) {
  return (points, ctx, add) => {
    const last = points[points.length - 1];
    openMeasureDialog(ctx.editor, {
      title,
      fields: [
        { id: "length", label: "Longitud", value: defaultLength },
        { id: "angle", label: "Ángulo (°)", value: 0, kind: "number" },
      ],
      accept: ({ length, angle }) => add([pointAtLength(ctx.plane, last, length, angle)]),
    });
  };
}

/**
 * The rectangle: two corners on the working plane make a flat profile; when the first corner took
 * the plane of a free mesh's face (plane choice automatic), the rectangle splits that face instead.
 */
function rectangleSpec() {
  let meshFace = null;
  return {
    id: "rect",
    label: "Rectángulo",
    icon: "▭",
    hint: "Toca dos esquinas opuestas. Sobre una cara dibuja en su plano; sobre una malla libre la divide.",
    count: 2,
    accept: (pending, point, ctx) => {
      if (pending.length) return;
      const face = ctx.input.choice === "auto" ? ctx.input.lastFace : null;
      meshFace = face ? meshFaceOf(ctx.editor, face.hit) : null;
    },
    make: ([a, b], ctx) => {
      if (!meshFace) return rectangleProfile(ctx.plane, a, b);
      splitWithRectangle(ctx.editor, meshFace, ctx.plane, a, b);
      meshFace = null;
      return null;
    },
    preview: (points, live, ctx) => (live ? [{ points: rectCorners(ctx.plane, points[0], live), closed: true }] : []),
    exact: (points, ctx) =>
      openMeasureDialog(ctx.editor, {
        title: "Rectángulo con medidas",
        fields: [
          { id: "w", label: "Ancho X", value: 3 },
          { id: "d", label: "Fondo Y", value: 3 },
        ],
        accept: ({ w, d }) => {
          const a = points[0];
          if (meshFace) {
            const b = fromPlane({ ...ctx.plane, origin: a }, [w, d]);
            splitWithRectangle(ctx.editor, meshFace, ctx.plane, a, b);
            meshFace = null;
            ctx.editor.toolbox.current().cancel();
            return;
          }
          ctx.editor.toolbox.current().placeMade(rectangleOfSize(ctx.plane, a, w, d));
        },
      }),
  };
}

/** Specs of the point tools (the one-click tools follow). */
export function pointToolSpecs() {
  return [
    {
      id: "line",
      label: "Línea",
      icon: "╱",
      hint: "Toca el inicio y el final. Sobre una cara dibuja en su plano; cerca de un eje se alinea con él.",
      count: 2,
      make: ([a, b]) => lineFromPoints(a, b),
      preview: segmentPreview,
      exact: lengthAngleExact("Línea con medidas"),
    },
    rectangleSpec(),
    {
      id: "circle",
      label: "Círculo",
      icon: "◯",
      hint: "Toca el centro y un punto del círculo.",
      count: 2,
      make: ([c, p], ctx) => circleProfile(ctx.plane, c, p),
      preview: (points, live, ctx) => {
        if (!live) return [];
        const [u, v] = toPlane({ ...ctx.plane, origin: points[0] }, live);
        const r = Math.hypot(u, v);
        return r > 0
          ? [{ points: circlePoints(ctx.plane, points[0], r), closed: true }, { points: [points[0], live] }]
          : [];
      },
      exact: (points, ctx) =>
        openMeasureDialog(ctx.editor, {
          title: "Círculo con radio",
          fields: [{ id: "r", label: "Radio", value: 1 }],
          accept: ({ r }) => ctx.editor.toolbox.current().placeMade(circleOfRadius(ctx.plane, points[0], r)),
        }),
    },
    {
      id: "polygon",
      label: "Polígono",
      icon: "⬠",
      hint: "Toca los vértices; toca de nuevo el primero o pulsa Cerrar perfil para terminar.",
      closes: true,
      min: 3,
      tooFew: "El perfil necesita al menos tres puntos y un área mayor que cero.",
      finishLabel: "Cerrar perfil",
      make: (points, ctx) => polygonProfile(ctx.plane, points),
      preview: (points, live) => [{ points: live ? [...points, live] : points, closed: points.length >= 2 }],
      exact: lengthAngleExact("Lado con medidas"),
    },
    {
      id: "measure",
      label: "Cota",
      icon: "↔",
      hint: "Toca los dos puntos que quieres acotar.",
      count: 2,
      make: ([a, b]) => dimensionFromPoints(a, b),
      preview: segmentPreview,
      exact: lengthAngleExact("Cota con medidas"),
    },
    {
      id: "route",
      label: "Recorrido",
      icon: "∿",
      hint: "Toca los puntos del recorrido; Enter o Terminar recorrido lo termina.",
      min: 2,
      tooFew: "El recorrido necesita al menos dos puntos.",
      finishLabel: "Terminar recorrido",
      make: (points) => polylineFromPoints(points, "Recorrido"),
      preview: segmentPreview,
      exact: lengthAngleExact("Tramo con medidas"),
    },
    {
      id: "wall",
      label: "Muro",
      icon: "▥",
      hint: "Toca el inicio y el final del muro en planta.",
      count: 2,
      make: ([a, b], ctx) =>
        wallFromClicks(a, [b[0], b[1], a[2]], { level: ctx.level, wallType: workspaceType("wall") ?? undefined }),
      preview: (points, live) => {
        if (!live) return [];
        const [a] = points;
        const dx = live[0] - a[0];
        const dy = live[1] - a[1];
        const l = Math.hypot(dx, dy);
        if (!(l > 0)) return [];
        const nx = (-dy / l) * 0.09;
        const ny = (dx / l) * 0.09;
        const z = a[2];
        return [
          {
            points: [
              [a[0] - nx, a[1] - ny, z],
              [live[0] - nx, live[1] - ny, z],
              [live[0] + nx, live[1] + ny, z],
              [a[0] + nx, a[1] + ny, z],
            ],
            closed: true,
          },
        ];
      },
      exact: (points, ctx) =>
        openMeasureDialog(ctx.editor, {
          title: "Muro con medidas",
          fields: [
            { id: "length", label: "Longitud", value: 4 },
            { id: "angle", label: "Ángulo en planta (°)", value: 0, kind: "number" },
          ],
          accept: ({ length, angle }) => {
            const a = points[0];
            const t = (angle * Math.PI) / 180;
            ctx.editor.toolbox.current().typedPoint([a[0] + length * Math.cos(t), a[1] + length * Math.sin(t), a[2]]);
          },
        }),
    },
    {
      id: "curve16",
      label: "Curva suave",
      icon: "§",
      hint: "Toca los puntos de control (3 a 64); Enter o Terminar curva la crea.",
      min: 3,
      max: MAX_CURVE_POINTS,
      maxMessage: CURVE_LIMIT_MESSAGE,
      tooFew: "Una curva necesita entre 3 y 64 puntos válidos.",
      finishLabel: "Terminar curva",
      after: "select",
      make: (points) => smoothCurve(points),
      preview: (points, live) => {
        const controls = live ? [...points, live] : points;
        if (controls.length < 3) return [{ points: controls }];
        try {
          return [{ points: splinePoints(controls, 48, 0.5) }, { points: controls, colour: 0x9db8f5 }];
        } catch {
          return [{ points: controls }];
        }
      },
    },
    {
      id: "arc16",
      label: "Arco",
      icon: "◠",
      hint: "Toca el centro del arco; luego escribe radio, inicio, ángulo y segmentos.",
      count: 1,
      make: ([centre], ctx) => {
        openMeasureDialog(ctx.editor, {
          title: "Arco",
          fields: [
            { id: "radius", label: "Radio", value: 3 },
            { id: "start", label: "Inicio (°)", value: 0, kind: "number" },
            { id: "angle", label: "Ángulo (°)", value: 90, kind: "number" },
            { id: "segments", label: "Segmentos", value: 48, kind: "number" },
          ],
          accept: ({ radius, start, angle, segments }) =>
            ctx.editor.toolbox.get("arc16").placeMade(arcLine(centre, { radius, start, angle, segments })),
        });
        return null;
      },
    },
    {
      id: "arc3p50",
      label: "Arco por 3 puntos",
      icon: "⌒",
      hint: "Marca el inicio del arco.",
      stepHints: ["Marca el inicio del arco.", "Marca el punto intermedio del arco.", "Marca el final del arco."],
      count: 3,
      after: "select",
      make: ([a, m, b], ctx) => arcThroughPoints(ctx.plane, a, m, b),
      preview: (points, live, ctx) => {
        if (points.length === 2 && live) {
          try {
            return [{ points: arcThroughPoints(ctx.plane, points[0], points[1], live).params.points }];
          } catch {
            return [{ points: [...points, live] }];
          }
        }
        return segmentPreview(points, live);
      },
    },
    {
      id: "tape42",
      label: "Cinta métrica",
      icon: "⇔",
      hint: "Toca dos puntos para medir la distancia entre ellos.",
      count: 2,
      make: ([a, b], ctx) => {
        const d = Math.hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        const text = "Distancia: " + formatLength(d, ctx.editor.model.doc.units, 3);
        ctx.editor.chrome.setStatus(text);
        ctx.editor.toast(text);
        return null;
      },
      preview: segmentPreview,
    },
  ];
}

/** The tools placed by one click, with the hint of each. */
export const PLACING_TOOLS = Object.freeze([
  ["box", "Volumen", "▣", "Toca el suelo o una cara para colocar un volumen de 3 × 3 × 3 m."],
  ["slab", "Losa", "▬", "Toca donde va la losa de 6 × 5 m."],
  ["cylinder", "Columna", "◍", "Toca donde va la columna circular."],
  ["roof", "Cubierta", "⌂", "Toca donde va la cubierta a dos aguas."],
  ["stair", "Escalera", "▤", "Toca donde empieza la escalera; sube hacia +Y."],
  ["furniture", "Biblioteca", "▞", "Toca una superficie para colocar el mueble."],
  ["floor", "Piso por capas", "▦", "Toca donde va el piso compuesto de 6 × 5 m."],
  ["screed", "Contrapiso", "▧", "Toca donde va el contrapiso de 6 × 5 m."],
  ["column", "Columna rect.", "▮", "Toca donde va la columna de 0.3 × 0.3 × 3 m."],
  ["beam", "Viga", "═", "Toca el punto bajo la viga; se eleva 2.6 m."],
]);

/** The furniture kind the furniture tool places (chosen in the drawing bar). */
let furnitureKind = "sofa";
/** The "Espacio BIM" page, once installed: its types while it is shown. */
let workspace = null;
const workspaceType = (kind) => workspace?.type(kind) ?? null;

/** Tools that take two points while "Espacio BIM" is shown: the slab by corners, the beam by its ends. */
const TWO_POINT_TYPES = { slab: "slab", beam: "beam" };

export function placingToolSpec([id, label, icon, hint]) {
  const twoPointType = TWO_POINT_TYPES[id];
  return {
    id,
    label,
    icon,
    hint,
    get count() {
      return twoPointType && workspace && workspaceType(twoPointType) ? 2 : 1;
    },
    make: ([p, q], ctx) => {
      if (twoPointType && q) {
        const type = workspaceType(twoPointType);
        if (type) {
          const end = [q[0], q[1], p[2]];
          const object = id === "beam" ? beamByPoints(p, end, type, ctx.level) : slabByCorners(p, end, type, ctx.level);
          return { object, keepMaterial: true, openProperties: false };
        }
      }
      const columnType = id === "column" ? (workspaceType("column") ?? undefined) : undefined;
      const { object, keepMaterial } = placedObject(id, p, { level: ctx.level, furnitureKind, columnType });
      return { object, keepMaterial, openProperties: !columnType };
    },
  };
}

/** Registers the point tools and the placing tools; returns them by id. */
export function installDrawingTools(editor, input, bar) {
  const tools = new Map();
  workspace = createBimWorkspace(editor);
  const kind = selectInput("furniture-kind", Object.entries(FURNITURE_LABELS), furnitureKind);
  kind.title = "Mueble";
  kind.addEventListener("change", () => (furnitureKind = kind.value));
  bar.extra.append(kind);
  editor.events.on("tool", (id) => (kind.hidden = id !== "furniture"));
  kind.hidden = true;
  for (const spec of [...pointToolSpecs(), ...PLACING_TOOLS.map(placingToolSpec)]) {
    const tool = createPointTool(editor, input, spec);
    tools.set(spec.id, tool);
    editor.toolbox.register(tool);
  }
  editor.toolbox.register(freehandTool(editor, input));
  editor.toolbox.register(openingTool(editor));
  editor.events.on("cancel-transient", () => {
    const current = editor.toolbox.current();
    if (current && tools.get(current.id) === current) current.reset();
  });
  return tools;
}
