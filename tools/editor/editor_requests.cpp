/*
 * Answers the editor's HTTP requests by handing out page files and turning the /api paths into
 * calls on the session. Handle puts a request through GateRefusal, passes it to Route only if it
 * was not refused, and adds the common headers to whatever response results. Route deals with the
 * GET paths first, then reads the body's form fields for the POST paths. Input it rejects itself
 * gets a 4xx answer on the spot, while exceptions from deeper calls become 422 or 500 in Handle.
 * Successful edits, time changes, undo and redo all answer with the session's state afterwards.
 */
#include "tools/editor/editor_requests.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <exception>

#include "tools/common/json_writer.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"
#include "tools/editor/editor_session.h"
#include "tools/editor/page_files.h"

namespace {

// Refusals and errors get these too. The headers are appended, not replaced, so a route should not
// set one of them itself. no-store matters because the same preview or state URL gives different
// answers as the user edits, and no-referrer keeps the token in the first page's address from
// being passed on.
void AddCommonHeaders(HttpResponse& response) {
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("X-Frame-Options", "DENY");
  response.headers.emplace_back("Referrer-Policy", "no-referrer");
  response.headers.emplace_back("Content-Security-Policy",
                                "default-src 'self'; img-src 'self' blob: data:; frame-ancestors 'none'");
}

HttpResponse PageFileResponse(const PageFile& file) {
  HttpResponse response;
  response.contentType = file.contentType;
  // Copied by length, so a file may contain zero bytes.
  response.body.assign(reinterpret_cast<const char*>(file.bytes), file.size);
  return response;
}

std::optional<FolderFileKind> KindNamed(const std::string& name) {
  if (name == "image") return FolderFileKind::image;
  if (name == "scene") return FolderFileKind::scene;
  if (name == "settings") return FolderFileKind::settings;
  if (name == "lut") return FolderFileKind::lut;
  return std::nullopt;
}

std::optional<PreviewView> PreviewViewNamed(const std::string& name) {
  const struct {
    const char* name;
    PreviewView view;
  } views[] = {{"graded", PreviewView::graded}, {"before", PreviewView::before}, {"ranges", PreviewView::ranges},
               {"split", PreviewView::split}, {"difference", PreviewView::difference}};
  for (const auto& entry : views) {
    if (name == entry.name) return entry.view;
  }
  return std::nullopt;
}

// The preview's query: view, gain, region, canvas size, draft and the viewer's settings; nullopt with the reason.
std::optional<PreviewRequest> ParsePreviewRequest(const std::map<std::string, std::string>& query, std::string* why) {
  // A missing parameter and an empty one both read as empty text, which the checks below treat as
  // not given.
  const auto text = [&](const char* name) {
    const auto it = query.find(name);
    return it != query.end() ? it->second : std::string();
  };
  const auto number = [&](const char* name, float fallback, float low, float high) -> std::optional<float> {
    const std::string value = text(name);
    if (value.empty()) return fallback;
    const auto parsed = ParseFloat(value);
    // The range test is negated as a whole so that NaN, which ParseFloat accepts, is refused as
    // well.
    if (!parsed || !(*parsed >= low && *parsed <= high)) return std::nullopt;
    return *parsed;
  };
  PreviewRequest asked;
  const auto view = PreviewViewNamed(text("view").empty() ? "graded" : text("view"));
  // The comma operator stores the reason first and then makes nullopt the returned value; the
  // refusals below work the same way.
  if (!view) return *why = "view must be graded, before, ranges, split or difference", std::nullopt;
  asked.view = *view;
  const auto gain = number("gain", 4.0f, 0.001f, 1000.0f);
  const auto exposure = number("exposure", 0.0f, -20.0f, 20.0f);
  const auto gamma = number("gamma", 1.0f, 0.1f, 10.0f);
  if (!gain || !exposure || !gamma) return *why = "gain 0.001 to 1000, exposure -20 to 20 stops, gamma 0.1 to 10", std::nullopt;
  asked.differenceGain = *gain;
  asked.exposureStops = *exposure;
  asked.gamma = *gamma;
  // Pairs each parameter name with the address of its field, so one loop checks both. A size that
  // is not given leaves the field at its default.
  for (const auto& [name, size] : {std::pair{"width", &asked.width}, std::pair{"height", &asked.height}}) {
    if (text(name).empty()) continue;
    const auto value = ParseInt(text(name));
    if (!value || *value < 1 || *value > 16384) return *why = "width and height are 1 to 16384", std::nullopt;
    *size = *value;
  }
  if (!text("region").empty()) {
    int corners[4] = {};
    const std::string region = text("region");  // the view below must not outlive it
    std::string_view rest = region;
    for (int i = 0; i < 4; ++i) {
      const auto comma = rest.find(',');
      const auto value = ParseInt(rest.substr(0, comma));
      // A comma must follow each of the first three numbers and none may follow the fourth.
      // "0,0,64,32" passes, "0,0,64" fails at i = 2 for want of a comma, and "0,0,64,32,1" fails
      // at i = 3 for having one.
      if (!value || (i < 3) == (comma == std::string_view::npos)) return *why = "region is left,top,right,bottom", std::nullopt;
      corners[i] = *value;
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // Refuses an empty or inverted region. Only the order of the corners is checked here, not
    // whether they lie inside the picture.
    if (corners[2] <= corners[0] || corners[3] <= corners[1]) return *why = "region is left,top,right,bottom", std::nullopt;
    asked.region = PictureRegion{corners[0], corners[1], corners[2], corners[3]};
  }
  // Only the exact text "1" turns a flag on; "true" leaves it off.
  asked.draft = text("draft") == "1";
  asked.markClipping = text("clip") == "1";
  asked.values = text("values") == "1";
  asked.display = text("display");
  asked.displayView = text("displayView");
  return asked;
}

// A JSON object with one more string field, unless the text is empty.
std::string WithField(std::string object, const char* name, const std::string& text) {
  // The object must end in its closing brace and already hold a field, since the brace is cut off
  // and a comma put in its place: {"saved":"a"} becomes {"saved":"a","note":"b"}. The name goes in
  // unescaped, the text through JsonString.
  if (text.empty()) return object;
  object.pop_back();
  return object + ",\"" + name + "\":" + JsonString(text) + "}";
}

// A missing field reads as empty, which ParseInt refuses, so a number left out ends in the same
// 400 as a malformed one.
std::string Field(const std::map<std::string, std::string>& fields, const std::string& name) {
  const auto it = fields.find(name);
  return it != fields.end() ? it->second : std::string();
}

}  // namespace

HttpResponse EditorRequests::Handle(const HttpRequest& request) {
  HttpResponse response;
  if (auto refusal = GateRefusal(request, gate_)) {
    response = std::move(*refusal);
  } else {
    try {
      // ToolError derives from std::exception, so its handler must stay first, or its errors would
      // be reported as 500 instead of 422.
      response = Route(request);
    } catch (const ToolError& error) {
      response = TextResponse(422, error.what());
    } catch (const std::exception& error) {
      response = TextResponse(500, std::string("the editor failed: ") + error.what());
    }
  }
  AddCommonHeaders(response);
  return response;
}

// The tests run in order and each match returns, so a new GET path must be placed before the check
// for POST, and a new POST path after the fields are parsed.
HttpResponse EditorRequests::Route(const HttpRequest& request) {
  const std::string& path = request.path;
  const bool get = request.method == "GET";
  if (get && (path == "/" || path == "/index.html")) {
    HttpResponse response = PageFileResponse(*FindPageFile("index.html"));
    // The address's token becomes a cookie, so the page's own requests carry it without putting it in URLs.
    response.headers.emplace_back("Set-Cookie", TokenCookieName(gate_.port) + "=" + gate_.token +
                                                    "; Path=/; HttpOnly; SameSite=Strict");
    return response;
  }
  // The browser asks for an icon with no token; an empty one keeps its console clean.
  if (get && path == "/favicon.ico") {
    HttpResponse icon;
    icon.status = 204;
    return icon;
  }
  // Settles GET paths of a single segment. "/api/state" has a second slash and goes on to the
  // tests below.
  if (get && path.size() > 1 && path.find('/', 1) == std::string::npos) {
    if (const PageFile* file = FindPageFile(path.substr(1))) return PageFileResponse(*file);
    return TextResponse(404, "no such page file");
  }
  if (get && path == "/api/layout") return JsonResponse(session_.LayoutJson());
  if (get && path == "/api/state") return JsonResponse(session_.StateJson());
  if (get && path == "/api/files") {
    // A missing kind and an unknown one both end as nullopt and share one answer.
    const auto kind = request.query.count("kind") ? KindNamed(request.query.at("kind")) : std::nullopt;
    if (!kind) return TextResponse(400, "kind must be image, scene, settings or lut");
    std::string json = "[";
    // A size above 1 means a name already follows the bracket, so commas fall only between names;
    // an empty list gives [].
    for (const std::string& name : session_.Files().List(*kind)) json += (json.size() > 1 ? "," : "") + JsonString(name);
    return JsonResponse(json + "]");
  }
  if (get && path == "/api/preview") {
    std::string why;
    const auto asked = ParsePreviewRequest(request.query, &why);
    if (!asked) return TextResponse(400, why);
    // Only the pixel buffer is moved out below, so the preview's other fields can still be read
    // for the headers.
    Preview preview = session_.RenderPreview(*asked);
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = std::move(preview.rgba);
    // The body is bare pixel bytes, so the page needs the size to split it into rows. These are
    // the values the preview came back with, which need not be those asked for.
    response.headers.emplace_back("X-Preview-Width", std::to_string(preview.width));
    response.headers.emplace_back("X-Preview-Height", std::to_string(preview.height));
    response.headers.emplace_back("X-Preview-Region", std::to_string(preview.region.left) + "," +
                                                          std::to_string(preview.region.top) + "," +
                                                          std::to_string(preview.region.right) + "," +
                                                          std::to_string(preview.region.bottom));
    response.headers.emplace_back("X-Preview-Generation", std::to_string(preview.generation));
    response.headers.emplace_back("X-Preview-Draft", preview.draft ? "1" : "0");
    response.headers.emplace_back("X-Clipped", std::to_string(preview.clips.aboveOne) + "," + std::to_string(preview.clips.belowZero));
    // Truncated to whole milliseconds: 0.0129 seconds is sent as 12.
    response.headers.emplace_back("X-Render-Milliseconds", std::to_string(static_cast<int>(preview.seconds * 1000.0)));
    return response;
  }
  if (get && path == "/api/pixel") {
    const auto x = ParseInt(request.query.count("x") ? request.query.at("x") : std::string());
    const auto y = ParseInt(request.query.count("y") ? request.query.at("y") : std::string());
    if (!x || !y) return TextResponse(400, "give the pixel's x and y");
    const int column = *x, row = *y;
    const auto readout = session_.ReadPixel(column, row);
    // Coordinates that are valid integers may still miss the picture; the session decides that and
    // returns nothing.
    if (!readout) return TextResponse(400, "the pixel lies outside the picture");
    const auto values = [](const float* rgba) {
      std::string text = "[";
      // JsonNumber writes null for NaN and infinities, so the answer stays valid JSON whatever the
      // pixel holds.
      for (int c = 0; c < 4; ++c) text += (c ? "," : "") + JsonNumber(rgba[c]);
      return text + "]";
    };
    return JsonResponse("{\"x\":" + std::to_string(column) + ",\"y\":" + std::to_string(row) + ",\"before\":" +
                        values(readout->before) + ",\"after\":" + values(readout->after) + "}");
  }
  // GET requests that matched nothing above end here, as do other methods; the rest of the
  // function sees only POST.
  if (request.method != "POST") return TextResponse(404, "no such page");

  // Parsed before the path is looked at, so a malformed body gets 400 even when the path is
  // unknown.
  const auto fields = ParseFormFields(request.body, kMaxFormFields);
  if (!fields) return TextResponse(400, "malformed form fields");
  if (path == "/api/edit") {
    UserEdit edit;
    const auto control = ParseInt(Field(*fields, "control"));
    if (!control) return TextResponse(400, "give the control's ID");
    edit.control = *control;
    edit.action = Field(*fields, "action");
    edit.value = Field(*fields, "value");
    edit.gesture = Field(*fields, "gesture");
    edit.autoKey = Field(*fields, "autokey") == "1";
    std::string why, note;
    // On failure why becomes the answer; on success a note, if there is one, is added to the
    // state.
    if (!session_.Edit(edit, &why, &note)) return TextResponse(400, why);
    return JsonResponse(WithField(session_.StateJson(), "note", note));
  }
  if (path == "/api/time") {
    const auto time = ParseInt(Field(*fields, "time"));
    if (!time) return TextResponse(400, "give the time in ticks");
    std::string why;
    if (!session_.SetTime(*time, &why)) return TextResponse(400, why);
    return JsonResponse(session_.StateJson());
  }
  if (path == "/api/undo") {
    session_.Undo();
    return JsonResponse(session_.StateJson());
  }
  if (path == "/api/redo") {
    session_.Redo();
    return JsonResponse(session_.StateJson());
  }
  if (path == "/api/save-scene" || path == "/api/save-grade" || path == "/api/export-lut") {
    // The path is one of the three tested above, so whatever is neither scene nor grade is the LUT
    // export.
    const FolderFileKind kind = path == "/api/save-scene"   ? FolderFileKind::scene
                                : path == "/api/save-grade" ? FolderFileKind::settings
                                                            : FolderFileKind::lut;
    std::string why;
    // The target carries an open folder and a name within it, which the check below uses together
    // instead of looking the whole path up again.
    const auto target = session_.Files().ResolveForWriting(Field(*fields, "name"), kind, &why);
    if (!target) return TextResponse(400, why);
    // The page asks the user before a save replaces a file (an answer, not an error, which the browser would
    // log); only the question depends on this look, the write itself never follows what it finds.
    struct stat existing {};
    // With replace=1 the look is skipped altogether. Because links are not followed, a symbolic
    // link counts as an existing file even when what it points to is gone.
    if (Field(*fields, "replace") != "1" &&
        fstatat(target->folder.Descriptor(), target->name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      return JsonResponse("{\"exists\":" + JsonString(target->relative) + "}");
    }
    // If a save throws, the answer below is never built and Handle reports the error, so "saved"
    // is sent only after the call has returned.
    if (kind == FolderFileKind::scene) {
      session_.SaveScene(*target);
    } else if (kind == FolderFileKind::settings) {
      session_.SaveGrade(*target);
    } else {
      session_.ExportLut(*target);
    }
    // The name as the page gave it, which was checked to lie inside the folder; a scene also says what it leaves
    // out.
    const std::string note = kind == FolderFileKind::scene ? session_.SceneOmissionsNote(target->relative) : "";
    // For a grade or a LUT the note is empty and WithField leaves the object as it is.
    return JsonResponse(WithField("{\"saved\":" + JsonString(target->relative) + "}", "note", note));
  }
  return TextResponse(404, "no such request");
}
