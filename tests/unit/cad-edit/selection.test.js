import test from "node:test";
import assert from "node:assert/strict";
import { createEditDriver, line } from "./edit-driver.js";

const start = (objects, extra = {}) => {
  const d = createEditDriver({ objects, ...extra });
  d.session.setTool("select");
  return d;
};

test("picking: the topmost of overlapping entities wins, draw order before index", () => {
  const cases = [
    { name: "later line on top", objects: [line(0, 0, 10, 0), line(0, 0, 10, 0)], want: 1 },
    {
      name: "explicit draw order puts the first on top",
      objects: [line(0, 0, 10, 0, { cadDrawOrder: 5 }), line(0, 0, 10, 0, { cadDrawOrder: 1 })],
      want: 0,
    },
    { name: "nearer beats higher", objects: [line(0, 0.1, 10, 0.1), line(0, 0.3, 10, 0.3)], want: 0 },
    {
      name: "locked layer is not picked",
      objects: [line(0, 0, 10, 0), line(0, 0, 10, 0, { layer: "Muros" })],
      lock: "Muros",
      want: 0,
    },
    {
      name: "hidden layer is not picked",
      objects: [line(0, 0, 10, 0), line(0, 0, 10, 0, { layer: "Muros" })],
      hide: "Muros",
      want: 0,
    },
  ];
  for (const c of cases) {
    const d = start(c.objects);
    if (c.lock) d.core.layers.lockedLayers.add(c.lock);
    if (c.hide) d.core.layers.hiddenLayers.add(c.hide);
    d.tap(5, 0.1);
    assert.deepEqual(d.selected(), [c.want], c.name);
    assert.equal(d.core.status, "Objeto seleccionado · arrastra un grip cuadrado para editar", c.name);
  }
});

test("picking by kind: inside a rectangle, on a circle, inside a filled polygon, inside a text", () => {
  const rows = [
    [{ type: "rect", a: { x: 0, y: 0 }, b: { x: 4, y: 4 } }, [2, 2], true],
    [{ type: "circle", a: { x: 0, y: 0 }, b: { x: 3, y: 0 } }, [0, 3.1], true],
    [{ type: "circle", a: { x: 0, y: 0 }, b: { x: 3, y: 0 } }, [0, 0], false],
    [
      {
        type: "polygon",
        pts: [
          { x: 0, y: 0 },
          { x: 4, y: 0 },
          { x: 4, y: 4 },
        ],
        solidFill: true,
      },
      [3, 1],
      true,
    ],
    [
      {
        type: "polygon",
        pts: [
          { x: 0, y: 0 },
          { x: 8, y: 0 },
          { x: 8, y: 8 },
        ],
      },
      [6, 2],
      false,
    ],
    [{ type: "ellipse", a: { x: 0, y: 0 }, b: { x: 4, y: 2 } }, [4, 0], true],
    [{ type: "ellipse", a: { x: 0, y: 0 }, b: { x: 4, y: 0 } }, [4, 0], false],
    [{ type: "text", a: { x: 0, y: 0 }, text: "ABCDEFGH", textHeightWorld: 1 }, [2, 0.5], true],
    [
      {
        type: "arc",
        pts: [
          { x: 3, y: 0 },
          { x: 0, y: 3 },
          { x: -3, y: 0 },
        ],
      },
      [0, -3],
      false,
    ],
  ];
  for (const [entity, [x, y], picked] of rows) {
    const d = start([entity]);
    d.tap(x, y);
    assert.deepEqual(d.selected(), picked ? [0] : [], `${entity.type} at ${x},${y}`);
  }
});

test("a drag of 3 pixels is a click; 5 pixels is a window", () => {
  const d = start([line(0, 0, 10, 0)]);
  const p = d.screen(5, 0);
  d.drag([
    [p.x, p.y],
    [p.x + 3, p.y],
  ]);
  assert.deepEqual(d.selected(), [0]);
  assert.equal(d.tool.anchor, null);
  d.core.clearSelection();
  d.drag([
    [p.x, p.y],
    [p.x + 5, p.y + 5],
  ]);
  assert.match(d.core.status, /objeto\(s\) seleccionados · VENTANA$/);
});

test("window needs the whole entity inside; crossing takes what it touches", () => {
  const objects = [line(0, 0, 10, 0), line(4, 1, 6, 1)];
  const rows = [
    { name: "window around the middle only", from: [3, -1], to: [7, 2], want: [1], label: "VENTANA" },
    { name: "crossing over the middle", from: [7, 2], to: [3, -1], want: [0, 1], label: "CRUCE" },
    { name: "crossing between ends, no point inside", from: [5.5, 0.5], to: [4.5, -0.5], want: [0], label: "CRUCE" },
    { name: "window around everything", from: [-1, -1], to: [11, 2], want: [0, 1], label: "VENTANA" },
  ];
  for (const r of rows) {
    const d = start(objects);
    d.dragDrawing([r.from, r.to]);
    assert.deepEqual(d.selected(), r.want, r.name);
    assert.equal(d.core.status, `${r.want.length} objeto(s) seleccionados · ${r.label}`, r.name);
  }
});

