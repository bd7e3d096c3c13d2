// Position of the sun for a place, date and local time, with the NOAA solar calculator's method
// (Meeus' low-precision formulas): accurate to a few hundredths of a degree for years 1800–2100.
// Azimuth is measured from north towards east; the project's north is +Y and its east +X.

const rad = (d) => (d * Math.PI) / 180;
const deg = (r) => (r * 180) / Math.PI;

/** Julian day of a UTC instant given as calendar date and minutes after midnight. */
export function julianDay(year, month, day, utcMinutes) {
  let y = year;
  let m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const a = Math.floor(y / 100);
  const b = 2 - a + Math.floor(a / 4);
  return Math.floor(365.25 * (y + 4716)) + Math.floor(30.6001 * (m + 1)) + day + b - 1524.5 + utcMinutes / 1440;
}

/** Atmospheric refraction (degrees) of NOAA's calculator for a true elevation in degrees. */
function refraction(elevation) {
  if (elevation > 85) return 0;
  const t = Math.tan(rad(elevation));
  let seconds;
  if (elevation > 5) seconds = 58.1 / t - 0.07 / t ** 3 + 0.000086 / t ** 5;
  else if (elevation > -0.575)
    seconds = 1735 + elevation * (-518.2 + elevation * (103.4 + elevation * (-12.79 + elevation * 0.711)));
  else seconds = -20.772 / t;
  return seconds / 3600;
}

/**
 * @param {{latitude: number, longitude: number, timezone: number, date: string, time: string}} input
 *   latitude and longitude in degrees (east positive), time zone in hours from UTC, date
 *   "YYYY-MM-DD", time "HH:MM" (local clock)
 * @returns {{azimuth: number, elevation: number, declination: number}} degrees; azimuth 0–360
 *   clockwise from north, elevation corrected for refraction
 */
export function solarPosition({ latitude, longitude, timezone, date, time }) {
  const [year, month, day] = date.split("-").map(Number);
  const [hours, minutes] = time.split(":").map(Number);
  return solarPositionAt({ latitude, longitude, timezone, year, month, day, minutes: hours * 60 + minutes });
}

/** The same for a local time in minutes after midnight (fractions allowed). */
export function solarPositionAt({ latitude, longitude, timezone, year, month, day, minutes: local }) {
  const jd = julianDay(year, month, day, local - timezone * 60);
  const t = (jd - 2451545) / 36525;
  const l0 = (((280.46646 + t * (36000.76983 + t * 0.0003032)) % 360) + 360) % 360;
  const m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
  const e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
  const c =
    Math.sin(rad(m)) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
    Math.sin(rad(2 * m)) * (0.019993 - 0.000101 * t) +
    Math.sin(rad(3 * m)) * 0.000289;
  const omega = 125.04 - 1934.136 * t;
  const apparentLongitude = l0 + c - 0.00569 - 0.00478 * Math.sin(rad(omega));
  const meanObliquity = 23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60) / 60;
  const obliquity = meanObliquity + 0.00256 * Math.cos(rad(omega));
  const declination = deg(Math.asin(Math.sin(rad(obliquity)) * Math.sin(rad(apparentLongitude))));
  const y = Math.tan(rad(obliquity / 2)) ** 2;
  const equationOfTime =
    4 *
    deg(
      y * Math.sin(2 * rad(l0)) -
        2 * e * Math.sin(rad(m)) +
        4 * e * y * Math.sin(rad(m)) * Math.cos(2 * rad(l0)) -
        0.5 * y * y * Math.sin(4 * rad(l0)) -
        1.25 * e * e * Math.sin(2 * rad(m)),
    );
  const trueSolarTime = (((local + equationOfTime + 4 * longitude - 60 * timezone) % 1440) + 1440) % 1440;
  const hourAngle = trueSolarTime / 4 < 0 ? trueSolarTime / 4 + 180 : trueSolarTime / 4 - 180;
  const cosZenith =
    Math.sin(rad(latitude)) * Math.sin(rad(declination)) +
    Math.cos(rad(latitude)) * Math.cos(rad(declination)) * Math.cos(rad(hourAngle));
  const zenith = deg(Math.acos(Math.min(1, Math.max(-1, cosZenith))));
  const trueElevation = 90 - zenith;
  let azimuth;
  const denominator = Math.cos(rad(latitude)) * Math.sin(rad(zenith));
  if (Math.abs(denominator) < 1e-12) {
    azimuth = latitude > 0 ? 180 : 0; // the sun straight overhead, or observer at a pole
  } else {
    const cosAz = (Math.sin(rad(latitude)) * Math.cos(rad(zenith)) - Math.sin(rad(declination))) / denominator;
    const a = deg(Math.acos(Math.min(1, Math.max(-1, cosAz))));
    azimuth = hourAngle > 0 ? (a + 180) % 360 : (540 - a) % 360;
  }
  return { azimuth, elevation: trueElevation + refraction(trueElevation), declination };
}

/** Direction towards the sun in the model (east +X, north +Y, up +Z) for azimuth and elevation in degrees. */
export function sunDirection(azimuth, elevation) {
  const a = rad(azimuth);
  const el = rad(elevation);
  return [Math.sin(a) * Math.cos(el), Math.cos(a) * Math.cos(el), Math.sin(el)];
}

const TIME = /^(\d{2}):(\d{2})$/;
const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * Checks the sun study's input and returns the `solar50` record.
 * @param {{latitude: string|number, longitude: string|number, timezone: string|number, date: string, time: string}} form
 */
export function readSolarInput(form) {
  const number = (v) =>
    typeof v === "number"
      ? v
      : Number(
          String(v ?? "")
            .trim()
            .replace(",", "."),
        );
  const latitude = number(form.latitude);
  const longitude = number(form.longitude);
  const timezone = number(form.timezone);
  if (!Number.isFinite(latitude) || Math.abs(latitude) > 90) throw new Error("La latitud debe estar entre −90 y 90°.");
  if (!Number.isFinite(longitude) || Math.abs(longitude) > 180)
    throw new Error("La longitud debe estar entre −180 y 180°.");
  if (!Number.isFinite(timezone) || timezone < -12 || timezone > 14)
    throw new Error("El huso horario debe estar entre −12 y 14 h.");
  const d = DATE.exec(String(form.date ?? ""));
  const check = d ? new Date(Date.UTC(+d[1], +d[2] - 1, +d[3])) : null;
  if (!d || check.getUTCFullYear() !== +d[1] || check.getUTCMonth() !== +d[2] - 1 || check.getUTCDate() !== +d[3]) {
    throw new Error("Elige una fecha válida.");
  }
  const t = TIME.exec(String(form.time ?? ""));
  if (!t || +t[1] > 23 || +t[2] > 59) throw new Error("Elige una hora válida.");
  return { latitude, longitude, timezone, date: d[0], time: t[0] };
}

/** The toast of a sun study. */
export function solarToast(position) {
  if (position.elevation <= 0) return "Sol bajo el horizonte: sombras solares desactivadas.";
  return `Sol: azimut ${position.azimuth.toFixed(1)}° · altura ${position.elevation.toFixed(1)}°`;
}
