// The editor's page in a real browser: the panel as the template lays it out, edits that reach the map as the
// host's user edits, the live preview against the tool's own eval and render, history, saving and safety.
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {eightBit, launchBrowser, listedItems, listedValue, openEditor, previewPixels, runTool, scratchFolder,
        settledPreview, startEditor, editorOnChart} from "./editor_support.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });


async function typeNumber(page, id, text) {
  await page.fill(`#control-${id}`, text);
  await page.press(`#control-${id}`, "Enter");
  await page.waitForFunction(([id, text]) => {
    const control = window.huewright.state.controls.find((c) => c.id === id);
    return control && Math.abs(control.value - Number(text)) < 1e-6;
  }, [id, text]);
}

function controlState(page, id) {
  return page.evaluate((id) => window.huewright.state.controls.find((c) => c.id === id), id);
}

async function saveScene(page, name) {
  await page.fill("#scene-name", name);
  await page.click("#save-scene");
  await page.waitForFunction((name) => document.getElementById("status").textContent === "saved " + name, name);
}

function request(editor, {method = "GET", path: target = "/", headers = {}, body}) {
  return new Promise((resolve, reject) => {
    const req = http.request({host: "127.0.0.1", port: editor.address.port, method, path: target,
                              headers: {Host: editor.address.host, ...headers}}, (res) => {
      res.resume();
      res.on("end", () => resolve(res.statusCode));
    });
    req.on("error", reject);
    req.end(body);
  });
}

test("the page needs the token, the loopback Host and its own Origin", async () => {
  const {editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    assert.equal(await page.title(), "background.png — Huewright editor");
    assert.equal(new URL(page.url()).search, "", "the token leaves the address once it is a cookie");
    const cookies = await page.context().cookies();
    assert.deepEqual(cookies.map(c => [c.name, c.httpOnly, c.sameSite]),
                     [["huewright_token_" + editor.address.port, true, "Strict"]]);
    // After a reload from the cleaned address the page still works, from the cookie alone.
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === "1");
    const stranger = await browser.newPage();
    const refused = await stranger.goto(editor.origin + "/");
    assert.equal(refused.status(), 403, "no token");
    await stranger.close();

    const cookie = {Cookie: "huewright_token_" + editor.address.port + "=" + editor.token};
    assert.equal(await request(editor, {path: "/?token=" + editor.token}), 200);
    assert.equal(await request(editor, {path: "/?token=" + "0".repeat(32)}), 403, "wrong token");
    assert.equal(await request(editor, {path: "/api/state", headers: {...cookie, Host: "evil.example:" + editor.address.port}}), 403,
                 "foreign Host");
    const edit = {method: "POST", path: "/api/edit", body: "control=1006&action=number&value=0.5",
                  headers: {...cookie, "Content-Type": "application/x-www-form-urlencoded"}};
    assert.equal(await request(editor, {...edit, headers: {...edit.headers, Origin: "http://evil.example"}}), 403, "foreign Origin");
    assert.equal(await request(editor, edit), 403, "no Origin");
    assert.equal(await request(editor, {...edit, headers: {...edit.headers, Origin: editor.origin}}), 200);
  } finally {
    await editor.stop();
  }
});

