// The editor's request handling, called as its server calls it. One editor session serves the whole run (a module
// is loaded once per process); after each input its edits are undone and the files it saved removed. An input is
// up to four requests, each "METHOD TARGET", header lines "name: value", a blank line and the body, separated by
// lines "===". The loopback Host, the page's Origin and the token cookie are filled in unless the request names
// its own. Besides no crash: no 500 (an exception the handlers did not expect), JSON answers are well-formed,
// the grade the editor then saves loads with --settings (no edit leaves a value --set refuses), and nothing is
// written outside the editor's folder.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "sdk/class_desc.h"
#include "sdk/class_directory.h"
#include "sdk/texmap.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/editor/editor_requests.h"
#include "tools/editor/editor_session.h"
#include "tools/images/image_files.h"
#include "tools/session/parameter_assignment.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/grade/settings_text.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPort = 8765;
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr std::size_t kMaxRequests = 4;

// A scratch folder holding the editor's folder, two small pictures in it; removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() : outer_("fuzz_editor_requests") {
    fs::create_directory(Folder());
    for (const auto& [name, width, height] : {std::tuple{"background.png", 6, 4}, std::tuple{"overlay.exr", 3, 2}}) {
      RgbaImage image{width, height, fuzz::AwkwardColors(width * height, width)};
      ImageFileWriter((Folder() / name).string(), SampleDepth::formatDefault).Write(image);
    }
    for (const auto& entry : fs::directory_iterator(Folder())) pictures_.insert(entry.path().filename().string());
  }
  fs::path Folder() const { return outer_.Path() / "work"; }
  // Removes what the last input's requests saved, and checks that nothing appeared beside the folder.
  void Tidy() const {
    for (const auto& entry : fs::directory_iterator(outer_.Path())) {
      if (entry.path().filename() != "work") fuzz::Fail("a request wrote outside the folder: " + entry.path().string());
    }
    for (const auto& entry : fs::directory_iterator(Folder())) {
      if (pictures_.count(entry.path().filename().string()) == 0) fs::remove_all(entry.path());
    }
  }

 private:
  fuzz::ScratchFolder outer_;
  std::set<std::string> pictures_;
};

const ScratchFolder& Scratch() {
  static const ScratchFolder scratch;
  return scratch;
}

HttpRequest ParseRequest(std::string_view text) {
  HttpRequest request;
  request.headers["host"] = "127.0.0.1:" + std::to_string(kPort);
  request.headers["origin"] = "http://127.0.0.1:" + std::to_string(kPort);
  request.headers["cookie"] = TokenCookieName(kPort) + "=" + kToken;
  auto nextLine = [&text]() {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
  };
  const std::string_view first = nextLine();
  const std::size_t space = first.find(' ');
  request.method = std::string(first.substr(0, space));
  const std::string_view target = space == std::string_view::npos ? std::string_view() : first.substr(space + 1);
  const std::size_t question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) {
    if (auto query = ParseFormFields(target.substr(question + 1), 64)) request.query = std::move(*query);
  }
  while (!text.empty()) {
    const std::string_view line = nextLine();
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    request.headers[ToLower(TrimSpaces(line.substr(0, colon)))] = std::string(TrimSpaces(line.substr(colon + 1)));
  }
  // The line break that ends a file is not part of the last body.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  request.body = std::string(text);
  return request;
}

