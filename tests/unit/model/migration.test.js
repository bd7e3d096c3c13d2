import assert from "node:assert/strict";
import { test } from "node:test";
import { validate } from "../../../web/src/model/index.js";
import { docWith, obj, opening, wall } from "./fixtures.js";

const oldDocument = (version, extra = {}) =>
  docWith([wall("w1", [opening("v", 0), opening("v", 2)])], { version, ...extra });

test("a 3.8 document keeps the first repeated opening id and renames the second after its wall", () => {
  const out = validate(oldDocument("3.8.2"));
  assert.deepEqual(
    out.objects[0].params.openings.map((o) => o.id),
    ["v", "w1:opening:1"],
  );
  assert.deepEqual(out.settings.identityMigration70, [{ hostId: "w1", previousId: "v", id: "w1:opening:1" }]);
});

test("only documents before 3.9 without a collaboration record are migrated", () => {
  const rows = [
    ["3.0.1", true],
    [undefined, true],
    ["3.9.0", false],
    ["3.10.0", false],
    ["4.0.0", false],
  ];
  for (const [version, migrated] of rows) {
    const doc = oldDocument(version);
    if (version === undefined) delete doc.version;
    if (migrated) assert.ok(validate(doc).settings.identityMigration70, String(version));
    else assert.throws(() => validate(doc), /Identificador o tipo de abertura inválido/, String(version));
  }
  const withRecord = oldDocument("3.8.2", { collaboration70: { projectId: "p", revision: 3 } });
  assert.throws(() => validate(withRecord), /Identificador o tipo de abertura inválido/);
});

test("ids that clash with objects or are missing get free derived ids, across nested walls", () => {
  const nested = obj("group", "g", { children: [wall("w2", [opening("", 0), opening(undefined, 2)])] });
  const doc = docWith(
    [
      wall("w1", [opening("box", 0)]),
      obj("box", "box"),
      obj("box", "w2:opening:0"), // the natural new id is taken, so a "-" is appended
      nested,
    ],
    { version: "3.5.0" },
  );
  const out = validate(doc);
  assert.equal(out.objects[0].params.openings[0].id, "w1:opening:0");
  assert.deepEqual(
    out.objects[3].params.children[0].params.openings.map((o) => o.id),
    ["w2:opening:0-", "w2:opening:1"],
  );
  assert.deepEqual(out.settings.identityMigration70, [
    { hostId: "w1", previousId: "box", id: "w1:opening:0" },
    { hostId: "w2", previousId: "", id: "w2:opening:0-" },
    { hostId: "w2", previousId: null, id: "w2:opening:1" },
  ]);
});
