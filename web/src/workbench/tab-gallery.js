// "Presentación": captures of the view kept in the project (at most eight), with their camera,
// approval and download.
import { ensureCollaboration, newRecordId } from "../model/index.js";
import { h } from "../shell/dom.js";
import { CAPTURE_ASPECTS } from "./host.js";

export const MAX_GALLERY = 8;
const SIZES = ["1024", "2048", "720"];
const ASPECTS = [
  ["current", "Vista actual"],
  ["16:9", "16:9"],
  ["9:16", "9:16"],
  ["1:1", "1:1"],
];
const form = { name: "Vista del proyecto", size: "1024", aspect: "current" };

/** Adds a capture of the current view to the gallery (one change "Guardar imagen de vista"). */
export function addGalleryImage(host, { name = form.name, size = 1024, aspect = null } = {}) {
  const gallery = host.model.doc.collaboration70.gallery;
  if (gallery.length >= MAX_GALLERY) {
    throw new Error("La galería admite ocho imágenes. Descarga y retira una antes de añadir otra.");
  }
  const shot = host.capture(size, aspect);
  const record = host.model.doc.collaboration70;
  const image = {
    id: newRecordId(),
    dataURL: shot.dataURL,
    width: shot.width,
    height: shot.height,
    camera: host.camera(),
    name: String(name || "Vista del proyecto").slice(0, 160),
    revision: host.model.revision + 1,
    geometryRevision: record.geometryRevision ?? 0,
    materials: host.materialSummary(),
    approval: "pendiente",
    kind: "local",
  };
  host.mutate("Guardar imagen de vista", (doc) => ensureCollaboration(doc).gallery.push(image));
  return image.id;
}

function updateImage(host, label, id, change) {
  host.mutate(label, (doc) => {
    const list = ensureCollaboration(doc).gallery;
    const index = list.findIndex((g) => g.id === id);
    if (index < 0) throw new Error("Imagen no encontrada.");
    change(list, index);
  });
}

export function renderGalleryTab(body, { host }, { setStatus, run }) {
  const name = h("input", {
    id: "workbench70-capture-name",
    value: form.name,
    maxLength: 160,
    oninput: (e) => (form.name = e.target.value),
  });
  const size = h(
    "select",
    { id: "workbench70-capture-size", onchange: (e) => (form.size = e.target.value) },
    SIZES.map((s) => h("option", { value: s, selected: s === form.size }, s + " px")),
  );
  const aspect = h(
    "select",
    { id: "workbench70-capture-aspect", onchange: (e) => (form.aspect = e.target.value) },
    ASPECTS.map(([v, l]) => h("option", { value: v, selected: v === form.aspect }, l)),
  );
  body.append(
    h("label", { htmlFor: "workbench70-capture-name" }, "Nombre"),
    name,
    h("label", { htmlFor: "workbench70-capture-size" }, "Tamaño máximo"),
    size,
    h("label", { htmlFor: "workbench70-capture-aspect" }, "Proporción"),
    aspect,
    h(
      "div",
      { className: "fp-row" },
      h("button", {
        type: "button",
        textContent: "Crear imagen de esta vista",
        onclick: () =>
          run(() => {
            addGalleryImage(host, { name: name.value, size: Number(form.size), aspect: CAPTURE_ASPECTS[form.aspect] });
            setStatus("Imagen guardada en la galería.");
          }),
      }),
      h("button", {
        type: "button",
        textContent: "Corregir verticales",
        onclick: () =>
          run(() => {
            host.verticals();
            setStatus("Perspectiva de dos puntos aplicada.");
          }),
      }),
      h("button", {
        type: "button",
        textContent: "Generar ambiente",
        disabled: true,
        title: "Sin proveedor conectado; la captura local sigue disponible.",
      }),
    ),
  );
  const gallery = host.model.doc.collaboration70.gallery;
  body.append(
    h(
      "ul",
      { id: "workbench70-gallery" },
      gallery.map((image) =>
        h(
          "li",
          { dataset: { image: image.id } },
          h("img", { className: "fp-thumb", src: image.dataURL, alt: image.name ?? "" }),
          h("div", {}, `${image.name ?? "Imagen"} · ${image.approval ?? "pendiente"}`),
          h(
            "div",
            { className: "fp-row" },
            h("button", {
              type: "button",
              textContent: "Ver cámara",
              onclick: () => run(() => host.setCamera(image.camera)),
            }),
            h("button", {
              type: "button",
              textContent: "Descargar PNG",
              onclick: () =>
                run(async () => {
                  const blob = await (await fetch(image.dataURL)).blob();
                  host.download((image.name || "imagen") + ".png", blob.type, new Uint8Array(await blob.arrayBuffer()));
                }),
            }),
            h("button", {
              type: "button",
              textContent: "Aprobar imagen",
              onclick: () =>
                run(() => updateImage(host, "Aprobar imagen", image.id, (list, i) => (list[i].approval = "aprobada"))),
            }),
            h("button", {
              type: "button",
              textContent: "Retirar imagen",
              onclick: () => run(() => updateImage(host, "Retirar imagen", image.id, (list, i) => list.splice(i, 1))),
            }),
          ),
        ),
      ),
    ),
  );
}
