// The editor's side of DWG opening with stand-in modules: one shared load that is retried after a
// failure, the header check before any conversion, the lenient read only when the user agrees.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  DWG_MESSAGES,
  getDwgRuntime,
  readDwgFile,
  writeDwgFile,
} from "../../../web/ulmacad/editor/src/io/dwg-bridge.js";

const BASE = "http://127.0.0.1:1/ulmacad/editor/";
const DXF_LINE =
  "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n";
const dwgBytes = () => new TextEncoder().encode("AC1015 y más bytes");

test("the runtime loads once for concurrent callers and again after a failed load", async () => {
  const urls = [];
  let inits = 0;
  let fail = true;
  const importer = async (url) => {
    urls.push(url);
    if (fail) throw new Error("sin módulo");
    return { default: async () => inits++ };
  };
  await assert.rejects(getDwgRuntime(BASE, importer), /sin módulo/);
  fail = false;
  const [a, b] = await Promise.all([getDwgRuntime(BASE, importer), getDwgRuntime(BASE, importer)]);
  assert.equal(a, b);
  assert.equal(inits, 1);
  assert.deepEqual(urls, [`${BASE}vendor/dwg/ulmacad_dwg.js`, `${BASE}vendor/dwg/ulmacad_dwg.js`]);
});

/** A stand-in module recording its calls; `full` and `lenient` return DXF text or throw. */
function runtime({ full, lenient }) {
  const calls = [];
  const wrap = (name, fn) => (bytes) => {
    calls.push(name);
    const out = fn(bytes);
    return new TextEncoder().encode(out);
  };
  const rt = { calls, dwg_to_dxf: wrap("full", full) };
  if (lenient) rt.dwg_to_dxf_failsafe = wrap("lenient", lenient);
  return rt;
}

const fail = (message) => () => {
  throw new Error(message);
};

test("opening a DWG: header check, full read, lenient read on request", async () => {
  const cases = [
    {
      name: "5 bytes are refused before any conversion",
      bytes: new TextEncoder().encode("AC101"),
      rt: runtime({ full: () => DXF_LINE, lenient: () => DXF_LINE }),
      error: DWG_MESSAGES.badHeader,
      calls: [],
    },
    {
      name: "no AC10 at the start",
      bytes: new TextEncoder().encode("PK\u0003\u0004 zip"),
      rt: runtime({ full: () => DXF_LINE }),
      error: DWG_MESSAGES.badHeader,
      calls: [],
    },
    {
      name: "full read",
      rt: runtime({ full: () => DXF_LINE, lenient: () => DXF_LINE }),
      entities: 1,
      recovery: null,
      calls: ["full"],
      questions: 0,
    },
    {
      name: "declined lenient read ends silently",
      rt: runtime({ full: fail("No se pudo leer el DWG: roto"), lenient: () => DXF_LINE }),
      answer: false,
      payload: null,
      calls: ["full"],
      questions: 1,
    },
    {
      name: "accepted lenient read carries the reason and the warning",
      rt: runtime({ full: fail("No se pudo leer el DWG: roto"), lenient: () => DXF_LINE }),
      answer: true,
      entities: 1,
      recovery: "No se pudo leer el DWG: roto",
      calls: ["full", "lenient"],
      questions: 1,
    },
    {
      name: "a module without the lenient read",
      rt: runtime({ full: fail("roto") }),
      error: `${DWG_MESSAGES.noLenient}roto`,
      calls: ["full"],
    },
  ];
  for (const c of cases) {
    const questions = [];
    const statuses = [];
    const run = readDwgFile(c.bytes || dwgBytes(), {
      loadRuntime: async () => c.rt,
      confirm: (q) => {
        questions.push(q);
        return c.answer;
      },
      setStatus: (t) => statuses.push(t),
    });
    if (c.error) {
      await assert.rejects(run, { message: c.error }, c.name);
    } else {
      const payload = await run;
      if (c.payload === null) assert.equal(payload, null, c.name);
      else {
        assert.equal(payload.entities.length, c.entities, c.name);
        assert.equal(payload.dwgRecovery, c.recovery, c.name);
        assert.equal(payload.warnings[0] === DWG_MESSAGES.recovered, c.recovery !== null, c.name);
        assert.equal(payload.dxf, DXF_LINE);
      }
      assert.equal(questions.length, c.questions, c.name);
      if (questions.length) assert.equal(questions[0], DWG_MESSAGES.askLenient);
    }
    assert.deepEqual(c.rt.calls, c.calls, c.name);
    assert.equal(statuses[0], "Convirtiendo DWG en el dispositivo…", c.name);
  }
});

test("the reason kept from a failed full read is at most 500 characters", async () => {
  const long = `No se pudo leer el DWG: ${"x".repeat(900)}`;
  const payload = await readDwgFile(dwgBytes(), {
    loadRuntime: async () => runtime({ full: fail(long), lenient: () => DXF_LINE }),
    confirm: () => true,
  });
  assert.equal(payload.dwgRecovery, long.slice(0, 500));
});

const DXF_TWO =
  "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n0\nENDSEC\n0\nEOF\n";
const DXF_TWO_LINES = DXF_TWO.replace("CIRCLE\n8\n0\n10\n0\n20\n0\n40\n1", "LINE\n8\n0\n10\n0\n20\n0\n11\n2\n21\n0");

test("writing a DWG: the AC1032 check and the reopening check decide what is offered", async () => {
  const encode = (t) => new TextEncoder().encode(t);
  const cases = [
    { name: "written and read back alike", out: "AC1032 cuerpo", back: DXF_TWO, ok: true },
    { name: "an older release tag", out: "AC1027 cuerpo", back: DXF_TWO, error: DWG_MESSAGES.badOutput },
    { name: "fewer than 6 bytes", out: "AC103", back: DXF_TWO, error: DWG_MESSAGES.badOutput },
    { name: "an entity dropped", out: "AC1032 x", back: DXF_LINE, error: DWG_MESSAGES.reopenFailed(1, 2) },
    { name: "same count, other kinds", out: "AC1032 x", back: DXF_TWO_LINES, error: DWG_MESSAGES.reopenFailed(2, 2) }, // prettier-ignore
    { name: "unreadable result", out: "AC1032 x", back: null, error: DWG_MESSAGES.reopenFailed(0, 2) },
  ];
  for (const c of cases) {
    const rt = {
      dxf_to_dwg: () => encode(c.out),
      dwg_to_dxf: () => {
        if (c.back === null) throw new Error("No se pudo leer el DWG: roto");
        return encode(c.back);
      },
    };
    const run = writeDwgFile(DXF_TWO, { loadRuntime: async () => rt });
    if (c.ok) assert.equal(new TextDecoder().decode(await run), c.out, c.name);
    else await assert.rejects(run, { message: c.error }, c.name);
  }
  assert.equal(
    DWG_MESSAGES.reopenFailed(3, 4),
    "El DWG no pasó la comprobación de entidades: 3 / 4. No se guardó un archivo potencialmente corrupto.",
  );
});