test("controls sit where dialog template 1041 puts them, in its tab order, with the string table's items", async () => {
  const {folder, editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    // Dialog units of the template; MS Sans Serif 8 makes 6 x 13 pixels the base units.
    const template = {1042: [100, 8, 102, 12], 1046: [42, 179, 22, 14], 1016: [66, 181, 22, 10], 1017: [89, 181, 7, 10],
                      1008: [41, 148, 170, 11], 1006: [165, 330, 35, 10], 1069: [73, 312, 22, 10], 1640: [205, 9, 8, 8]};
    for (const [id, [x, y, cx, cy]] of Object.entries(template)) {
      const box = await page.evaluate((id) => {
        const panel = document.getElementById("panel").getBoundingClientRect();
        const r = document.getElementById("control-" + id).getBoundingClientRect();
        return [r.left - panel.left, r.top - panel.top, r.width, r.height];
      }, id);
      assert.deepEqual(box, [Math.round(x * 6 / 4), Math.round(y * 13 / 8), Math.round(cx * 6 / 4), Math.round(cy * 13 / 8)],
                       `control ${id}`);
    }
    const listing = runTool(["params"], {cwd: folder});
    const lists = {1004: "globalOperation", 1000: "redOperation", 1005: "redSource"};
    for (const [id, name] of Object.entries(lists)) {
      const options = await page.$$eval(`#control-${id} option`, (options) => options.map((o) => o.textContent));
      assert.deepEqual(options, listedItems(listing, name), name);
    }
    assert.equal(await page.textContent("#rollout-title"), "Huewright Parameters 0.81b");

    await page.focus("#control-1042");
    const order = [];
    for (let i = 0; i < 9; ++i) {
      order.push(await page.evaluate(() => Number(document.activeElement.closest("[data-id]").dataset.id)));
      await page.keyboard.press("Tab");
    }
    // The template's tab stops in its order, with the colour swatches (which it leaves out) reachable among them.
    assert.deepEqual(order, [1042, 1041, 1043, 1044, 1045, 1004, 1000, 1005, 1001]);
  } finally {
    await editor.stop();
  }
});

test("typed and dragged numbers change the block and the preview, which matches eval and a render of the saved scene", async () => {
  const {folder, editor} = await editorOnChart("160x120");
  try {
    const page = await openEditor(browser, editor);
    await typeNumber(page, 1032, "0.05");  // input levels' low
    const box = await page.locator("#control-1035").boundingBox();  // the gamma spinner
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 - 30, {steps: 15});
    await page.mouse.up();
    await settledPreview(page);
    const gamma = (await controlState(page, 1035)).value;
    assert.ok(gamma > 1.05, `dragging up raises the gamma (${gamma})`);
    assert.equal((await controlState(page, 1034)).value, gamma, "the edit field shows the spinner's value");
    await page.selectOption("#control-1004", {index: 3});  // Multiply
    await settledPreview(page);

    await saveScene(page, "typed.hws");
    const listing = runTool(["params", "--scene", "typed.hws"], {cwd: folder});
    assert.equal(Number(listedValue(listing, "inputLow")), 0.05);
    assert.equal(Math.fround(Number(listedValue(listing, "inputGamma"))), Math.fround(gamma));
    assert.match(listedValue(listing, "globalOperation"), /^3 /);

    const graded = await previewPixels(page);
    await page.click("#view-before");
    await settledPreview(page);
    const original = await previewPixels(page);
    await page.click("#view-graded");
    assert.notDeepEqual(graded.bytes, original.bytes, "the before view shows the picture ungraded");

    // Each pixel of the preview is the map's colour for that pixel of the background (8-bit PNG, so exact).
    const spots = [[3, 4], [40, 10], [80, 60], [120, 90], [159, 119]];
    const lines = spots.map(([x, y]) => {
      const i = (y * original.width + x) * 4;
      const rgba = original.bytes.slice(i, i + 4).map((v) => v / 255);
      return rgba.join(" ") + "  0 1 0 1  0 0 1 1";
    });
    const evaluated = runTool(["eval", "--scene", "typed.hws"], {cwd: folder, input: lines.join("\n") + "\n"})
                        .trim().split("\n").map((line) => line.trim().split(/\s+/).map(Number));
    spots.forEach(([x, y], n) => {
      const i = (y * graded.width + x) * 4;
      assert.deepEqual(graded.bytes.slice(i, i + 4), evaluated[n].map(eightBit), `pixel ${x},${y}`);
    });

    // The saved scene renders the preview's picture at the preview's size, and the range view the tool's.
    await page.click("#view-ranges");
    await settledPreview(page);
    const ranges = await previewPixels(page);
    for (const [view, shown] of [["graded", graded], ["ranges", ranges]]) {
      runTool(["render", "--scene", "typed.hws", "--size", `${shown.width}x${shown.height}`, "--view", view, "--quiet",
               "-o", view + ".png"], {cwd: folder});
      const rendered = await page.evaluate(async (png) => {
        const image = new Image();
        image.src = "data:image/png;base64," + png;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        return Array.from(context.getImageData(0, 0, image.width, image.height).data);
      }, fs.readFileSync(path.join(folder, view + ".png")).toString("base64"));
      assert.equal(rendered.length, shown.bytes.length);
      assert.ok(rendered.every((v, i) => v === shown.bytes[i]), `the ${view} render of the saved scene differs from the preview`);
    }
    assert.notDeepEqual(ranges.bytes, graded.bytes);
  } finally {
    await editor.stop();
  }
});

