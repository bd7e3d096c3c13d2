// Registrations through which features outside the core take part in its work. The core calls
// what is registered here and knows no feature by name; the page turns the hooks that tool
// modules publish as globals into registrations (app/module-bridge.js). Every `add…` returns a
// function that takes the registration back.
//
//   addToolListener(fn)      fn(name) before every tool switch takes effect
//   addBusyProbe(fn)         fn() → true while a feature holds pending input (coordination waits)
//   addPointClaim(fn)        fn(point) → true when a click point was consumed before any tool
//   addRouteOwner(owner)     owner.owns() → true when a feature owns the polyline being drawn;
//                            owner.commit(points) → true when it created its entities
//   addReadoutText(fn)       fn(point, units) → text appended to the coordinate read-out
//   addMapCoordinates(p)     p.active() → true while typed coordinates are map coordinates;
//                            p.toModel(east, north) → point, p.fromModel(point) → {east, north}
//   addCommandSource(fn)     fn() → table of typed commands (upper-case word → function)

function registry() {
  const list = [];
  return {
    list,
    add(entry) {
      list.push(entry);
      return () => {
        const i = list.indexOf(entry);
        if (i >= 0) list.splice(i, 1);
      };
    },
  };
}

export function createModuleHooks() {
  const toolListeners = registry();
  const busyProbes = registry();
  const pointClaims = registry();
  const routeOwners = registry();
  const readouts = registry();
  const mapSystems = registry();
  const commandSources = registry();

  return Object.freeze({
    addToolListener: (fn) => toolListeners.add(fn),
    /** Tells every listener that the tool `name` is about to become active. */
    toolChanging(name) {
      for (const fn of [...toolListeners.list]) fn(name);
    },

    addBusyProbe: (fn) => busyProbes.add(fn),
    /** True when any probe reports pending input; a probe that fails counts as idle. */
    anyBusy() {
      return busyProbes.list.some((probe) => {
        try {
          return !!probe();
        } catch {
          return false;
        }
      });
    },

    addPointClaim: (fn) => pointClaims.add(fn),
    /** True when a registered feature consumed the click point. */
    claimPoint(point) {
      return pointClaims.list.some((fn) => !!fn(point));
    },

    addRouteOwner: (owner) => routeOwners.add(owner),
    /** The feature that owns the polyline being drawn, or null. */
    routeOwner() {
      return routeOwners.list.find((owner) => owner.owns()) || null;
    },

    addReadoutText: (fn) => readouts.add(fn),
    /** Texts of every registered read-out, joined by blanks ("" when none says anything). */
    readoutText(point, units) {
      return readouts.list
        .map((fn) => fn(point, units))
        .filter((text) => typeof text === "string" && text !== "")
        .join(" ");
    },

    addMapCoordinates: (provider) => mapSystems.add(provider),
    /** The map-coordinate conversion in force, or null. */
    mapCoordinates() {
      return mapSystems.list.find((p) => p.active()) || null;
    },

    addCommandSource: (fn) => commandSources.add(fn),
    /** The function of a typed command word from a registered table, or null. */
    moduleCommand(word) {
      for (const source of commandSources.list) {
        const table = source();
        if (table && Object.prototype.hasOwnProperty.call(table, word) && typeof table[word] === "function") {
          return table[word];
        }
      }
      return null;
    },
  });
}
