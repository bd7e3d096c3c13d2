// A localStorage stand-in for node tests: optional quota in characters, and faults on demand.

export class MemoryStorage {
  constructor({ quota = Infinity } = {}) {
    this.map = new Map();
    this.quota = quota;
    this.failWrites = null; // an error to throw on the next writes
    this.corruptReads = false; // read back something other than what was written
  }
  get size() {
    let n = 0;
    for (const [k, v] of this.map) n += k.length + v.length;
    return n;
  }
  getItem(key) {
    if (!this.map.has(key)) return null;
    const value = this.map.get(key);
    return this.corruptReads ? value + " " : value;
  }
  setItem(key, value) {
    if (this.failWrites) throw this.failWrites;
    const text = String(value);
    const old = this.map.get(key);
    const next = this.size - (old === undefined ? 0 : key.length + old.length) + key.length + text.length;
    if (next > this.quota) throw new DOMException("storage full", "QuotaExceededError");
    this.map.set(key, text);
  }
  removeItem(key) {
    this.map.delete(key);
  }
}
