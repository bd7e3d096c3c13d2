// Local-storage keys of the 3D editor. The browser keeps them per origin, which the launcher's
// fixed port keeps stable from one start to the next.

export const DOCUMENT_KEY = "korvadelo-pro-document";
export const CAMERA_KEY = "korvadelo-pro-camera";
/** When the last confirmed copy was written and since when changes are not in it (copy-keeper.js). */
export const COPY_STATE_KEY = "korvadelo-pro-copy-state";
/** A stored copy that could not be opened, kept as it was until the user decides what to do with it. */
export const DAMAGED_KEY = "korvadelo-pro-damaged";
export const PREVIOUS_KEY = "korvadelo-pro-previous";
export const CHECKPOINTS_KEY = "korvadelo-pro-checkpoints-v1";
export const ONBOARDED_KEY = "korvadelo-pro-onboarded";
export const FAMILIES_KEY = "korvadelo-families41";
export const OBJECT_SNAP_KEY = "korvadelo-object-snap39";
export const ORTHO_KEY = "korvadelo-ortho40";

/** Browser database that keeps the newest document when local storage refuses it. */
export const RESCUE_DB = "korvadelo-rescue";
