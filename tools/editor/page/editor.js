// The page is a view of the panel the editor holds open: every user action goes to the server as the host's user
// edit of that control, and the page redraws every control from the state the server reads back from the panel.
"use strict";

// The address's token has become this page's cookie by now: keep it out of the address bar and the history.
if (new URLSearchParams(location.search).has("token")) history.replaceState(null, "", location.pathname);

const huewright = {
  layout: null,
  state: null,
  view: "graded",
  shownGeneration: 0,
  latencies: [],       // milliseconds from an edit leaving the page to its preview on screen
  timings: [],
  editSentAt: new Map(),  // generation -> time its edit was sent
};
window.huewright = huewright;

const panel = document.getElementById("panel");
const canvas = document.getElementById("preview");
const statusLine = document.getElementById("status");
const controls = new Map();  // control ID -> {item, element}

function say(text) { statusLine.textContent = text; }

async function post(path, fields) {
  const response = await fetch(path, {
    method: "POST",
    headers: {"Content-Type": "application/x-www-form-urlencoded"},
    body: new URLSearchParams(fields).toString(),
  });
  if (!response.ok) throw new Error(await response.text());
  return response.json();
}

// ---- edits: one in flight; while it is, only the newest edit of each control waits ----
let editInFlight = false;
const waitingEdits = new Map();
let gestureCounter = 0;
huewright.editsPending = () => editInFlight || waitingEdits.size > 0;

function sendEdit(control, action, value, gesture = "") {
  waitingEdits.delete(control);
  waitingEdits.set(control, {control, action, value, gesture});
  pumpEdits();
}

async function pumpEdits() {
  if (editInFlight || waitingEdits.size === 0) return;
  const [control, edit] = waitingEdits.entries().next().value;
  waitingEdits.delete(control);
  editInFlight = true;
  const sentAt = performance.now();
  try {
    const state = await post("/api/edit", {control: String(edit.control), action: edit.action, value: edit.value, gesture: edit.gesture});
    huewright.editSentAt.set(state.generation, sentAt);
    huewright.editAnsweredAt = performance.now() - sentAt;
    applyState(state);
  } catch (error) {
    say("refused: " + error.message);
    refreshState();
  } finally {
    editInFlight = false;
    pumpEdits();
  }
}

// ---- state ----
function applyState(state) {
  huewright.state = state;
  for (const control of state.controls) {
    const entry = controls.get(control.id);
    if (entry) showControl(entry, control);
  }
  document.getElementById("undo").disabled = !state.canUndo;
  document.getElementById("redo").disabled = !state.canRedo;
  requestPreview();
}

async function refreshState() {
  const response = await fetch("/api/state");
  if (response.ok) applyState(await response.json());
}

function hexOf(color) {
  const byte = (v) => Math.round(Math.min(1, Math.max(0, v)) * 255).toString(16).padStart(2, "0");
  return "#" + byte(color[0]) + byte(color[1]) + byte(color[2]);
}

function showControl(entry, control) {
  const element = entry.element;
  switch (entry.item.kind) {
    case "edit":
      if (document.activeElement !== element || !element.dataset.typing) element.value = control.text;
      element.dataset.value = control.value;
      break;
    case "spinner": element.dataset.value = control.value; break;
    case "swatch":
      element.value = hexOf(control.color);
      element.dataset.color = control.color.join(",");
      break;
    case "list": element.selectedIndex = control.selection; break;
    case "check": element.querySelector("input").checked = control.checked; break;
    case "mapbutton": case "button": element.textContent = control.text; element.title = control.text; break;
  }
}

// ---- the panel, built from the dialog template's items ----
function place(element, item) {
  element.style.left = item.x + "px";
  element.style.top = item.y + "px";
  element.style.width = item.width + "px";
  element.style.height = item.height + "px";
  element.dataset.id = item.id;
  element.dataset.kind = item.kind;
  if (item.id > 0) element.id = "control-" + item.id;
  return element;
}

