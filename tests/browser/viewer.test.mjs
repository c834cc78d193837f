// The editor's viewer on a linear HDR plate: the values before the viewer are the render's, bit for bit, and what
// the canvas shows is those values through exposure, the colour config's display transform and the viewer gamma,
// with clipping marks where the graded picture leaves 0..1.
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {eightBit, launchBrowser, openEditor, previewPixels, runTool, scratchFolder, settledPreview, startEditor} from "./editor_support.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// A half-float EXR with values up to 7, tagged linear as a 3D render writes it.
function writePlate(folder) {
  execFileSync("oiiotool", ["--pattern", "fill:topleft=0.02,0.05,0.1:topright=4,2,1:bottomleft=0.5,0.5,0.5:bottomright=7,0.2,0.01",
                            "48x32", "3", "-d", "half", "-o", path.join(folder, "plate.exr")]);
}

// A picture file's float RGB(A) through OpenImageIO's Python module, after an optional colour conversion,
// exposure (stops) and gamma, as plain numbers (float32 values are exact in a double).
function pictureValues(file, {from, to, exposure = 0, gamma = 1} = {}) {
  const script = `
import sys, json, numpy, OpenImageIO as oiio
buf = oiio.ImageBuf(sys.argv[1])
pixels = buf.get_pixels(oiio.FLOAT)
rgb = pixels[..., :3].astype(numpy.float32) * numpy.float32(2.0 ** float(sys.argv[4]))
if sys.argv[2]:
    exposed = oiio.ImageBuf(oiio.ImageSpec(buf.spec().width, buf.spec().height, 3, oiio.FLOAT))
    exposed.set_pixels(oiio.ROI(), rgb)
    rgb = oiio.ImageBufAlgo.colorconvert(exposed, sys.argv[2], sys.argv[3], unpremult=False).get_pixels(oiio.FLOAT)
g = numpy.float32(sys.argv[5])
if g != 1:
    rgb = numpy.where(rgb > 0, numpy.power(rgb, numpy.float32(1) / g, dtype=numpy.float32), rgb)
print(json.dumps({"width": buf.spec().width, "height": buf.spec().height, "rgb": [float(v) for v in rgb.reshape(-1)]}))
`;
  return JSON.parse(execFileSync("/usr/bin/python3", ["-c", script, file, from || "", to || "", String(exposure), String(gamma)],
                                 {encoding: "utf8", maxBuffer: 1 << 26}));
}

// The preview's values before the viewer, as float RGBA, through the page's own session.
function previewValues(page, query) {
  return page.evaluate(async (query) => {
    const response = await fetch("/api/preview?values=1&" + query);
    return {width: Number(response.headers.get("X-Preview-Width")), height: Number(response.headers.get("X-Preview-Height")),
            clipped: response.headers.get("X-Clipped"), values: Array.from(new Float32Array(await response.arrayBuffer()))};
  }, query);
}

async function setViewer(page, {exposure, gamma, clip}) {
  if (exposure !== undefined) await page.fill("#viewer-exposure", String(exposure));
  if (gamma !== undefined) await page.fill("#viewer-gamma", String(gamma));
  if (clip !== undefined) await page.setChecked("#viewer-clip", clip);
  await page.waitForFunction(([e, g, c]) => {
    const h = window.huewright;
    return (e === null || h.viewer.exposure === e) && (g === null || h.viewer.gamma === g) && (c === null || h.viewer.clip === c) &&
           h.shownQuery === h.wantedQuery() && !h.editsPending();
  }, [exposure ?? null, gamma ?? null, clip ?? null]);
  await settledPreview(page);
}

