// The two tools the core itself needs: `pan` (its drag is handled by the stage navigation) and
// a bare `select` that selection features extend.
export function installBaseTools(core) {
  core.registerTool("pan", { prompt: () => "PAN · arrastra para desplazar la vista · Esc para salir" });
  if (!core.tools.has("select")) {
    core.registerTool("select", {
      prompt: () => "SELECCIÓN · dos clics o arrastra · izquierda→derecha: VENTANA · derecha→izquierda: CRUCE",
    });
  }
}
