// "Materiales reales": the brush target, the catalog of finishes by category and search with
// previews, painting the selection and an own colour.
import { CATALOG, PANEL_CATEGORIES, catalogEntry, entryOrigin, searchCatalog } from "../../geometry/index.js";
import { previewImage } from "../../geometry/materials/pattern.js";
import { ASSET_ROOT } from "../../geometry/materials/textures.js";
import { h } from "../dom.js";
import { actionButton } from "./fields.js";

/** Swatches shown at first and added by each "Mostrar más acabados". */
export const PAGE_SIZE = 48;

const previews = new Map();

/**
 * The preview picture of a finish for the panel, or null when the swatch shows its colour:
 * photographic sets and their variants show the set's preview image (a URL), procedural ones an
 * 80 × 60 image of their pattern (ImageData, made once per finish).
 * @returns {string|ImageData|null}
 */
export function materialPreview(id) {
  const entry = catalogEntry(id);
  if (entry.asset) return `${ASSET_ROOT}${entry.asset}/preview.jpg`;
  if (!entry.procedural) return null;
  let image = previews.get(entry.id);
  if (!image) {
    image = new ImageData(previewImage(entry), 80, 60);
    previews.set(entry.id, image);
  }
  return image;
}

function picture(entry) {
  const preview = materialPreview(entry.id);
  if (typeof preview === "string") {
    return h("img", {
      className: "swatch-picture",
      src: preview,
      alt: "",
      attrs: { loading: "lazy", draggable: "false" },
    });
  }
  if (preview) {
    // Drawn straight from its pixels: no image file to encode or decode.
    const canvas = h("canvas", { className: "swatch-picture", width: preview.width, height: preview.height });
    canvas.getContext("2d").putImageData(preview, 0, 0);
    return canvas;
  }
  return h("span", { className: "swatch-picture", style: `background:${entry.color}` });
}

function swatch(entry, current) {
  // Variants tint their photograph: the tint shows over the picture as in the view.
  const tint =
    entry.asset && entry.color !== "#ffffff"
      ? h("span", { className: "swatch-tint", style: `background:${entry.color}` })
      : null;
  return h(
    "button",
    {
      type: "button",
      className: "material-swatch",
      title: `${entry.name} · ${entryOrigin(entry)}`,
      dataset: { material: entry.id },
      attrs: { "aria-pressed": String(current === entry.id) },
    },
    h("span", { className: "swatch-frame" }, picture(entry), tint),
    h("span", { className: "swatch-name" }, entry.name),
  );
}

export function installMaterialsPanel(editor) {
  const { panel, state, commands } = editor;
  state.paintScope ??= "face";
  // What the page shows survives its redraws (after every change and selection).
  const view = { category: "", search: "", shown: PAGE_SIZE };

  commands.register({
    "materials-more11": () => {
      view.shown += PAGE_SIZE;
      panel.refresh();
    },
  });

  function grid(body) {
    const matches = searchCatalog(view.search, view.category);
    const shown = Math.min(view.shown, matches.length);
    const list = body.querySelector("#material-grid");
    list.replaceChildren(...matches.slice(0, shown).map((entry) => swatch(entry, state.paintMaterial)));
    body.querySelector("#material-count").textContent = `${shown} de ${matches.length} acabados`;
    body.querySelector("#material-more").hidden = shown >= matches.length;
    if (!matches.length) list.append(h("p", { className: "hint" }, "Ningún acabado coincide con la búsqueda."));
  }

  panel.register("materials", (body) => {
    const current = catalogEntry(state.paintMaterial);
    const scope = (value, label) =>
      h(
        "label",
        { className: "radio" },
        h("input", {
          type: "radio",
          name: "paint-scope",
          value,
          checked: state.paintScope === value,
          onchange: () => {
            state.paintScope = value;
            editor.events.emit("tool", state.tool); // the tool bar's hint names the target
          },
        }),
        label,
      );
    const category = h(
      "select",
      {
        id: "material-category",
        onchange: (e) => {
          view.category = e.target.value;
          view.shown = PAGE_SIZE;
          grid(body);
        },
      },
      [["", `Todas · ${CATALOG.length} acabados`], ...PANEL_CATEGORIES.map((c) => [c, c])].map(([value, label]) =>
        h("option", { value, selected: value === view.category }, label),
      ),
    );
    const search = h("input", {
      type: "search",
      id: "material-search",
      value: view.search,
      placeholder: "Buscar acabado",
      attrs: { autocomplete: "off", spellcheck: "false", "aria-label": "Buscar acabado" },
      oninput: (e) => {
        view.search = e.target.value;
        view.shown = PAGE_SIZE;
        grid(body);
      },
    });
    body.append(
      h("h3", {}, "Materiales reales"),
      h("p", { className: "hint", id: "material-current" }, `Acabado elegido: ${current.name}`),
      h("div", { className: "field", role: "radiogroup" }, scope("face", "Una cara"), scope("piece", "Pieza completa")),
      h("div", { className: "field" }, category),
      h("div", { className: "field" }, search),
      h("p", { className: "hint", id: "material-count" }),
      h("div", { className: "swatches material-grid", id: "material-grid" }),
      h(
        "div",
        { className: "row-actions" },
        actionButton("Mostrar más acabados", "materials-more11", { id: "material-more" }),
      ),
      h("div", { className: "row-actions" }, actionButton("Pintar selección", "paint-selection")),
      h("h3", {}, "Color propio"),
      h(
        "div",
        { className: "row-actions" },
        h("input", { type: "color", id: "custom-colour", value: "#185be8", title: "Color" }),
        actionButton("Aplicar color a la selección", "custom-color"),
      ),
    );
    grid(body);
  });
}
