// Start-up of the 2D page's end of the live link. It links only inside a frame, with a well-formed
// token and a 3D origin it trusts; the token leaves the address bar at once.
import {
  LiveChannel71,
  allowedLinkOrigins,
  createCadEndpoint71,
  readLinkFragment,
} from "../../../../common/coordination/index.js";

/** Public origins of the hosted 3D editor that may link this page besides its own loopback origin. */
export const PUBLIC_3D_ORIGINS = Object.freeze(["https://korvadelo.app"]);
export const LINK_READY = "Conexión con KORVADELO preparada · conserva un respaldo de tu dibujo";

/**
 * The extension interface as the endpoint reads it: while start-up has not settled which stored
 * drawing is the current one, the drawing counts as busy, so no packet lands on a drawing about to
 * be replaced.
 */
function linkApi(api, loading) {
  return {
    ...api,
    coordinationState71() {
      const state = api.coordinationState71();
      return loading() ? { ...state, busy: true } : state;
    },
  };
}

/** Opens the link when the page was handed one; returns the endpoint, or null. */
export function startFrameLink({ win = window, api, store, loading = () => false }) {
  const inFrame = win.parent !== win;
  const link = readLinkFragment(win.location.hash, {
    allowedOrigins: allowedLinkOrigins(win.location.href, PUBLIC_3D_ORIGINS),
    inFrame,
  });
  if (!link) return null;
  win.history.replaceState(win.history.state, "", win.location.pathname + win.location.search);
  const endpoint = createCadEndpoint71({ api: linkApi(api, loading), store, status: (text) => api.setStatus(text) });
  // the first exchange that brings the project into the drawing frames it, once
  let framed = false;
  const handlers = {
    snapshot: endpoint.handlers.snapshot,
    apply(args) {
      const result = endpoint.handlers.apply(args);
      if (!framed && api.getObjects().some((e) => e && e.link70)) {
        framed = true;
        api.fit();
      }
      return result;
    },
  };
  const channel = new LiveChannel71({ self: win, peer: win.parent, origin: link.origin, token: link.token, handlers });
  win.addEventListener("pagehide", () => channel.close());
  api.setStatus(LINK_READY);
  return { endpoint, channel };
}