function focusable(element, item) {
  if (!item.tabStop) element.tabIndex = -1;
  return element;
}

function spinnerOf(item) {
  // The spinner that shares the edit field's parameter, for arrow keys in the field.
  return huewright.layout.items.find((other) => other.kind === "spinner" && other.parameter && item.parameter &&
                                               other.parameter.name === item.parameter.name);
}

function currentValue(item) {
  const state = huewright.state && huewright.state.controls.find((c) => c.id === item.id);
  return state && typeof state.value === "number" ? state.value : 0;
}

function clampToParameter(item, value) {
  const p = item.parameter;
  if (!p || p.low === undefined) return value;
  return Math.min(p.high, Math.max(p.low, value));
}

function buildEdit(item) {
  const input = focusable(place(document.createElement("input"), item), item);
  input.type = "text";
  input.className = "edit";
  input.spellcheck = false;
  input.setAttribute("aria-label", item.parameter ? item.parameter.name : "field " + item.id);
  const commit = () => {
    delete input.dataset.typing;
    const value = Number(input.value.trim());
    if (input.value.trim() === "" || !Number.isFinite(value)) { refreshState(); return; }
    sendEdit(item.id, "number", String(value));
  };
  input.addEventListener("input", () => { input.dataset.typing = "1"; });
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") { event.preventDefault(); commit(); }
    else if (event.key === "Escape") { delete input.dataset.typing; refreshState(); }
    else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      const scale = item.parameter ? item.parameter.scale : 0.1;
      const step = (event.key === "ArrowUp" ? 1 : -1) * scale * (event.shiftKey ? 10 : 1);
      sendEdit(item.id, "number", String(clampToParameter(item, currentValue(item) + step)));
    }
  });
  input.addEventListener("change", () => { if (input.dataset.typing) commit(); });
  return input;
}

function buildSpinner(item) {
  const spinner = place(document.createElement("div"), item);
  spinner.className = "spinner";
  spinner.setAttribute("aria-hidden", "true");
  spinner.innerHTML = '<div class="up"></div><div class="down"></div>';
  const scale = item.parameter ? item.parameter.scale : 0.1;
  let drag = null;
  spinner.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    spinner.setPointerCapture(event.pointerId);
    const up = event.target.classList.contains("up");
    drag = {startY: event.clientY, start: currentValue(item), moved: false, up, gesture: "drag-" + (++gestureCounter)};
  });
  const follow = (event) => {
    const pixels = drag.startY - event.clientY;
    if (Math.abs(pixels) < 1 && !drag.moved) return;
    drag.moved = true;
    sendEdit(item.id, "number", String(clampToParameter(item, drag.start + pixels * scale)), drag.gesture);
  };
  spinner.addEventListener("pointermove", (event) => { if (drag) follow(event); });
  // The release sends where the drag ended, even when the browser has not yet delivered the last move.
  const finish = (event) => {
    if (drag && drag.moved) follow(event);
    if (drag && !drag.moved) {
      sendEdit(item.id, "number", String(clampToParameter(item, drag.start + (drag.up ? scale : -scale))));
    }
    drag = null;
  };
  spinner.addEventListener("pointerup", finish);
  spinner.addEventListener("pointercancel", () => { drag = null; });
  return spinner;
}

function buildList(item) {
  const select = focusable(place(document.createElement("select"), item), item);
  // The template's height is the opened list's; the closed list is one line high.
  select.style.height = Math.min(item.height, Math.round(huewright.layout.baseUnits.height * 1.6)) + "px";
  for (const text of item.items || []) select.add(new Option(text));
  select.setAttribute("aria-label", item.parameter ? item.parameter.name : "list " + item.id);
  select.addEventListener("change", () => sendEdit(item.id, "list", String(select.selectedIndex)));
  return select;
}

