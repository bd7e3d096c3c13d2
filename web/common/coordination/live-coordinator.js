// The 3D side of the live link: one coordination cycle at a time, every 800 ms. Any failure pauses
// the link with its message; nothing is retried on its own.
import { isRecord } from "../records.js";

export const CYCLE_MS = 800;

const isIdList = (value) => Array.isArray(value) && value.every((id) => typeof id === "string");
const listText = (value) => JSON.stringify(Array.isArray(value) ? value : []);

/** The snapshot of the 2D side, refused whole when any member has the wrong form. */
function checkSnapshot(snapshot) {
  if (!isRecord(snapshot)) throw new Error("Respuesta de UlmaCAD inválida.");
  if (snapshot.busy === true) return snapshot;
  const ok =
    isRecord(snapshot.packet) &&
    Array.isArray(snapshot.packet.changes) &&
    isRecord(snapshot.baseline) &&
    typeof snapshot.signature === "string" &&
    isIdList(snapshot.selectedIds);
  if (!ok) throw new Error("Respuesta de UlmaCAD inválida.");
  return snapshot;
}

export class LiveCoordinator71 {
  /**
   * @param {{channel: object, host: object, onStatus?: Function,
   *   timers?: {setInterval: Function, clearInterval: Function}}} options
   */
  constructor({ channel, host, onStatus = () => {}, timers = globalThis }) {
    this.channel = channel;
    this.host = host;
    this.onStatus = onStatus;
    this.timers = timers;
    this.timer = null;
    this.paused = false;
    this.running = false;
    this.previous3D = null;
    this.previous2D = null;
  }

  start() {
    this.paused = false;
    if (this.timer === null) this.timer = this.timers.setInterval(() => this.tick(), CYCLE_MS);
    return this.tick();
  }

  stop() {
    if (this.timer !== null) this.timers.clearInterval(this.timer);
    this.timer = null;
    this.paused = true;
    this.channel.close();
  }

  pause(message) {
    this.paused = true;
    if (this.timer !== null) this.timers.clearInterval(this.timer);
    this.timer = null;
    this.onStatus({ state: "paused", message });
  }

  /** One cycle; resolves true when it ran to the end. */
  async tick() {
    if (this.running || this.paused) return false;
    // marked before the first wait, so a timer firing meanwhile cannot start a second cycle
    this.running = true;
    try {
      if (!(await this.host.ready())) return false;
      return await this.cycle();
    } catch (err) {
      this.pause(err && err.message ? err.message : "No se pudo coordinar.");
      return false;
    } finally {
      this.running = false;
    }
  }

  async cycle() {
    const host = this.host;
    const projectId = await host.projectId();
    const snapshot = checkSnapshot(await this.channel.request("snapshot", { projectId }));
    if (snapshot.busy === true) return false;
    if ((await host.projectId()) !== projectId) {
      throw new Error("Cambió el proyecto abierto. Vuelve a conectar los editores.");
    }
    if (!(await host.ready())) return false;
    if (snapshot.packet.changes.length) await host.receive(snapshot.packet);
    const packet = await host.prepare(snapshot.baseline);
    const s3 = listText(packet.selectedIds);
    const s2 = listText(snapshot.selectedIds);
    let selection = null;
    if (this.previous2D !== null && s2 !== this.previous2D && s3 === this.previous3D) {
      // only the 2D user changed the selection: it wins this time
      await host.select(snapshot.selectedIds);
      selection = snapshot.selectedIds;
    } else if (s3 !== this.previous3D) selection = Array.isArray(packet.selectedIds) ? packet.selectedIds : [];
    const answer = await this.channel.request("apply", { packet, signature: snapshot.signature, selection });
    if (!isRecord(answer) || !isIdList(answer.selectedIds) || !Array.isArray(answer.warnings)) {
      throw new Error("Respuesta de UlmaCAD inválida.");
    }
    this.previous3D = listText(await host.selection());
    this.previous2D = listText(answer.selectedIds);
    this.onStatus({
      state: "connected",
      changed: packet.changes.length,
      warnings: answer.warnings.map(String),
      saved: answer.saved !== false,
    });
    return true;
  }
}
