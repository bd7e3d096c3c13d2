// What counts as content of a project for storage decisions and the welcome card.

/** True when the document holds a top-level object other than the scale figure. */
export function hasContent(doc) {
  return Array.isArray(doc?.objects) && doc.objects.some((o) => o && !o.creator09);
}