test("a picked tint colour sets its tint and strength, and typed numbers recolour the swatch", async () => {
  const {folder, editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    await page.fill("#control-1047", "#00ff00");  // the shadows swatch
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1022).text === "1.000");
    assert.equal((await controlState(page, 1020)).text, "0.333");
    await typeNumber(page, 1022, "0.5");  // the shadows strength
    const swatch = (await controlState(page, 1047)).color;
    [0.5, 1, 0.5, 1].forEach((v, i) => assert.ok(Math.abs(swatch[i] - v) < 1e-6, `swatch ${swatch}`));
    assert.equal(await page.inputValue("#control-1047"), "#80ff80");
    await saveScene(page, "tint.hws");
    const listing = runTool(["params", "--scene", "tint.hws"], {cwd: folder});
    listedValue(listing, "lowTint").split(",").map(Number).forEach((v, i) => assert.ok(Math.abs(v - [0.5, 1, 0.5][i]) < 1e-6));
    assert.ok(Math.abs(Number(listedValue(listing, "lowTintValue")) - 1 / 3) < 1e-6);
    assert.equal(Number(listedValue(listing, "lowTintStrength")), 0.5);
  } finally {
    await editor.stop();
  }
});

test("undo and redo step through the edits, a drag undoes as one", async () => {
  const {editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    await typeNumber(page, 1006, "0.25");
    await typeNumber(page, 1006, "0.5");
    await page.click("#undo");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "0.250");
    await page.keyboard.press("Control+z");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "1.000");
    assert.equal(await page.isDisabled("#undo"), true);
    await page.click("#redo");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "0.250");

    const box = await page.locator("#control-1007").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y - 20, {steps: 10});
    await page.mouse.up();
    await settledPreview(page);
    assert.notEqual((await controlState(page, 1006)).text, "0.250");
    await page.click("#undo");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "0.250");
  } finally {
    await editor.stop();
  }
});

test("a map button takes a picture from the editor's folder, or none", async () => {
  const {folder, editor} = await editorOnChart("64x48");
  try {
    runTool(["render", "--size", "8x8", "--quiet", "-o", "overlay.png"], {cwd: folder});
    const page = await openEditor(browser, editor);
    await page.click("#control-1043");  // the foreground's map button
    // The chooser lists the folder once its answer arrives; all entries land in one go.
    await page.waitForSelector("#map-choices button");
    const choices = await page.$$eval("#map-choices button", (buttons) => buttons.map((b) => b.textContent));
    assert.deepEqual(choices, ["None", "background.png", "overlay.png"]);
    await page.click("#map-choices button:text-is('overlay.png')");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1043).text !== "None");
    await saveScene(page, "overlay.hws");
    // The scene names the folder's picture instead of holding its pixels, and loading it reads the file again.
    assert.equal(listedValue(runTool(["params", "--scene", "overlay.hws"], {cwd: folder}), "map2"), "Image file 8x8");
    await page.click("#control-1043");
    await page.click("#map-choices button:text-is('None')");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1043).text === "None");
  } finally {
    await editor.stop();
  }
});

