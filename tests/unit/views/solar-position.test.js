// The sun's position against published values, the horizon case and the study's input checks.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  julianDay,
  readSolarInput,
  solarPosition,
  solarPositionAt,
  solarToast,
  sunDirection,
} from "../../../web/src/tools/views/solar-position.js";

const close = (a, b, tol, what) => assert.ok(Math.abs(a - b) <= tol, `${what}: ${a} ≠ ${b} ± ${tol}`);

test("Julian day of the J2000 epoch and of the SPA example", () => {
  close(julianDay(2000, 1, 1, 12 * 60), 2451545.0, 1e-9, "J2000.0");
  // NREL SPA report (Reda & Andreas 2004): 17 Oct 2003, 12:30:30 local at UTC−7 is JD 2452930.312847.
  close(julianDay(2003, 10, 17, 19 * 60 + 30.5), 2452930.312847, 1e-6, "SPA example");
});

test("published positions of the sun", () => {
  // NREL SPA report example: Golden, Colorado, 17 Oct 2003 12:30:30 local (UTC−7): topocentric
  // zenith 50.11162°, azimuth 194.34024°.
  const spa = solarPositionAt({
    latitude: 39.742476,
    longitude: -105.1786,
    timezone: -7,
    year: 2003,
    month: 10,
    day: 17,
    minutes: 12 * 60 + 30.5,
  });
  close(90 - spa.elevation, 50.11162, 0.02, "zenith");
  close(spa.azimuth, 194.34024, 0.02, "azimuth");
  // The same through the study's HH:MM form, 30 s earlier: the sun moves about 0.16° in azimuth.
  const form = solarPosition({
    latitude: 39.742476,
    longitude: -105.1786,
    timezone: -7,
    date: "2003-10-17",
    time: "12:30",
  });
  close(form.azimuth, spa.azimuth, 0.2, "azimuth 30 s earlier");
  // Equinox noon on the equator at the Greenwich meridian: the sun is almost overhead.
  const equinox = solarPosition({ latitude: 0, longitude: 0, timezone: 0, date: "2024-03-20", time: "12:07" });
  assert.ok(equinox.elevation > 89, "nearly overhead: " + equinox.elevation);
  close(equinox.declination, 0, 0.3, "declination at the equinox");
  // June solstice: declination +23.44°.
  close(
    solarPosition({ latitude: 0, longitude: 0, timezone: 0, date: "2024-06-20", time: "12:00" }).declination,
    23.44,
    0.02,
    "June",
  );
});

test("Quito: high sun at noon, below the horizon at midnight", () => {
  const base = { latitude: -0.1807, longitude: -78.4678, timezone: -5, date: "2025-09-23" };
  const noon = solarPosition({ ...base, time: "12:00" });
  assert.ok(noon.elevation > 80, "near the zenith at noon: " + noon.elevation);
  const night = solarPosition({ ...base, time: "00:00" });
  assert.ok(night.elevation < -60);
  assert.equal(solarToast(night), "Sol bajo el horizonte: sombras solares desactivadas.");
  assert.equal(solarToast({ azimuth: 91.234, elevation: 12.35 }), "Sol: azimut 91.2° · altura 12.3°");
  // Morning sun in the east, afternoon sun in the west.
  assert.ok(Math.abs(solarPosition({ ...base, time: "08:00" }).azimuth - 90) < 10);
  assert.ok(Math.abs(solarPosition({ ...base, time: "16:00" }).azimuth - 270) < 10);
});

test("model direction: north is +Y, east +X", () => {
  const north = sunDirection(0, 0);
  close(north[1], 1, 1e-12, "north");
  const east = sunDirection(90, 0);
  close(east[0], 1, 1e-12, "east");
  close(sunDirection(123, 90)[2], 1, 1e-12, "zenith");
});

test("sun study input: times, dates and ranges", () => {
  const ok = { latitude: "-0,1807", longitude: -78.4678, timezone: "-5", date: "2025-02-28", time: "07:05" };
  assert.deepEqual(readSolarInput(ok), {
    latitude: -0.1807,
    longitude: -78.4678,
    timezone: -5,
    date: "2025-02-28",
    time: "07:05",
  });
  for (const time of ["7:05", "24:00", "12:60", "12.30", "", "12:3"]) {
    assert.throws(() => readSolarInput({ ...ok, time }), { message: "Elige una hora válida." }, time);
  }
  assert.throws(() => readSolarInput({ ...ok, date: "2025-02-30" }), { message: "Elige una fecha válida." });
  assert.throws(() => readSolarInput({ ...ok, latitude: "91" }), { message: "La latitud debe estar entre −90 y 90°." });
  assert.throws(() => readSolarInput({ ...ok, longitude: "abc" }), {
    message: "La longitud debe estar entre −180 y 180°.",
  });
  assert.throws(() => readSolarInput({ ...ok, timezone: "15" }), {
    message: "El huso horario debe estar entre −12 y 14 h.",
  });
});
