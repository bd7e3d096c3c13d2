// Click routing by attribute: one document-wide listener; the first attribute present on the
// clicked element decides, in this fixed order.

export const ROUTE_ATTRIBUTES = Object.freeze([
  "data-action",
  "data-nav",
  "data-tool",
  "data-tab",
  "data-panel",
  "data-view",
  "data-material",
  "data-object-select",
  "data-object-visible",
  "data-layer-active",
  "data-layer-visible",
  "data-layer-lock",
  "data-layer-rename",
  "data-remove-opening",
  "data-boolean",
  "data-restore-view",
  "data-delete-view",
  // Entries of the views menu that pick a projection mode.
  "data-projection",
]);

/** Menus that stay open when their own command is clicked again. */
export const MENU_COMMANDS = Object.freeze(["project", "view-menu"]);

/** The element a click is routed from: the nearest button, or a list row that selects. */
export function routeTarget(target) {
  return target?.closest?.("button, [data-object-select], [data-layer-active]") ?? null;
}

/**
 * The route of an element: the first routed attribute it carries that has a handler.
 * @param {{getAttribute(name: string): string|null, hasAttribute(name: string): boolean}} el
 * @param {(attribute: string) => boolean} handled
 * @returns {{attribute: string, value: string} | null}
 */
export function pickRoute(el, handled = () => true) {
  for (const attribute of ROUTE_ATTRIBUTES) {
    if (el.hasAttribute(attribute) && handled(attribute)) return { attribute, value: el.getAttribute(attribute) };
  }
  return null;
}
