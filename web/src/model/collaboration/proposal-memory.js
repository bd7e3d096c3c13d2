// Pending proposals live only in the open page; each kind keeps the 50 newest.

export const MAX_PENDING_PROPOSALS = 50;

export class ProposalMemory {
  #items = new Map();

  /** Keeps `proposal` under its id, forgetting the oldest beyond the limit. */
  remember(proposal) {
    this.#items.delete(proposal.id);
    this.#items.set(proposal.id, proposal);
    while (this.#items.size > MAX_PENDING_PROPOSALS) this.#items.delete(this.#items.keys().next().value);
    return proposal;
  }

  /** The kept proposal; without an id the user has not previewed anything yet. */
  get(id) {
    if (id === undefined || id === null || id === "") throw new Error("Genera primero una vista previa.");
    const proposal = this.#items.get(id);
    if (!proposal) throw new Error("Propuesta no encontrada.");
    return proposal;
  }

  forget(id) {
    this.#items.delete(id);
  }

  clear() {
    this.#items.clear();
  }

  get size() {
    return this.#items.size;
  }
}
