// Gallery captures: the part of the view kept for an aspect and the size it is scaled to.
import assert from "node:assert/strict";
import { test } from "node:test";
import { captureSize } from "../../web/src/workbench/host.js";

test("captureSize crops to the aspect around the centre and fits the longer edge", () => {
  const cases = [
    [
      "current view, already small",
      [800, 600, 1024, null],
      { sx: 0, sy: 0, sw: 800, sh: 600, width: 800, height: 600 },
    ],
    [
      "current view, scaled down",
      [2000, 1000, 1024, null],
      { sx: 0, sy: 0, sw: 2000, sh: 1000, width: 1024, height: 512 },
    ],
    ["square from a wide view", [1600, 900, 720, 1], { sx: 350, sy: 0, sw: 900, sh: 900, width: 720, height: 720 }],
    [
      "portrait from a wide view",
      [1600, 900, 2048, 9 / 16],
      { sx: 546.875, sy: 0, sw: 506.25, sh: 900, width: 506, height: 900 },
    ],
    [
      "16:9 from a tall view",
      [900, 1600, 1024, 16 / 9],
      { sx: 0, sy: 546.875, sw: 900, sh: 506.25, width: 900, height: 506 },
    ],
  ];
  for (const [name, args, expected] of cases) assert.deepEqual(captureSize(...args), expected, name);
});
