// What a user reads in the 3D view: dimension texts keep their size in every projection, and a
// wall with openings shows one face, outlined only where it has real edges.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { openEditor, waitForFrame } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

async function viewMenu(page, label) {
  await page.click("#view-menu-button");
  await page.locator("#popup-menu button", { hasText: new RegExp("^" + label + "$") }).click();
}

/**
 * Height in screen pixels of the dimension label as last drawn: the sprite's world height over the
 * height the camera sees at its place.
 */
function labelHeight(page) {
  return page.evaluate(() => {
    const { model, viewport } = window.korvadelo;
    const dimension = model.doc.objects.find((o) => o.type === "dimension");
    let label = null;
    viewport.models.rootOf(dimension.id).traverse((node) => {
      if (node.userData.dimensionLabel) label = node;
    });
    const camera = viewport.rig.camera;
    const e = label.matrixWorld.elements;
    const worldHeight = Math.hypot(e[4], e[5], e[6]);
    const viewPixels = viewport.canvas.clientHeight;
    if (camera.isOrthographicCamera) return (worldHeight / ((camera.top - camera.bottom) / camera.zoom)) * viewPixels;
    // A label without size attenuation is scaled by its depth, which the projection divides out.
    return (worldHeight / ((2 * Math.tan((camera.fov * Math.PI) / 360)) / camera.zoom)) * viewPixels;
  });
}

test("the dimension text keeps its screen size in plan, elevations, isometric and perspective", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  // A 13-pixel font on its label is about 19 pixels high, whatever the view.
  const check = async (view) => {
    await waitForFrame(page);
    const shown = await labelHeight(page);
    assert.ok(shown > 17 && shown < 21, `${view}: the label is ${shown.toFixed(2)} px high`);
  };
  for (const view of ["Planta", "Fachada frontal", "Lateral derecha", "Isométrica", "Vista 3D", "Gran angular"]) {
    await viewMenu(page, view);
    await check(view);
  }
  // Zooming a parallel view in keeps the text's size on screen.
  await viewMenu(page, "Planta");
  const box = await page.locator("#view3d").boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -600);
  await page.waitForFunction(() => window.korvadelo.viewport.rig.camera.zoom > 1.5);
  await check("Planta ampliada");
  await page.close();
});

test("walls with windows show one outline per wall body, none of it across a face", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await waitForFrame(page);
  const walls = await page.evaluate(() => {
    const { model, viewport } = window.korvadelo;
    return model.doc.objects
      .filter((o) => o.type === "wall" && o.params.openings.length > 0)
      .map((wall) => {
        const { length, h, thickness, openings } = wall.params;
        let outlines = 0;
        const seams = [];
        for (const piece of viewport.models.rootOf(wall.id).children) {
          if (!/^(body|layer-\d+)$/.test(piece.userData.surfacePart || "")) continue;
          for (const child of piece.children) {
            if (!child.userData.outline) continue;
            outlines++;
            const p = child.geometry.attributes.position.array;
            // A line on a face with solid wall on both sides of it is a seam.
            for (let i = 0; i < p.length; i += 6) {
              const [x0, y0, z0, x1, y1, z1] = p.slice(i, i + 6);
              if (Math.abs(y0 - y1) > 1e-6 || Math.abs(Math.abs(y0) - thickness / 2) > 1e-6) continue;
              const mx = (x0 + x1) / 2;
              const mz = (z0 + z1) / 2;
              const nearOpening = openings.some(
                (o) =>
                  mx > o.offset - 1e-4 &&
                  mx < o.offset + o.width + 1e-4 &&
                  mz > o.sill - 1e-4 &&
                  mz < o.sill + o.height + 1e-4,
              );
              const onOuter = mx < 1e-4 || mx > length - 1e-4 || mz < 1e-4 || mz > h - 1e-4;
              if (!nearOpening && !onOuter) seams.push([x0, z0, x1, z1].map((v) => +v.toFixed(3)));
            }
          }
        }
        return { name: wall.name, outlines, seams };
      });
  });
  assert.ok(walls.length > 0, "the demonstration house has walls with openings");
  for (const wall of walls) {
    assert.equal(wall.outlines, 1, wall.name);
    assert.deepEqual(wall.seams, [], wall.name);
  }
  await page.close();
});
