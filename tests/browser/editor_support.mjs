// Starting the built tool's editor in a scratch folder, running the tool, and launching Debian's chromium.
import {spawn, execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {chromium} from "playwright-core";

export const tool = process.env.HUEWRIGHT_TOOL || path.resolve("../../build/bin/huewright");

export function scratchFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "huewright-browser-"));
}

// Runs the tool to the end; returns its standard output. Throws with its error line when it fails.
export function runTool(args, {cwd, input} = {}) {
  return execFileSync(tool, args, {cwd, input, encoding: "utf8", stdio: ["pipe", "pipe", "pipe"]});
}

// The editor as a child process, with its printed address.
export async function startEditor(args, cwd) {
  const child = spawn(tool, ["edit", ...args], {cwd, stdio: ["ignore", "pipe", "pipe"]});
  let out = "", err = "";
  child.stdout.on("data", (chunk) => { out += chunk; });
  child.stderr.on("data", (chunk) => { err += chunk; });
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({code, signal})));
  const started = Date.now();
  while (!/editing at (\S+)/.test(out)) {
    if (child.exitCode !== null || Date.now() - started > 20000) throw new Error("the editor did not start: " + err);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const address = new URL(out.match(/editing at (\S+)/)[1]);
  return {
    child, address, exited,
    origin: address.origin,
    token: address.searchParams.get("token"),
    output: () => out,
    errors: () => err,
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      return exited;
    },
  };
}

export function findChromium() {
  for (const folder of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error("chromium is not on PATH; ./run installs Debian's chromium");
}

export function launchBrowser() {
  return chromium.launch({executablePath: findChromium(), headless: true});
}

// The page open and drawn: its panel built and its first preview shown.
export async function openEditor(browser, editor, viewport = {width: 1500, height: 1000}) {
  const page = await browser.newPage({viewport});
  await page.goto(editor.address.href);
  await page.waitForFunction(() => document.body.dataset.ready === "1" && window.huewright.shownGeneration > 0);
  return page;
}

// Waits until the page shows a preview of the settings it last heard of, and returns that generation.
export async function settledPreview(page) {
  await page.waitForFunction(() => {
    const h = window.huewright;
    return h.state && !h.editsPending() && h.shownGeneration === h.state.generation && h.shownView === h.view;
  });
  return page.evaluate(() => window.huewright.shownGeneration);
}

// The preview canvas's pixels as an array of bytes (RGBA).
export async function previewPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("preview");
    return {width: canvas.width, height: canvas.height,
            bytes: Array.from(canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data)};
  });
}

// The value column of a parameter's row in `huewright params`.
export function listedValue(listing, name) {
  for (const line of listing.split("\n")) {
    const columns = line.trim().split(/\s{2,}/);
    if (columns[1] === name) return columns[4];
  }
  return undefined;
}

// The item texts `huewright params` lists for a list parameter.
export function listedItems(listing, name) {
  const lines = listing.split("\n");
  const row = lines.findIndex((line) => line.trim().split(/\s{2,}/)[1] === name);
  const items = lines[row + 1].trim().replace(/^items:\s*/, "");
  return items.split(" | ").map((item) => item.replace(/^\d+ /, ""));
}

// An 8-bit code as the preview and an 8-bit picture file hold a float channel.
export function eightBit(value) {
  if (!(value > 0)) return 0;
  if (value >= 1) return 255;
  return Math.floor(Math.fround(Math.fround(value * 255) + 0.5));
}

// A folder with the tool's test chart at this size as the background, and the editor started on it.
export async function editorOnChart(size, extra = []) {
  const folder = scratchFolder();
  runTool(["render", "--size", size, "--quiet", "-o", "background.png"], {cwd: folder});
  const editor = await startEditor(["--background", "background.png", ...extra], folder);
  return {folder, editor};
}

// Waits until the canvas shows the newest settings for the newest zoom, size and viewer, not a draft.
export async function shownPreview(page) {
  await page.waitForFunction(() => {
    const h = window.huewright;
    return h.state && !h.editsPending() && h.shownGeneration === h.state.generation && h.shownQuery === h.wantedQuery() &&
           !h.shownDraft && h.shownView === h.view;
  });
}