// JSON as RFC 8259 writes it: one value and nothing after it but spaces.
class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : text_(text) {}
  bool Valid() { return Value(0) && (Spaces(), at_ == text_.size()); }

 private:
  void Spaces() {
    while (at_ < text_.size() && std::string_view(" \t\n\r").find(text_[at_]) != std::string_view::npos) ++at_;
  }
  bool Take(char c) {
    Spaces();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }
  bool Number() {
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.' && (++at_, !Digits())) return false;
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return false;
    }
    return true;
  }
  bool String() {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++at_) {
          if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
            return false;
          }
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }
  bool Value(int depth) {
    if (depth > 64) return false;
    Spaces();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '"') return String();
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at_;
      if (Take(close)) return true;
      do {
        if (c == '{' && !(String() && Take(':'))) return false;
        if (!Value(depth + 1)) return false;
      } while (Take(','));
      return Take(close);
    }
    if (c == 't') return Word("true");
    if (c == 'f') return Word("false");
    if (c == 'n') return Word("null");
    return Number();
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The parameters of the module's map class, found in the class directory as the host finds classes.
const ParameterCatalog& ModuleCatalog() {
  static const ParameterCatalog catalog = [] {
    ClassDirectory& directory = ClassDirectory::Instance();
    for (int i = 0; i < directory.Count(); ++i) {
      ClassDesc* cd = directory.GetClass(i);
      auto* cd2 = dynamic_cast<ClassDesc2*>(cd);
      if (cd2 == nullptr || cd->SuperClassID() != TEXMAP_CLASS_ID || cd == GetConstantTexmapClassDesc() ||
          cd == GetImageTexmapClassDesc() || cd2->NumParamBlockDescs() < 1) {
        continue;
      }
      return ParameterCatalog(*cd2->GetParamBlockDesc(0), cd->HInstance());
    }
    fuzz::Fail("the module's map class is not in the class directory");
  }();
  return catalog;
}

HttpRequest SaveGradeRequest(const std::string& name) {
  HttpRequest request = ParseRequest("POST /api/save-grade");
  request.body = "name=" + name + "&replace=1";  // each check writes the file anew
  return request;
}

// What the editor saves as a grade loads with --settings: every line names a parameter and holds a value --set
// accepts (in its range), whatever the edits were.
void CheckSavedGrade(EditorRequests& requests, const ScratchFolder& scratch) {
  const HttpResponse saved = requests.Handle(SaveGradeRequest("fuzz-check.grade"));
  if (saved.status != 200) fuzz::Fail("the editor cannot save its grade: " + saved.body);
  std::ifstream in(scratch.Folder() / "fuzz-check.grade", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const SettingsText grade = ParseSettingsText(text);
  if (grade.errorLine != 0) fuzz::Fail("the editor's grade does not read back: " + grade.problem + "\n" + text);
  for (const SettingsLine& line : grade.lines) {
    try {
      ParseParameterValue(ModuleCatalog().FindOrExplain(line.name), line.value);
    } catch (const ToolError& error) {
      fuzz::Fail("--settings refuses the editor's grade: " + std::string(error.what()) + "\n" + text);
    }
  }
}

EditorSession& Session() {
  static const std::unique_ptr<EditorSession> session = [] {
    EditorSettings settings;
    settings.backgroundPath = (Scratch().Folder() / "background.png").string();
    settings.previewWidth = 16;
    settings.previewHeight = 16;
    settings.threads = 1;
    settings.folder = Scratch().Folder();
    return std::make_unique<EditorSession>(settings);
  }();
  return *session;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Session();  // the module loaded before fuzzing starts, so its coverage counts from the first input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EditorSession& session = Session();
  EditorRequests requests(session, GateSettings{kToken, kPort});
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t count = 0; count < kMaxRequests && !input.empty(); ++count) {
    const std::size_t separator = input.find("\n===\n");
    const std::string_view text = input.substr(0, separator);
    input = separator == std::string_view::npos ? std::string_view() : input.substr(separator + 5);
    const HttpRequest request = ParseRequest(text);
    // Exporting a LUT shades a whole lattice, most of a second; its one input, the file name, is checked as the
    // other saves check theirs.
    if (request.path == "/api/export-lut") continue;
    const HttpResponse response = requests.Handle(request);
    if (response.status == 500) fuzz::Fail("a request made the editor fail: " + response.body);
    if (response.contentType == "application/json" && !JsonChecker(response.body).Valid()) {
      fuzz::Fail("a JSON answer is not JSON: " + response.body);
    }
  }
  CheckSavedGrade(requests, Scratch());
  while (session.Undo()) {
  }
  // The scene's time is no edit: it goes back by hand, so every input starts where the first did.
  session.SetTime(0, nullptr);
  Scratch().Tidy();
  return 0;
}
