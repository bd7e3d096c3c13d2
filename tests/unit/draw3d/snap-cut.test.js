// Snap points behind the active cut plane are not offered: the stored cut (its normal pointing to
// the clipped side) turned into the plane the snap query takes, checked with the real query.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { snapCut, snapQuery } from "../../../web/src/geometry/planar/object-snap.js";
import { readCutRecord } from "../../../web/src/tools/section/cut-record.js";

test("referencias y corte: los puntos del lado recortado no se ofrecen; un corte oculto no recorta", () => {
  // Looking down on a 20 × 20 m area of a 200 × 200 px canvas: 10 px per metre.
  const camera = new THREE.OrthographicCamera(-10, 10, 10, -10, 0.1, 100);
  camera.position.set(0, 0, 50);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  const matrix = new THREE.Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse).elements;
  // A vertical segment from z 0 to z 3 at (2, 0) and a short one at (2, 0.1) on the ground.
  const segments = { data: Float64Array.from([2, 0, 0, 2, 0, 3, 2, 0.1, 0, 2.5, 0.1, 0]), count: 2 };
  const query = { matrix, width: 200, height: 200, x: 120, y: 100 };
  const cases = [
    // stored cut, the point the pointer snaps to (the top end is nearer the camera)
    [null, [2, 0, 3]],
    // Cut above z 2: the top end goes; the middle (z 1.5) is the nearest point left.
    [{ normal: [0, 0, 1], origin: [0, 0, 2], enabled: true }, [2, 0, 1.5]],
    [{ normal: [0, 0, 1], origin: [0, 0, 1], enabled: true }, [2, 0, 0]],
    [{ normal: [0, 0, 1], origin: [0, 0, 2], enabled: false }, [2, 0, 3]],
    [{ normal: [0, 0, -1], origin: [0, 0, 2], enabled: true }, [2, 0, 3]],
    // Within 0.001 m behind the cut still counts as on it.
    [{ normal: [0, 0, 1], origin: [0, 0, 2.9995], enabled: true }, [2, 0, 3]],
    // Everything at x ≥ 1.9 is cut away: nothing is offered.
    [{ normal: [1, 0, 0], origin: [1.9, 0, 0], enabled: true }, null],
  ];
  for (const [record, expected] of cases) {
    const found = snapQuery(segments, { ...query, cut: snapCut(readCutRecord(record)) });
    assert.deepEqual(found?.point ?? null, expected, JSON.stringify(record));
  }
});
