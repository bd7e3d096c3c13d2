// The IFC engine (web-ifc) as a script of its own, loaded by the 3D page only when an IFC file is
// opened. Its WebAssembly module travels inside this script as Base64, so no request for a .wasm
// file is ever made.
import * as WebIFC from "web-ifc";
import wasm from "web-ifc/web-ifc.wasm";

window.__KORVADELO_IFC_WASM__ = "data:application/octet-stream;base64," + wasm;
window.KorvadeloIfcEngine = WebIFC;