test("a linear plate is shown through the sRGB display with exposure and gamma, its values stay the render's", async () => {
  const folder = scratchFolder();
  writePlate(folder);
  const grade = ["--set", "inputLow=0.1", "--set", "highlightTint=1,0.923,0.65"];
  const editor = await startEditor(["--background", "plate.exr", ...grade], folder);
  try {
    const page = await openEditor(browser, editor);
    assert.notEqual(await page.$eval("#viewer-display", (s) => s.options[s.selectedIndex].textContent), "As stored (Linear)",
                    "a float linear picture is not shown raw by default");
    runTool(["render", "--background", "plate.exr", ...grade, "--depth", "float", "--quiet", "-o", "graded.exr"], {cwd: folder});
    const rendered = pictureValues(path.join(folder, "graded.exr"));
    const values = await previewValues(page, "width=4000&height=4000");
    assert.deepEqual([values.width, values.height], [48, 32]);
    let above = 0, below = 0;
    for (let i = 0; i < 48 * 32; ++i) {
      for (let c = 0; c < 3; ++c) assert.equal(values.values[i * 4 + c], rendered.rgb[i * 3 + c], `pixel ${i} channel ${c}`);
      if ([0, 1, 2].some((c) => rendered.rgb[i * 3 + c] > 1)) ++above;
      if ([0, 1, 2].some((c) => rendered.rgb[i * 3 + c] < 0)) ++below;
    }
    assert.ok(above > 100, "the plate reaches above 1");

    for (const [exposure, gamma] of [[0, 1], [-2, 1.25]]) {
      await setViewer(page, {exposure, gamma});
      const shown = await previewPixels(page);
      const expected = pictureValues(path.join(folder, "graded.exr"), {from: "linear", to: "sRGB", exposure, gamma});
      let worst = 0;
      for (let i = 0; i < 48 * 32; ++i) {
        for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(shown.bytes[i * 4 + c] - eightBit(expected.rgb[i * 3 + c])));
      }
      assert.ok(worst <= 1, `exposure ${exposure}, gamma ${gamma}: off by ${worst} codes`);
    }

    // Clipping marks: magenta stripes on pixels above 1, counted as the values say.
    await setViewer(page, {exposure: 0, gamma: 1, clip: true});
    const marked = await previewPixels(page);
    const header = await page.evaluate(() => window.huewright.shown.clipped.join(","));
    assert.equal(header, `${above},${below}`);
    let magenta = 0;
    for (let i = 0; i < 48 * 32; ++i) {
      const isMagenta = marked.bytes[i * 4] === 255 && marked.bytes[i * 4 + 1] === 0 && marked.bytes[i * 4 + 2] === 255;
      if (isMagenta) {
        ++magenta;
        assert.ok([0, 1, 2].some((c) => rendered.rgb[i * 3 + c] > 1), `pixel ${i} is marked but in range`);
      }
    }
    assert.ok(magenta > above / 3, `${magenta} of ${above} out-of-range pixels striped`);
    assert.match(await page.textContent("#preview-info"), new RegExp(`${above} px above 1`));
  } finally {
    await editor.stop();
  }
});

test("a config's displays and views are offered; an 8-bit sRGB picture is shown as stored", async () => {
  const folder = scratchFolder();
  writePlate(folder);
  fs.writeFileSync(path.join(folder, "studio.ocio"),
    "ocio_profile_version: 2\n" +
    "roles:\n  default: linear\n  scene_linear: linear\n" +
    "file_rules:\n  - !<Rule> {name: Default, colorspace: linear}\n" +
    "displays:\n  screen:\n    - !<View> {name: Gamma, colorspace: gamma22}\n    - !<View> {name: Raw, colorspace: linear}\n" +
    "active_displays: [screen]\nactive_views: [Gamma, Raw]\n" +
    "colorspaces:\n" +
    "  - !<ColorSpace>\n    name: linear\n" +
    "  - !<ColorSpace>\n    name: gamma22\n    from_scene_reference: !<ExponentTransform> {value: [0.4545454, 0.4545454, 0.4545454, 1]}\n");
  const editor = await startEditor(["--background", "plate.exr", "--colorconfig", "studio.ocio"], folder);
  try {
    const page = await openEditor(browser, editor);
    const options = await page.$$eval("#viewer-display option", (options) => options.map((o) => o.textContent));
    assert.deepEqual(options, ["As stored (Linear)", "screen · Gamma", "screen · Raw"]);
    assert.equal(await page.$eval("#viewer-display", (s) => s.options[s.selectedIndex].textContent), "screen · Gamma");
    const gamma = await previewPixels(page);
    await page.selectOption("#viewer-display", {label: "screen · Raw"});
    await page.waitForFunction(() => window.huewright.shownQuery.includes("displayView=Raw"));
    await settledPreview(page);
    const raw = await previewPixels(page);
    const values = await previewValues(page, "width=4000&height=4000");
    assert.ok(raw.bytes.every((v, i) => v === (i % 4 === 3 ? 255 : eightBit(values.values[i]))), "the Raw view shows values as stored");
    assert.notDeepEqual(gamma.bytes, raw.bytes);
  } finally {
    await editor.stop();
  }

  runTool(["render", "--size", "32x16", "--quiet", "-o", "chart.png"], {cwd: folder});
  const plain = await startEditor(["--background", "chart.png"], folder);
  try {
    const page = await openEditor(browser, plain);
    assert.equal(await page.$eval("#viewer-display", (s) => s.options[s.selectedIndex].textContent), "As stored (sRGB)");
  } finally {
    await plain.stop();
  }
});