function buildSwatch(item) {
  const input = focusable(place(document.createElement("input"), item), item);
  input.type = "color";
  input.className = "swatch";
  input.setAttribute("aria-label", item.parameter ? item.parameter.name : "colour " + item.id);
  let gesture = "";
  const pick = (final) => {
    const hex = input.value;
    const channel = (i) => String(parseInt(hex.substr(1 + 2 * i, 2), 16) / 255);
    const alpha = (input.dataset.color || "0,0,0,1").split(",")[3] || "1";
    if (!gesture) gesture = "pick-" + (++gestureCounter);
    sendEdit(item.id, "color", [channel(0), channel(1), channel(2), alpha].join(","), gesture);
    if (final) gesture = "";
  };
  input.addEventListener("input", () => pick(false));
  input.addEventListener("change", () => pick(true));
  return input;
}

function buildCheck(item) {
  const label = place(document.createElement("label"), item);
  label.className = "check" + (item.textLeft ? " text-left" : "");
  const box = focusable(document.createElement("input"), item);
  box.type = "checkbox";
  box.setAttribute("aria-label", item.text || (item.parameter ? item.parameter.name : "check " + item.id));
  label.append(box);
  if (item.text) label.append(document.createTextNode(item.text));
  box.addEventListener("change", () => sendEdit(item.id, "check", box.checked ? "1" : "0"));
  return label;
}

function buildMapButton(item) {
  const button = focusable(place(document.createElement("button"), item), item);
  button.type = "button";
  button.className = item.kind;
  button.textContent = item.text;
  if (item.kind === "mapbutton") button.addEventListener("click", () => chooseMap(item));
  return button;
}

function buildStatic(item) {
  const text = place(document.createElement("div"), item);
  text.className = "static";
  text.style.textAlign = item.align;
  text.textContent = item.text;
  return text;
}

function buildGroup(item) {
  const group = place(document.createElement("div"), item);
  group.className = "group";
  const title = document.createElement("span");
  title.textContent = item.text;
  group.append(title);
  return group;
}

const builders = {edit: buildEdit, spinner: buildSpinner, list: buildList, swatch: buildSwatch, check: buildCheck,
                  mapbutton: buildMapButton, button: buildMapButton, static: buildStatic, group: buildGroup};

function buildPanel(layout) {
  document.getElementById("rollout-title").textContent = layout.title;
  panel.style.width = layout.width + "px";
  panel.style.height = layout.height + "px";
  // The template's order is the tab order.
  for (const item of layout.items) {
    const build = builders[item.kind];
    if (!build) continue;
    const element = build(item);
    panel.append(element);
    controls.set(item.id, {item, element});
  }
  canvas.width = layout.preview.width;
  canvas.height = layout.preview.height;
}

// ---- map buttons: a picture from the editor's folder, or none ----
async function chooseMap(item) {
  const chooser = document.getElementById("map-chooser");
  const list = document.getElementById("map-choices");
  list.replaceChildren();
  const names = await (await fetch("/api/files?kind=image")).json();
  for (const name of ["", ...names]) {
    const entry = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = name || "None";
    button.addEventListener("click", () => { chooser.hidden = true; sendEdit(item.id, "map", name); });
    entry.append(button);
    list.append(entry);
  }
  chooser.hidden = false;
  list.querySelector("button").focus();
}
document.getElementById("map-cancel").addEventListener("click", () => { document.getElementById("map-chooser").hidden = true; });
document.getElementById("map-chooser").addEventListener("keydown", (event) => {
  if (event.key === "Escape") document.getElementById("map-chooser").hidden = true;
});

// ---- the preview: one render asked for at a time, always of the newest settings ----
let previewInFlight = false;

