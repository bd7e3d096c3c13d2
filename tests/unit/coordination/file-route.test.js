import assert from "node:assert/strict";
import { test } from "node:test";
import { exportCadPacket70, readPacketFile70 } from "../../../web/common/coordination/file-route.js";
import { createDelta70 } from "../../../web/common/coordination/index.js";
import { PROJECT, Pair, project, throwsMessage, wall } from "./fixtures.js";

test("an uploaded packet is refused when too large, not JSON or not a packet", () => {
  const good = JSON.stringify(createDelta70(project([wall("m1")]), 3, {}).packet);
  assert.equal(readPacketFile70(good, good.length).revision, 3);
  const rows = [
    [good, 20000001, "Intercambio demasiado grande."],
    [good, NaN, "Intercambio demasiado grande."],
    ["{roto", 5, "Intercambio no compatible."],
    ["[]", 2, "Intercambio no compatible."],
    [good.replace('"units":"m"', '"units":"mm"'), good.length, "Intercambio no compatible."],
  ];
  for (const [text, bytes, message] of rows) throwsMessage(assert, () => readPacketFile70(text, bytes), message);
});

test("the 2D export needs exactly one linked project and something to send", () => {
  const pair = new Pair(project([wall("m1"), wall("m2")]));
  pair.send3D();
  throwsMessage(
    assert,
    () => exportCadPacket70(pair.drawing, [], pair.store),
    "No hay cambios ni selección vinculada.",
  );
  const selectedOnly = exportCadPacket70(pair.drawing, [pair.drawing[1]], pair.store);
  assert.deepEqual(selectedOnly.changes, []);
  assert.deepEqual(selectedOnly.selectedIds, ["m2"]);

  pair.drawing[0] = { ...pair.drawing[0], b: { x: 6, y: 0 } };
  const edited = exportCadPacket70(pair.drawing, [], pair.store);
  assert.deepEqual(
    edited.changes.map((c) => c.id),
    ["m1"],
  );
  assert.equal(edited.projectId, PROJECT);

  throwsMessage(
    assert,
    () => exportCadPacket70([], [], {}),
    "Selecciona un dibujo con un único proyecto KORVADELO vinculado.",
  );
  throwsMessage(
    assert,
    () => exportCadPacket70(pair.drawing, [], { ...pair.store, otro: {} }),
    "Selecciona un dibujo con un único proyecto KORVADELO vinculado.",
  );
  // every element deleted in 2D still leaves the project known through the store
  const gone = exportCadPacket70([], [], pair.store);
  assert.deepEqual(
    gone.changes.map((c) => [c.op, c.id]),
    [
      ["delete", "m1"],
      ["delete", "m2"],
    ],
  );
});
