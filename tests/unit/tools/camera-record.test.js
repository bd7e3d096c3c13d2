import assert from "node:assert/strict";
import { test } from "node:test";
import {
  EMPTY_FRAME,
  frameBox,
  modeFov,
  nextViewName,
  panSpeed,
  readCameraRecord,
  walkStep,
} from "../../../web/src/tools/camera-record.js";

const near = (a, b, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${a} ≉ ${b}`);

test("stored camera records are read with their mode, clamped field of view and zoom", () => {
  const base = { position: [1, 2, 3], target: [0, 0, 0] };
  const rows = [
    [
      { ...base, fov28: 120 },
      { mode: "perspective", fov: 100, zoom: 1, span: null },
    ],
    [
      { ...base, fov28: 10 },
      { mode: "perspective", fov: 30 },
    ],
    [{ ...base }, { mode: "perspective", fov: 42 }],
    [
      { ...base, ortho: true, span: 24, zoom: 2 },
      { mode: "parallel", span: 24, zoom: 2 },
    ],
    [
      { ...base, ortho: true, mode28: "two" },
      { mode: "two", span: null },
    ],
    [
      { ...base, mode28: "iso", span: -3 },
      { mode: "iso", span: null },
    ],
    [
      { ...base, mode28: "fisheye", zoom: 0 },
      { mode: "perspective", zoom: 1 },
    ],
  ];
  for (const [record, expected] of rows) {
    const read = readCameraRecord(record);
    for (const [key, value] of Object.entries(expected))
      assert.deepEqual(read[key], value, `${JSON.stringify(record)} ${key}`);
  }
  for (const bad of [null, 5, { position: [1, 2], target: [0, 0, 0] }, { position: [1, 2, NaN], target: [0, 0, 0] }]) {
    assert.equal(readCameraRecord(bad), null);
  }
  assert.equal(modeFov("wide", 50), 70);
  assert.equal(modeFov("wide", 80), 80);
  assert.equal(modeFov("perspective", 80), 42);
});

test("framing an empty model looks at the origin from (9, −12, 10)", () => {
  const frame = frameBox(null, [1, -1, 1], 42, 1.5);
  assert.deepEqual(frame.target, EMPTY_FRAME.target);
  assert.deepEqual(frame.position, [9, -12, 10]);
});

test("framing keeps the direction and puts the box's sphere inside the view", () => {
  const box = { min: [0, 0, 0], max: [10, 8, 3] };
  const direction = [0, -1, 0];
  for (const aspect of [0.5, 1, 2]) {
    const frame = frameBox(box, direction, 42, aspect);
    const radius = Math.hypot(10, 8, 3) / 2;
    const u = Math.atan(Math.tan((21 * Math.PI) / 180) * Math.min(1, aspect));
    near(frame.radius, radius);
    assert.deepEqual(frame.target, [5, 4, 1.5]);
    near(frame.position[1], 4 - (radius / Math.sin(u)) * 1.08);
    near(frame.position[0], 5);
    near(frame.halfHeight, (radius / Math.min(aspect, 1)) * 1.08);
  }
  const tiny = frameBox({ min: [0, 0, 0], max: [0.1, 0.1, 0.1] }, [0, 0, 1], 42, 1);
  near(tiny.radius, 1.5);
});

test("pan speed follows the view and stays between 1.25 and 30", () => {
  near(panSpeed({ ortho: false, distance: 100 }), 1.25);
  near(panSpeed({ ortho: false, distance: 0.01 }), 30);
  near(panSpeed({ ortho: false, distance: 1 }), 1.5);
  const h = 2 * 1 * Math.tan((21 * Math.PI) / 180); // visible height that reads as distance 1
  near(panSpeed({ ortho: true, visibleHeight: h, zoom: 1 }), 1.5);
});

test("keyboard walking moves horizontally, limited per frame, three times faster with Shift", () => {
  const step = walkStep({ forward: 1, right: 0 }, [0, 10, -5], 20, 1 / 60, false);
  near(step[0], 0);
  near(step[1], (1 / 60) * 5);
  assert.equal(step[2], 0);
  const capped = walkStep({ forward: 1, right: 1 }, [1, 0, 0], 1000, 1, true);
  near(Math.hypot(capped[0], capped[1]), 0.06 * 30 * 3);
  near(capped[1], -capped[0], 1e-9); // right of +X is −Y
  const down = walkStep({ forward: 1, right: 0 }, [0, 0, -1], 4, 0.05, false);
  near(down[1], 0.05 * 1);
});

test("saved view names count up past the ones taken", () => {
  assert.equal(nextViewName([]), "Vista 1");
  assert.equal(nextViewName([{ name: "Vista 2" }]), "Vista 3");
  assert.equal(nextViewName([{ name: "A" }, { name: "Vista 3" }]), "Vista 4");
});
