// "Empezar vacío" tells the user what the ribbon really offers.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { SLOW, openEditor } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("starting empty names only ribbon tabs that show a modelling tool", SLOW, async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await page.waitForFunction(() => document.getElementById("toast").textContent !== "", null, SLOW);
  const toast = await page.textContent("#toast");
  const offered = await page.evaluate(() => {
    const names = [];
    for (const tab of document.querySelectorAll("#ribbon-tabs [role=tab]")) {
      tab.click();
      const tools = [...document.querySelectorAll("#ribbon-tools button")].map((b) => b.dataset.tool);
      const making = tools.filter(
        (t) =>
          !["select", "pan", "orbit", "look", "section05", "cut31", "sheet18", "quantities08", "bim-audit59"].includes(
            t,
          ),
      );
      if (making.length) names.push(tab.textContent.trim());
    }
    return names;
  });
  if (offered.length === 0) assert.match(toast, /^Proyecto vacío\./);
  else for (const name of offered) assert.ok(toast.includes(name), `${toast} / ${offered}`);
  assert.doesNotMatch(toast, /Construir/);
  await page.close();
});
