// The page's IFC engine: the script built from web/interchange/ifc-engine.entry.js, added to the
// page on first use. Its inline WebAssembly module is handed to the engine as a blob URL of type
// application/wasm: compiled as it streams, and never requested from the network.
const ENGINE_SCRIPT = "interchange/ifc-engine.js";

let loading = null;
let wasmUrl = null;

function inlineWasmUrl() {
  if (!wasmUrl) {
    const text = window.__KORVADELO_IFC_WASM__;
    const binary = atob(text.slice(text.indexOf(",") + 1));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    wasmUrl = URL.createObjectURL(new Blob([bytes], { type: "application/wasm" }));
  }
  return wasmUrl;
}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error("No se pudo cargar el lector IFC de esta versión."));
    document.head.append(script);
  });
}

/** The engine for `readIfc`: web-ifc's module, started single-threaded with the inline module. */
export async function browserIfcEngine() {
  if (!window.KorvadeloIfcEngine) {
    loading ||= loadScript(new URL(ENGINE_SCRIPT, document.baseURI).href).finally(() => (loading = null));
    await loading;
  }
  return {
    api: window.KorvadeloIfcEngine,
    init: (ifc) => ifc.Init((path) => (path.endsWith(".wasm") ? inlineWasmUrl() : path), true),
  };
}