async function requestPreview() {
  if (previewInFlight || !huewright.state) return;
  const generation = huewright.state.generation;
  const view = huewright.view;
  if (generation === huewright.shownGeneration && view === huewright.shownView) return;
  previewInFlight = true;
  try {
    const askedAt = performance.now();
    const response = await fetch(`/api/preview?generation=${generation}&view=${view}`);
    const answeredAt = performance.now();
    if (response.status === 409) {
      previewInFlight = false;
      await refreshState();
      return;
    }
    if (!response.ok) throw new Error(await response.text());
    const width = Number(response.headers.get("X-Preview-Width"));
    const height = Number(response.headers.get("X-Preview-Height"));
    const shown = Number(response.headers.get("X-Preview-Generation"));
    const bytes = new Uint8ClampedArray(await response.arrayBuffer());
    const receivedAt = performance.now();
    if (canvas.width !== width || canvas.height !== height) { canvas.width = width; canvas.height = height; }
    canvas.getContext("2d").putImageData(new ImageData(bytes, width, height), 0, 0);
    huewright.shownGeneration = shown;
    huewright.previewsDrawn = (huewright.previewsDrawn || 0) + 1;
    huewright.shownView = view;
    const sentAt = huewright.editSentAt.get(shown);
    if (sentAt !== undefined) {
      const latency = performance.now() - sentAt;
      huewright.latencies.push(latency);
      // Where the time went, for the README's figure.
      huewright.timings.push({edit: huewright.editAnsweredAt, render: Number(response.headers.get("X-Render-Milliseconds")),
                              previewHeaders: answeredAt - askedAt, previewBody: receivedAt - answeredAt,
                              draw: performance.now() - receivedAt, total: latency});
      huewright.editSentAt.clear();
      say(`preview ${Math.round(latency)} ms after the edit (render ${response.headers.get("X-Render-Milliseconds")} ms)`);
    }
    document.getElementById("preview-info").textContent =
      `${width} × ${height} · ${view === "graded" ? "after" : view} · edit ${shown}` + (huewright.state.unsaved ? " · unsaved" : "");
  } catch (error) {
    say("preview failed: " + error.message);
    // Not asked again until the settings or the view change.
    huewright.shownGeneration = generation;
    huewright.shownView = view;
  } finally {
    previewInFlight = false;
  }
  requestPreview();
}

function setView(view) {
  huewright.view = view;
  for (const button of document.querySelectorAll("#views .view")) {
    button.setAttribute("aria-pressed", String(button.id === "view-" + view));
  }
  requestPreview();
}
for (const view of ["graded", "before", "split", "difference", "ranges"]) {
  document.getElementById("view-" + view).addEventListener("click", () => setView(view));
}

// ---- history and saving ----
async function stepHistory(which) {
  try { applyState(await post("/api/" + which, {})); } catch (error) { say(which + " failed: " + error.message); }
}
document.getElementById("undo").addEventListener("click", () => stepHistory("undo"));
document.getElementById("redo").addEventListener("click", () => stepHistory("redo"));
document.addEventListener("keydown", (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.target.matches("input[type=text]")) return;
  const key = event.key.toLowerCase();
  if (key === "z" && !event.shiftKey) { event.preventDefault(); stepHistory("undo"); }
  else if (key === "y" || (key === "z" && event.shiftKey)) { event.preventDefault(); stepHistory("redo"); }
});

// Each writes one file inside the editor's folder, named in the field beside its button.
for (const [button, field, request] of [["save-scene", "scene-name", "save-scene"], ["save-grade", "grade-name", "save-grade"],
                                         ["export-lut", "lut-name", "export-lut"]]) {
  document.getElementById(button).addEventListener("click", async () => {
    say("writing…");
    try {
      const saved = await post("/api/" + request, {name: document.getElementById(field).value.trim()});
      say("saved " + saved.saved);
      refreshState();
    } catch (error) { say("not saved: " + error.message); }
  });
}

// ---- start, and follow edits made in other tabs ----
async function start() {
  const layout = await (await fetch("/api/layout")).json();
  huewright.layout = layout;
  buildPanel(layout);
  await refreshState();
  setInterval(() => { if (!editInFlight && waitingEdits.size === 0) refreshState(); }, 1500);
  document.body.dataset.ready = "1";
}
start().catch((error) => say("the editor could not start: " + error.message));
