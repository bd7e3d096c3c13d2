// "Biblioteca de familias y componentes": the library page of the side panel (search, category,
// tiles with thumbnails and sizes), the user's families, and the component commands.
import { LIBRARY_CATEGORIES, searchLibrary } from "../../geometry/library/catalog.js";
import { libraryPiece } from "../../geometry/library/pieces.js";
import { faceCamera } from "../../geometry/library/billboards.js";
import { whenAtlasLoads } from "../../geometry/library/billboard-material.js";
import { newObjectId } from "../../model/index.js";
import { placeFamily, readFamilies, removeFamily, saveFamily } from "../../model/storage/index.js";
import { h } from "../../shell/dom.js";
import { fieldRow, selectInput, textInput } from "../../shell/panels/fields.js";
import { figureCrop, hasThumbnail, pieceThumbnail } from "./thumbnails.js";

const size = (e) => [e.w, e.d, e.h].map((v) => String(v)).join(" × ");

function tile(entry, choose) {
  const picture = entry.figure
    ? h("span", { className: "library-figure", style: "" })
    : h("img", { className: "library-thumb", alt: "", width: 112, height: 112 });
  if (entry.figure) {
    const crop = figureCrop(entry.id);
    Object.assign(picture.style, {
      display: "inline-block",
      width: crop.width + "px",
      height: crop.height + "px",
      backgroundImage: crop.backgroundImage,
      backgroundSize: crop.backgroundSize,
      backgroundPosition: crop.backgroundPosition,
      backgroundRepeat: "no-repeat",
    });
  } else if (hasThumbnail(entry.id)) picture.src = pieceThumbnail(entry.id);
  else picture.dataset.pending = entry.id;
  return h(
    "button",
    {
      type: "button",
      className: "library-tile",
      dataset: { libraryId: entry.id },
      title: entry.name,
      onclick: () => choose(entry.id),
    },
    picture,
    h("span", { className: "library-name" }, entry.name),
    h("span", { className: "library-size" }, size(entry)),
  );
}

/**
 * Draws the thumbnails of the tiles that come into view, a few at a time, leaving the page free
 * between batches: a tile scrolled past is never drawn.
 */
function fillThumbnails(body) {
  const queue = [];
  let running = false;
  const step = () => {
    const started = performance.now();
    while (queue.length && performance.now() - started < 30) {
      const img = queue.shift();
      if (!img.isConnected || !img.dataset.pending) continue;
      const id = img.dataset.pending;
      delete img.dataset.pending;
      try {
        img.src = pieceThumbnail(id);
      } catch (err) {
        // A piece that cannot be drawn keeps an empty tile; the others still get theirs.
        console.warn(err);
      }
    }
    running = queue.length > 0;
    if (running) setTimeout(step, 0);
  };
  const observer = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      observer.unobserve(entry.target);
      queue.push(entry.target);
    }
    if (queue.length && !running) {
      running = true;
      setTimeout(step, 0);
    }
  });
  for (const img of body.querySelectorAll("img[data-pending]")) observer.observe(img);
}

export function installLibrary(editor, placing) {
  const { panel, commands, toolbox, model, state, viewport } = editor;
  const view = { query: "", category: "" };

  function choose(id) {
    const piece = libraryPiece(id);
    placing.start(piece, { label: "Colocar " + piece.name });
  }

  function chooseFamily(entry) {
    const piece = placeFamily(entry, newObjectId);
    placing.start(piece, { label: "Colocar " + piece.name });
  }

  function saveSelected() {
    const ids = state.selection.filter((id) => model.get(id));
    if (ids.length !== 1) throw new Error("Selecciona una pieza.");
    const object = model.get(ids[0]);
    const name = textInput("family-name", object.name, { maxLength: 80 });
    editor.dialog.open({
      title: "Guardar familia o bloque",
      body: [fieldRow("Nombre", name)],
      accept: () => {
        saveFamily(editor.storage, object, name.value, newObjectId);
        editor.toast("Familia guardada en este dispositivo.");
        panel.refresh();
      },
    });
  }

  function renderPage(body) {
    const search = textInput("library-search", view.query, { placeholder: "Buscar en la biblioteca" });
    const category = selectInput(
      "library-category",
      [["", "Todas las categorías"], ...LIBRARY_CATEGORIES.map((c) => [c, c])],
      view.category,
    );
    const grid = h("div", { className: "library-grid", id: "library-grid" });
    const fill = () => {
      const list = searchLibrary(view.query, view.category);
      grid.replaceChildren(...list.map((entry) => tile(entry, (id) => editor.guard(() => choose(id)))));
      if (!list.length) grid.append(h("p", { className: "note" }, "Ninguna pieza coincide con la búsqueda."));
      fillThumbnails(grid);
    };
    search.addEventListener("input", () => {
      view.query = search.value;
      fill();
    });
    category.addEventListener("change", () => {
      view.category = category.value;
      fill();
    });
    let families = [];
    let familyError = null;
    try {
      families = readFamilies(editor.storage);
    } catch (err) {
      familyError = err.message;
    }
    const familyList = h(
      "ul",
      { className: "library-families", id: "library-families" },
      families.map((entry) =>
        h(
          "li",
          {},
          h(
            "button",
            {
              type: "button",
              className: "link",
              dataset: { familyId: entry.id },
              onclick: () => editor.guard(() => chooseFamily(entry)),
            },
            entry.name,
          ),
          h("button", {
            type: "button",
            textContent: "Quitar",
            dataset: { familyRemove: entry.id },
            onclick: () =>
              editor.guard(() => {
                removeFamily(editor.storage, entry.id);
                editor.toast("Familia retirada de la biblioteca local.");
                panel.refresh();
              }),
          }),
        ),
      ),
    );
    body.append(
      h("h3", {}, "Biblioteca de familias y componentes"),
      fieldRow("Buscar", search),
      fieldRow("Categoría", category),
      grid,
      h("h3", {}, "Mis familias y bloques"),
      familyError ? h("p", { className: "note" }, familyError) : null,
      familyList,
      h("button", {
        type: "button",
        id: "family-save",
        textContent: "Guardar familia o bloque",
        onclick: () => editor.guard(saveSelected),
      }),
    );
    fill();
  }

  panel.register("library", renderPage);
  toolbox.register({
    id: "library05",
    label: "Biblioteca",
    icon: "❖",
    hint: "Elige una pieza de la biblioteca y tócala sobre una superficie.",
    activate() {
      queueMicrotask(() => {
        if (toolbox.current()?.id === "library05") toolbox.select("select");
      });
      panel.open("library");
    },
  });
  commands.register({
    library05: () => panel.open("library"),
    "family-save": () => saveSelected(),
  });

  // Figures turn to the camera before every frame; the list is gathered after each rebuild.
  let billboards = [];
  const gather = () => {
    billboards = viewport.models.billboards();
  };
  editor.events.on("rebuilt", gather);
  gather();
  viewport.onBeforeDraw((camera) => {
    faceCamera(billboards, camera);
    faceCamera(viewport.overlayRoot, camera);
  });
  whenAtlasLoads(() => viewport.requestRender());
}
