// Opening files: the file picker, a file dropped on the page or the embedding host's opener, then
// the reader, then the open road of the documents. The import dispatcher of other formats plugs in
// through `setReader`.
import { readProjectFile } from "../model/storage/index.js";
import { byId } from "./dom.js";

/** The toast after a successful open. */
export function openedToast(name) {
  return /\.ifc$/i.test(name) ? "IFC abierto como mallas; no conserva parámetros editables." : "Abierto: " + name;
}

/**
 * @param {{documents: ReturnType<import("./document-road.js").createDocumentRoad>,
 *   guard: (fn: () => unknown) => unknown}} deps
 */
export function createFileOpener({ documents, guard }) {
  const input = byId("file-input");
  let reader = async (name, bytes) => readProjectFile(name, bytes);
  let subtitle = ".kor · .json";
  let busy = false;

  /** Reads and opens a file given as name and bytes (picker, host bridge, tests). */
  async function openBytes(name, bytes) {
    if (busy) throw new Error("Hay otra operación de archivo pendiente.");
    busy = true;
    try {
      const doc = await reader(name, bytes);
      documents.openDocument(doc, { toast: openedToast(name) });
    } finally {
      busy = false;
    }
  }

  input.addEventListener("change", () => {
    const file = input.files?.[0];
    if (!file) return;
    guard(async () => {
      try {
        await openBytes(file.name, new Uint8Array(await file.arrayBuffer()));
      } finally {
        input.value = ""; // the same file can be chosen again
      }
    });
  });

  // A file dragged from the desktop onto the page opens like a chosen one; without this the
  // browser would navigate away to show it and the open project would be gone from the window.
  const carriesFiles = (event) => Array.from(event.dataTransfer?.types || []).includes("Files");
  window.addEventListener("dragover", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  });
  window.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const file = event.dataTransfer.files?.[0];
    if (!file) return;
    guard(async () => openBytes(file.name, new Uint8Array(await file.arrayBuffer())));
  });

  return {
    openBytes,
    /** The formats the reader takes, for the menu's subtitle. */
    subtitle: () => subtitle,
    /** Asks for a file: the embedding host's opener when there is one, else the browser's picker. */
    choose() {
      const host = window.Android;
      if (host && typeof host.openFile === "function") host.openFile();
      else input.click();
    },
    /**
     * Replaces the reader (the import dispatcher of every format).
     * @param {(name: string, bytes: Uint8Array) => Promise<object>} read gives a validated document
     * @param {{accept: string, subtitle: string}} labels the picker's filter and the menu's subtitle
     */
    setReader(read, labels) {
      reader = read;
      input.accept = labels.accept;
      subtitle = labels.subtitle;
    },
  };
}

export function installOpenFile(editor) {
  editor.commands.register({ open: () => editor.files.choose() });
}
