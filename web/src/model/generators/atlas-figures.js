// The figures of the two picture atlases: the atlas and the pixel rectangle [left, top, right,
// bottom] of each. The document accepts a billboard mesh only with one of these keys.

export const ATLASES = Object.freeze({
  illustrated: { file: "assets/library/illustrated.png", width: 1024, height: 1536 },
  sketch: { file: "assets/library/sketch.png", width: 1024, height: 3072 },
});

const fig = (atlas, rect) => Object.freeze({ atlas, rect: Object.freeze(rect) });

export const ATLAS_FIGURES = Object.freeze({
  person: fig("illustrated", [79, 30, 338, 706]),
  "person-child": fig("illustrated", [432, 174, 615, 695]),
  "person-tall": fig("illustrated", [734, 12, 965, 700]),
  "person-walk": fig("illustrated", [45, 742, 311, 1478]),
  "person-coat": fig("illustrated", [381, 734, 642, 1472]),
  "person-hip": fig("illustrated", [728, 762, 1009, 1477]),
  "person-sketch-standing": fig("sketch", [126, 36, 401, 694]),
  "person-sketch-walking": fig("sketch", [636, 56, 892, 712]),
  "person-shadow-skirt": fig("sketch", [146, 770, 453, 1460]),
  "person-shadow-jacket": fig("sketch", [645, 762, 896, 1464]),
  "tree-sketch-a": fig("sketch", [28, 1550, 469, 2290]),
  "tree-sketch-b": fig("sketch", [539, 1550, 981, 2290]),
  "person-couple31": fig("sketch", [82, 2388, 238, 2882]),
  "person-seated31": fig("sketch", [660, 2350, 850, 2840]),
});

/** The document's rule for a billboard mesh's figure key. */
export function validateEntourage14(key) {
  if (!Object.hasOwn(ATLAS_FIGURES, key)) throw new Error("Figura desconocida.");
  return key;
}