test("click-click window: a click on empty space, then the opposite corner; Enter drops it", () => {
  const d = start([line(0, 0, 2, 0), line(20, 20, 22, 20)]);
  d.tap(-1, -1);
  assert.equal(d.core.status, "Primer punto · marca esquina opuesta o Enter/Espacio para salir");
  d.tap(3, 1);
  assert.deepEqual(d.selected(), [0]);
  d.tap(-1, -1);
  d.enter();
  assert.equal(d.tool.anchor, null);
  d.tap(30, 30);
  assert.deepEqual(d.selected(), [0], "a new click starts a new window, the old one is gone");
});

test("additive selection adds and toggles; Shift, Ctrl and the accumulate switch count", () => {
  const d = start([line(0, 0, 10, 0), line(0, 5, 10, 5), line(0, 9, 10, 9)]);
  d.tap(5, 0);
  d.tap(5, 5, { shiftKey: true });
  assert.deepEqual(d.selected(), [0, 1]);
  d.tap(5, 9, { ctrlKey: true });
  assert.deepEqual(d.selected(), [0, 1, 2]);
  d.tap(5, 5, { shiftKey: true });
  assert.deepEqual(d.selected(), [0, 2]);
  assert.equal(d.core.status, "Selección conservada");
  d.state.multiSelectOn = true;
  d.tap(5, 0);
  d.tap(5, 9);
  assert.deepEqual(d.selected(), []);
  assert.equal(d.core.status, "Selección vacía");
});

test("picking a group member selects its visible, unlocked members", () => {
  const g = { groupId: "bloque-x" };
  const d = start([
    line(0, 0, 10, 0, g),
    line(0, 5, 10, 5, g),
    line(0, 9, 10, 9, { ...g, layer: "Muros" }),
    line(0, 20, 1, 20),
  ]);
  d.core.layers.lockedLayers.add("Muros");
  d.tap(5, 0);
  assert.deepEqual(d.selected(), [0, 1]);
});

test("grips: a drag moves the grip, is previewed, and is one undo step; an unmoved grip changes nothing", () => {
  const d = start([line(0, 0, 10, 0)]);
  d.tap(5, 0);
  const undoBefore = d.core.history.undo.length;
  // grab the end b and drop it at (10, 4)
  d.dragDrawing([
    [10, 0],
    [10, 2],
    [10, 4],
  ]);
  assert.deepEqual(d.objects[0].b, { x: 10, y: 4 });
  assert.equal(d.core.history.undo.length, undoBefore + 1);
  assert.equal(d.status, "Grip actualizado · geometría modificada");
  d.dragDrawing([[0, 0]]);
  assert.equal(d.core.history.undo.length, undoBefore + 1, "an unmoved grip keeps no step");
  d.core.undo();
  assert.deepEqual(d.objects[0].b, { x: 10, y: 0 });
});

test("Escape during a grip drag restores the entity and records nothing", () => {
  const d = start([line(0, 0, 10, 0)]);
  d.tap(5, 0);
  const steps = d.core.history.undo.length;
  const p = d.screen(10, 0);
  const q = d.screen(12, 3);
  d.session.pointerDown({ x: 10, y: 0, sx: p.x, sy: p.y, button: 0 });
  d.session.pointerMove({ x: 12, y: 3, sx: q.x, sy: q.y });
  d.esc();
  d.session.pointerUp({ x: 12, y: 3, sx: q.x, sy: q.y, button: 0 });
  assert.deepEqual(d.objects[0].b, { x: 10, y: 0 });
  assert.equal(d.core.history.undo.length, steps);
});

test("block editing: a double click on a member edits its group; picks then take single members", () => {
  const g = { groupId: "bloque-b" };
  const d = start([line(0, 0, 10, 0, g), line(0, 5, 10, 5, g)]);
  d.session.doubleClick({ x: 5, y: 0 });
  assert.equal(d.core.status, "Edición de bloque: selecciona sus elementos individualmente · pulsa Finalizar bloque");
  assert.equal(d.core.selection.editingBlockId, "bloque-b");
  d.tap(5, 0);
  assert.deepEqual(d.selected(), [0]);
  d.type("BCLOSE");
  assert.equal(d.core.status, "Edición del bloque finalizada");
  d.tap(5, 0);
  assert.deepEqual(d.selected(), [0, 1]);

  const locked = start([line(0, 0, 10, 0, g), line(0, 5, 10, 5, { ...g, layer: "Muros" })]);
  locked.core.layers.lockedLayers.add("Muros");
  locked.tap(5, 0);
  locked.type("BEDIT");
  assert.equal(locked.core.status, "Desbloquea las capas del bloque antes de editarlo");
  assert.equal(locked.core.selection.editingBlockId, null);
  const none = start([line(0, 0, 10, 0)]);
  none.type("BEDIT");
  assert.equal(none.core.status, "Selecciona un bloque y escribe BEDIT, o haz doble clic sobre él");
});

test("a cancelled pointer during a grip drag leaves the entity and records nothing", () => {
  const d = start([line(0, 0, 10, 0)]);
  d.tap(5, 0);
  const p = d.screen(10, 0);
  const q = d.screen(12, 3);
  d.session.pointerDown({ x: 10, y: 0, sx: p.x, sy: p.y, button: 0 });
  d.session.pointerMove({ x: 12, y: 3, sx: q.x, sy: q.y });
  d.session.pointerUp({ x: 12, y: 3, sx: q.x, sy: q.y, button: -1, cancelled: true });
  assert.deepEqual(d.objects[0].b, { x: 10, y: 0 });
  assert.equal(d.core.history.undo.length, 0);
  assert.equal(d.tool.grip, null);
});
