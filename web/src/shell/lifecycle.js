// Page lifecycle: the local copy is written before the page goes away or is hidden; losing the
// window focus cancels what a tool was doing and releases held keys.

export function installLifecycle(editor) {
  const save = () => {
    editor.events.emit("page-leave"); // a running push-pull stops first
    editor.documents.saveLocal();
  };
  window.addEventListener("beforeunload", save);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") save();
  });
  window.addEventListener("blur", () => {
    editor.documents.cancelTransient();
    editor.routes.releaseKeys();
  });
}
