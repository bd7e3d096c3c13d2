// The 2D editor's "Tutorial" link opens a real page: served by the launcher, in Spanish, with its
// pictures of the editor loaded, and a way back to the editor.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { CAD_PATH } from "./cad-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("the Tutorial link opens the Spanish first-drawing tutorial with its pictures, and leads back", async () => {
  const page = await app.open(CAD_PATH);
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI);
  const pictures = new Map();
  page.on("response", (response) => {
    if (/\.png$/.test(new URL(response.url()).pathname)) pictures.set(response.url(), response.status());
  });
  const [response] = await Promise.all([
    page.waitForNavigation({ waitUntil: "load" }),
    page.click("a.cad-link:text-is('Tutorial')"),
  ]);
  assert.equal(response.status(), 200);
  assert.equal(new URL(page.url()).pathname, "/ulmacad/tutorial/");
  assert.equal(await page.getAttribute("html", "lang"), "es");
  assert.equal(await page.textContent("h1"), "Tu primer dibujo en UlmaCAD");
  const lessons = await page.locator("h2").allTextContents();
  for (const topic of [
    "Una línea",
    "Una polilínea",
    "Referencias a objetos",
    "Puntos escritos",
    "Deshacer",
    "Guardar",
  ]) {
    assert.ok(
      lessons.some((h) => h.includes(topic)),
      `lesson «${topic}» in ${lessons}`,
    );
  }

  // Every picture is there and drawn: loaded, with its own size, from this origin.
  const images = await page.evaluate(() =>
    [...document.images].map((img) => ({
      src: img.src,
      complete: img.complete,
      width: img.naturalWidth,
      alt: img.alt,
    })),
  );
  assert.ok(images.length >= 5, `${images.length} pictures`);
  for (const img of images) {
    assert.ok(img.src.startsWith(app.origin + "/ulmacad/tutorial/img/"), img.src);
    assert.ok(img.complete && img.width > 100, `${img.src} did not load`);
    assert.ok(img.alt.length > 10, `${img.src} has no description`);
    assert.equal(pictures.get(img.src), 200, img.src);
  }

  // Every in-page link has its target.
  const anchors = await page.evaluate(() =>
    [...document.querySelectorAll("a[href^='#']")].map((a) => [
      a.getAttribute("href"),
      !!document.querySelector(a.getAttribute("href")),
    ]),
  );
  for (const [href, found] of anchors) assert.ok(found, href);

  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.locator("header a.back").click()]);
  assert.equal(new URL(page.url()).pathname, CAD_PATH);
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI);
  await page.close();
});
