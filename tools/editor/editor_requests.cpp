#include "tools/editor/editor_requests.h"

#include <exception>

#include "tools/editor/editor_session.h"
#include "tools/editor/json_text.h"
#include "tools/editor/page_files.h"
#include "tools/tool_error.h"
#include "tools/value_text.h"

namespace {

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
  if (get && path.size() > 1 && path.find('/', 1) == std::string::npos) {
    if (const PageFile* file = FindPageFile(path.substr(1))) return PageFileResponse(*file);
    return TextResponse(404, "no such page file");
  }
  if (get && path == "/api/layout") return JsonResponse(session_.LayoutJson());
  if (get && path == "/api/state") return JsonResponse(session_.StateJson());
  if (get && path == "/api/files") {
    const auto kind = request.query.count("kind") ? KindNamed(request.query.at("kind")) : std::nullopt;
    if (!kind) return TextResponse(400, "kind must be image, scene, settings or lut");
    std::string json = "[";
    for (const std::string& name : session_.Files().List(*kind)) json += (json.size() > 1 ? "," : "") + JsonString(name);
    return JsonResponse(json + "]");
  }
  if (get && path == "/api/preview") {
    const auto it = request.query.find("generation");
    const auto generation = it != request.query.end() ? ParseInt(it->second) : std::nullopt;
    if (!generation || *generation < 0) return TextResponse(400, "give the generation the preview is for");
    const auto viewName = request.query.count("view") ? request.query.at("view") : std::string("graded");
    const auto view = PreviewViewNamed(viewName);
    if (!view) return TextResponse(400, "view must be graded, before, ranges, split or difference");
    auto preview = session_.RenderPreview(*view, static_cast<std::uint64_t>(*generation));
    if (!preview) return TextResponse(409, "a newer edit came in");
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = std::move(preview->rgba);
    response.headers.emplace_back("X-Preview-Width", std::to_string(preview->width));
    response.headers.emplace_back("X-Preview-Height", std::to_string(preview->height));
    response.headers.emplace_back("X-Preview-Generation", std::to_string(preview->generation));
    response.headers.emplace_back("X-Render-Milliseconds", std::to_string(static_cast<int>(preview->seconds * 1000.0)));
    return response;
  }
  if (request.method != "POST") return TextResponse(404, "no such page");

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
    std::string why;
    if (!session_.Edit(edit, &why)) return TextResponse(400, why);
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
    const FolderFileKind kind = path == "/api/save-scene"   ? FolderFileKind::scene
                                : path == "/api/save-grade" ? FolderFileKind::settings
                                                            : FolderFileKind::lut;
    std::string why;
    const auto target = session_.Files().ResolveForWriting(Field(*fields, "name"), kind, &why);
    if (!target) return TextResponse(400, why);
    if (kind == FolderFileKind::scene) {
      session_.SaveScene(*target);
    } else if (kind == FolderFileKind::settings) {
      session_.SaveGrade(*target);
    } else {
      session_.ExportLut(*target);
    }
    // The name as the page gave it, which was checked to lie inside the folder.
    return JsonResponse("{\"saved\":" + JsonString(target->relative) + "}");
  }
  return TextResponse(404, "no such request");
}