test("two tabs edit one map, one edit at a time, and each follows the other's edits", async () => {
  const {editor} = await editorOnChart("64x48");
  try {
    const [first, second] = [await openEditor(browser, editor), await openEditor(browser, editor)];
    await Promise.all([typeNumber(first, 1032, "0.1"), typeNumber(second, 1062, "0.9")]);
    for (const page of [first, second]) {
      await page.waitForFunction(() => {
        const value = (id) => window.huewright.state.controls.find((c) => c.id === id).text;
        return value(1032) === "0.100" && value(1062) === "0.900";
      });
      await settledPreview(page);
    }
    const [a, b] = [await previewPixels(first), await previewPixels(second)];
    assert.deepEqual(a.bytes, b.bytes, "both tabs show the same preview");
  } finally {
    await editor.stop();
  }
});

test("SIGTERM with unsaved edits leaves an autosave scene beside the background", async () => {
  const {folder, editor} = await editorOnChart("64x48");
  const page = await openEditor(browser, editor);
  await typeNumber(page, 1006, "0.375");
  await page.close();
  const {code} = await editor.stop();
  assert.equal(code, 0, editor.errors());
  const autosave = path.join(folder, "background.autosave.hws");
  assert.match(editor.output(), new RegExp("unsaved edits written to " + autosave));
  assert.equal(Number(listedValue(runTool(["params", "--scene", autosave]), "blend")), 0.375);
});

test("a one-megapixel preview with every stage active follows a drag and each edit (latency measured)", async () => {
  const {editor} = await editorOnChart("1000x1000", ["--preset", "demo", "--set", "masterTintValue=0.55", "--set",
                                                 "masterTintStrength=0.2", "--set", "hueOffsetMaster=0.01"]);
  try {
    const page = await openEditor(browser, editor);
    assert.deepEqual(await page.evaluate(() => [window.huewright.layout.preview.width, window.huewright.layout.preview.height]),
                     [1000, 1000]);
    // A drag sends many edits; the preview ends on the newest without drawing every one.
    await page.evaluate(() => { window.huewright.previewsDrawn = 0; });
    const box = await page.locator("#control-1007").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + 60, {steps: 40});
    await page.mouse.up();
    const shown = await settledPreview(page);
    const drawn = await page.evaluate(() => window.huewright.previewsDrawn);
    assert.equal(shown, await page.evaluate(() => window.huewright.state.generation));
    assert.ok(drawn >= 1 && drawn <= 41, `previews drawn during the drag: ${drawn}`);

    await page.evaluate(() => { window.huewright.latencies = []; window.huewright.timings = []; });
    for (let i = 0; i < 15; ++i) {
      await typeNumber(page, 1006, String(0.5 + i / 40));
      await settledPreview(page);
    }
    const latencies = (await page.evaluate(() => window.huewright.latencies)).sort((a, b) => a - b);
    assert.ok(latencies.length >= 10);
    const median = latencies[Math.floor(latencies.length / 2)];
    console.log(`edit-to-preview latency, 1000x1000 preview, every stage active: median ${median.toFixed(1)} ms, ` +
                `fastest ${latencies[0].toFixed(1)} ms, slowest ${latencies[latencies.length - 1].toFixed(1)} ms ` +
                `(${latencies.length} edits; previews drawn during a 40-step drag: ${drawn})`);
    const timings = await page.evaluate(() => window.huewright.timings);
    const middle = (key) => timings.map((t) => t[key]).sort((a, b) => a - b)[Math.floor(timings.length / 2)].toFixed(1);
    console.log(`  medians: edit answered ${middle("edit")} ms, render ${middle("render")} ms, preview headers ` +
                `${middle("previewHeaders")} ms, preview body ${middle("previewBody")} ms, drawing ${middle("draw")} ms`);
  } finally {
    await editor.stop();
  }
});
