// The two picture atlases of the figures (PNG with transparency, drawn by our own build script,
// scripts/library-atlases.mjs) and the rectangle of each figure in its atlas.
export { ATLASES, ATLAS_FIGURES } from "../../model/generators/atlas-figures.js";
