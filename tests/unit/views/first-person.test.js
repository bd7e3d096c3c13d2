// First-person rules: eye height, heading from the last view, turning limits and walking speed.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  checkEyeHeight,
  eyeMove,
  eyeStep,
  headingOf,
  lookDirection,
  turnView,
} from "../../../web/src/tools/camera-record.js";
import { styleBackground, styledEdge, styledSurface } from "../../../web/src/tools/views/visual-style.js";

const close = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} ≠ ${b}`);

test("eye height is accepted from 0.30 to 4 m", () => {
  for (const ok of [0.3, 1.6, 4]) assert.equal(checkEyeHeight(ok), ok);
  for (const bad of [0.29, 4.01, NaN, -1, "1.6"]) {
    assert.throws(
      () => checkEyeHeight(bad),
      { message: "La altura del ojo debe estar entre 0.30 y 4 m." },
      String(bad),
    );
  }
});

test("the eye looks horizontally along the last view, +Y when that was vertical", () => {
  close(headingOf([1, 1, -5]), Math.PI / 4, "diagonal");
  close(headingOf([0, 0, -1]), Math.PI / 2, "straight down gives +Y");
  close(headingOf([1e-9, 0, 1]), Math.PI / 2, "straight up gives +Y");
  const d = lookDirection(Math.PI / 2, 0);
  close(d[1], 1, "+Y");
  close(d[2], 0, "level");
});

test("dragging turns 0.004 rad per pixel and the pitch stops at ±0.475π", () => {
  const turned = turnView({ yaw: 1, pitch: 0 }, 100, -50);
  close(turned.yaw, 0.6, "right turns right");
  close(turned.pitch, 0.2, "up looks up");
  close(turnView({ yaw: 0, pitch: 0 }, 0, -10000).pitch, 0.475 * Math.PI, "upper limit");
  close(turnView({ yaw: 0, pitch: 0 }, 0, 10000).pitch, -0.475 * Math.PI, "lower limit");
});

test("walking: 2 m/s, 6 m/s with Shift, frames limited to 0.06 s, diagonals not faster", () => {
  const rows = [
    [{ forward: 1, right: 0 }, 0.05, false, 0.1],
    [{ forward: 1, right: 0 }, 0.05, true, 0.3],
    [{ forward: 1, right: 0 }, 1, false, 0.12],
    [{ forward: 1, right: 1 }, 0.05, false, 0.1],
    [{ forward: 0, right: 0 }, 0.05, false, 0],
  ];
  for (const [input, seconds, fast, metres] of rows) {
    const [dx, dy, dz] = eyeStep(input, 0.7, seconds, fast);
    close(Math.hypot(dx, dy), metres, JSON.stringify([input, seconds, fast]));
    assert.equal(dz, 0);
  }
  const [rx, ry] = eyeMove({ forward: 0, right: 1 }, Math.PI / 2, 0.4);
  close(rx, 0.4, "facing +Y, right is +X");
  close(ry, 0, "facing +Y, right is +X");
});

test("display styles: backgrounds, surfaces and outlines", () => {
  assert.equal(styleBackground("blueprintLight", "#e9eef5"), "#a9b9e6");
  assert.equal(styleBackground("blueprint", "#e9eef5"), "#102e50");
  assert.equal(styleBackground("sketch", "#e9eef5"), "#f6f1e6");
  assert.equal(styleBackground("clay", "#123456"), "#123456");
  assert.equal(styleBackground("material", "#123456"), "#123456");
  assert.equal(styledSurface("material", "#ff0000"), null);
  assert.equal(styledSurface("clay", "#ff0000"), "#f1efe9");
  const wash = styledSurface("watercolor", "#000000");
  assert.ok(parseInt(wash.slice(1, 3), 16) > 100, "watercolour lightens");
  assert.equal(styledEdge("material"), null);
  assert.equal(styledEdge("blueprint"), "#d9e8ff");
});
