// The header's "Editor 2D": the 2D editor beside the 3D view when the linked view is open, else
// its own window under one name, brought forward when it is already open instead of loaded again
// (a second copy would write over the first one's drawing).
export const EDITOR_2D_WINDOW = "korvadelo-2d";

let linkedFocus = () => false;

/** While the linked view is open, `focus()` brings its frame forward and answers true. */
export function setLinkedFocus(focus) {
  linkedFocus = focus;
}

/** Shows the 2D editor; answers where: "frame", "window" (already open) or "new". */
export function openCadWindow(win, address = win.KORVADELO_ULMACAD_URL71) {
  if (linkedFocus()) return "frame";
  let target;
  try {
    target = win.open("", EDITOR_2D_WINDOW);
  } catch {
    target = null;
  }
  if (!target) {
    win.open(address, EDITOR_2D_WINDOW);
    return "new";
  }
  let fresh = false;
  try {
    fresh = target.location.href === "about:blank";
  } catch {
    // a window of another origin under our name is not ours to navigate
  }
  if (fresh) target.location.href = address;
  target.focus();
  return fresh ? "new" : "window";
}
