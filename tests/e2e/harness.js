// Browser test harness: the real launcher in -serve-only mode on a free port, Debian's Chromium
// driven by playwright-core, and a page wrapper that fails the test on any console error or
// uncaught exception.
//
//   const app = await startApp();           // launcher + browser
//   const page = await app.open("/");        // page with error tracking
//   ...
//   await app.close();                       // throws if a page logged an error
import { spawn } from "node:child_process";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const buildDir = path.resolve(root, process.env.KORVADELO_BUILD || "build");
/** Where the browser tests leave pictures for a person to look at (created on first use). */
export const RESULTS = path.join(buildDir, "test-results");
export const LAUNCHER = process.env.KORVADELO_LAUNCHER || path.join(buildDir, "desktop/korvadelo");
export const CHROMIUM = process.env.KORVADELO_CHROMIUM || "/usr/bin/chromium";

export const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu-sandbox",
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--ignore-gpu-blocklist",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** A TCP port on 127.0.0.1 that nothing listens on right now. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Starts the launcher serving on a free port; resolves once its banner line is printed. */
export async function startLauncher({ port, args = [] } = {}) {
  port = port || (await freePort());
  const child = spawn(LAUNCHER, ["-serve-only", "-port", String(port), ...args], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stdout = "";
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`el lanzador no arrancó: ${stderr}`)), 15000);
    child.stdout.on("data", (d) => {
      stdout += d;
      if (stdout.includes("\n")) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`el lanzador terminó con ${code}: ${stderr}`));
    });
  });
  child.removeAllListeners("exit");
  const exited = new Promise((resolve) => child.on("exit", resolve));
  return {
    port,
    origin: `http://127.0.0.1:${port}`,
    banner: stdout.trim(),
    stderr: () => stderr,
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}

/** Launches headless Chromium with WebGL 2 through SwiftShader. */
export function launchBrowser(extraArgs = []) {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...CHROMIUM_ARGS, ...extraArgs] });
}

/** Launcher, browser and one context; every page opened through it is watched for errors. */
export async function startApp({ viewport = { width: 1450, height: 900 }, launcherArgs } = {}) {
  const server = await startLauncher({ args: launcherArgs });
  let browser;
  try {
    browser = await launchBrowser();
  } catch (err) {
    await server.stop();
    throw err;
  }
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  // Generous limits: the 3D page compiles its shaders in software (SwiftShader), which is slow on a
  // busy two-core machine; a real fault still fails, only later.
  context.setDefaultTimeout(90_000);
  context.setDefaultNavigationTimeout(90_000);
  const errors = [];

  const watch = (page) => {
    page.on("console", (msg) => {
      if (msg.type() === "error") errors.push(`consola (${page.url()}): ${msg.text()}`);
    });
    page.on("pageerror", (err) => errors.push(`excepción (${page.url()}): ${err.message}`));
    return page;
  };
  context.on("page", watch);

  return {
    server,
    browser,
    context,
    origin: server.origin,
    errors,
    /**
     * Opens `pathname` on the launcher's origin and waits for the load event. `initScript` runs in
     * the page before its own scripts, on this load and every reload.
     */
    async open(pathname = "/", { initScript } = {}) {
      const page = await context.newPage();
      if (initScript) await page.addInitScript(initScript);
      await page.goto(server.origin + pathname, { waitUntil: "load" });
      return page;
    },
    /** Throws when any watched page logged a console error or threw. */
    assertNoErrors() {
      if (errors.length) throw new Error(`errores en el navegador:\n${errors.join("\n")}`);
    },
    async close() {
      try {
        await browser.close();
      } finally {
        await server.stop();
      }
      this.assertNoErrors();
    },
  };
}
