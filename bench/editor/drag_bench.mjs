// How the editor's preview follows a spinner drag, in Debian's chromium: previews a second during the drag, and the
// time from the release to the full preview on screen, as the median of several releases, with where that time
// went (the release's edit, the server's render, the transfer, the drawing). Figures are printed, never judged.
//
//   node bench/editor/drag_bench.mjs [BUILD_DIR] [--sizes 1000x1000,3840x2160] [--releases 9] [--threads N]
import {performance} from "node:perf_hooks";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const positional = [];
const options = {sizes: "1000x1000,3840x2160", releases: "9", threads: ""};
for (let i = 2; i < process.argv.length; ++i) {
  const argument = process.argv[i];
  if (argument.startsWith("--")) options[argument.slice(2)] = process.argv[++i];
  else positional.push(argument);
}
process.env.HUEWRIGHT_TOOL ||= path.resolve(positional[0] || path.join(here, "../../build"), "bin/huewright");
// Imported after HUEWRIGHT_TOOL is set: the support module reads it once.
const {launchBrowser, openEditor, runTool, scratchFolder, shownPreview, startEditor} =
    await import("../../tests/browser/editor_support.mjs");

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// One drag of `milliseconds`, then the release; what the page saw.
async function dragAndRelease(page, control, milliseconds, moveOffset) {
  const box = await page.locator(`#control-${control}`).boundingBox();
  await page.evaluate(() => { window.huewright.previewsDrawn = 0; window.huewright.timings = []; });
  const x = box.x + box.width / 2, y = box.y + 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  const started = Date.now();
  let step = 0;
  while (Date.now() - started < milliseconds) {
    await page.mouse.move(x, y + moveOffset + (++step % 60));
    await page.waitForTimeout(8);
  }
  const drawn = await page.evaluate(() => window.huewright.previewsDrawn);
  const seconds = (Date.now() - started) / 1000;
  const fullAnswers = [];
  const listen = (response) => {
    const url = response.url();
    if (url.includes("/api/preview") && !url.includes("draft=1")) {
      fullAnswers.push(Number(response.headers()["x-render-milliseconds"]));
    }
  };
  page.on("response", listen);
  const released = performance.now();
  await page.mouse.up();
  await shownPreview(page);
  const afterRelease = performance.now() - released;
  page.off("response", listen);
  const last = await page.evaluate(() => window.huewright.timings.at(-1));
  return {perSecond: drawn / seconds, afterRelease, fullRenders: fullAnswers.length,
          render: fullAnswers.at(-1) ?? NaN, last};
}

const browser = await launchBrowser();
try {
  console.log(`load average before: ${os.loadavg().map((v) => v.toFixed(2)).join(", ")} (${os.cpus().length} cores)`);
  for (const size of options.sizes.split(",")) {
    const folder = scratchFolder();
    runTool(["render", "--size", size, "--quiet", "-o", "background.png"], {cwd: folder});
    const extra = options.threads ? ["--threads", options.threads] : [];
    const editor = await startEditor(["--background", "background.png", "--preset", "demo", ...extra], folder);
    try {
      const page = await openEditor(browser, editor, {width: 1500, height: 1000});
      await shownPreview(page);
      const runs = [];
      for (let i = 0; i < Number(options.releases); ++i) runs.push(await dragAndRelease(page, 1035, 1500, (i % 3) * 5));
      const width = await page.evaluate(() => document.getElementById("preview").width);
      const extraRenders = runs.filter((run) => run.fullRenders > 1).length;
      console.log(`${size} (${width} px canvas): ${median(runs.map((r) => r.perSecond)).toFixed(1)} previews a second while ` +
                  `dragging; full preview ${median(runs.map((r) => r.afterRelease)).toFixed(0)} ms after the release ` +
                  `(median of ${runs.length}; each ${runs.map((r) => r.afterRelease.toFixed(0)).join(" ")}); ` +
                  `its render ${median(runs.map((r) => r.render)).toFixed(0)} ms on the server; ` +
                  `${extraRenders} releases asked for more than one full preview`);
      const parts = ["edit", "asked", "render", "previewHeaders", "previewBody", "draw"];
      console.log(`  the last preview's parts (median ms): ` +
                  parts.map((part) => `${part} ${median(runs.map((r) => r.last?.[part] ?? NaN)).toFixed(1)}`).join(", "));
    } finally {
      await editor.stop();
    }
  }
  console.log(`load average after: ${os.loadavg().map((v) => v.toFixed(2)).join(", ")}`);
} finally {
  await browser.close();
}
