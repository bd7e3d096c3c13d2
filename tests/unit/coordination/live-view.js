// Both endpoints of the live link in memory: the 3D host over a project document, the 2D endpoint
// over a stand-in of the 2D extension interface, talking through two channels and fake windows.
import { validate } from "../../../web/src/model/validate.js";
import { applyDelta70, createDelta70 } from "../../../web/common/coordination/index.js";
import { LiveChannel71 } from "../../../web/common/coordination/live-channel.js";
import { LiveCoordinator71 } from "../../../web/common/coordination/live-coordinator.js";
import { createCadEndpoint71 } from "../../../web/common/coordination/cad-endpoint.js";
import { ManualTimers, settle, windowPair } from "./live-fakes.js";

export const TOKEN = "c".repeat(48);
export const ORIGIN = "http://127.0.0.1:43171";

export function cadApi() {
  const api = {
    objects: [],
    selected: new Set(),
    units: "m",
    busy: false,
    layers: new Map(),
    saves: 0,
    getObjects: () => api.objects,
    getSelectedObjects: () => api.objects.filter((_, i) => api.selected.has(i)),
    getUnits: () => api.units,
    coordinationState71: () => ({ layout: "Model", units: api.units, busy: api.busy }),
    ensureLayer: (name, colour) => api.layers.set(name, colour),
    replaceLinked70(entities) {
      api.objects = JSON.parse(JSON.stringify(entities));
      api.selected = new Set();
      api.saves++;
      return { saved: true };
    },
    selectLinked70(ids) {
      const wanted = new Set(ids);
      api.selected = new Set();
      api.objects.forEach((e, i) => {
        const l = e.link70;
        if (l && (wanted.has(l.elementId) || (l.role.startsWith("opening:") && wanted.has(l.role.slice(8))))) {
          api.selected.add(i);
        }
      });
    },
  };
  return api;
}

export function host3D(doc) {
  const host = {
    doc,
    revision: 1,
    selected: [],
    isReady: true,
    projectId: () => host.doc.collaboration70.projectId,
    ready: () => host.isReady,
    selection: () => [...host.selected],
    select: (ids) => {
      host.selected = [...ids];
    },
    prepare(baseline) {
      const { packet } = createDelta70(host.doc, host.revision, baseline);
      packet.selectedIds = host.selection();
      return packet;
    },
    receive(packet) {
      if (!host.isReady) throw new Error("Termina la herramienta activa en KORVADELO.");
      const { objects, changed } = applyDelta70(host.doc, packet, validate);
      if (changed.length) {
        host.doc = { ...host.doc, objects };
        host.revision++;
      }
    },
  };
  return host;
}

export function linkedView(doc) {
  const { parent, frame } = windowPair();
  const timers = new ManualTimers();
  const api = cadApi();
  let stored = {};
  const statuses2D = [];
  const endpoint = createCadEndpoint71({
    api,
    store: { load: () => JSON.parse(JSON.stringify(stored)), save: (s) => ((stored = s), true) },
    status: (text) => statuses2D.push(text),
  });
  new LiveChannel71({ self: frame, peer: parent, origin: ORIGIN, token: TOKEN, handlers: endpoint.handlers, timers });
  const channel = new LiveChannel71({ self: parent, peer: frame, origin: ORIGIN, token: TOKEN, timers });
  const host = host3D(doc);
  const statuses = [];
  const coordinator = new LiveCoordinator71({ channel, host, onStatus: (s) => statuses.push(s), timers });
  const cycle = async () => {
    const done = coordinator.running ? Promise.resolve(false) : coordinator.tick();
    await settle();
    return done;
  };
  return { api, host, coordinator, statuses, statuses2D, cycle, timers, store: () => stored };
}
