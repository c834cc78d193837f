// huewright edit: the map's panel in the browser, served on the loopback interface.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "sdk/exclusive_file.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"
#include "tools/editor/edit_command.h"
#include "tools/editor/editor_requests.h"
#include "tools/editor/editor_server.h"
#include "tools/editor/editor_session.h"
#include "tools/session/map_setup.h"

namespace fs = std::filesystem;

namespace {

int ParsePortOption(const std::string& text) {
  if (text.empty()) return 0;
  const auto port = ParseInt(TrimSpaces(text));
  if (!port || *port < 1 || *port > 65535) {
    throw UsageError("--port \"" + text + "\" is not a port", "give a number from 1 to 65535, or leave it out for a free one");
  }
  return *port;
}

std::pair<int, int> ParsePreviewOption(const std::string& text) {
  const std::string lower = ToLower(text);
  const auto cross = lower.find('x');
  const auto width = cross == std::string::npos ? std::nullopt : ParseInt(std::string_view(lower).substr(0, cross));
  const auto height = cross == std::string::npos ? std::nullopt : ParseInt(std::string_view(lower).substr(cross + 1));
  if (!width || !height || *width < 16 || *height < 16 || *width > 8192 || *height > 8192) {
    throw UsageError("--preview \"" + text + "\" is not a preview size", "give WIDTHxHEIGHT, each 16 to 8192, e.g. --preview 1024x1024");
  }
  return {*width, *height};
}

long long ParseMaxMegapixelsOption(const std::string& text) {
  if (text.empty()) return kDefaultMaxPicturePixels;
  const auto megapixels = ParseFloat(TrimSpaces(text));
  if (!megapixels || !(*megapixels >= 0.01f) || !(*megapixels <= 4096.0f)) {
    throw UsageError("--max-megapixels \"" + text + "\" is not a picture size limit",
                     "give millions of pixels from 0.01 to 4096, e.g. --max-megapixels 150");
  }
  return static_cast<long long>(*megapixels * 1.0e6f);
}

// A page only this user can read that sends the browser on to the editor's address, so the token is never on a
// command line: a private folder of its own (mkdtemp makes it 0700) in the user's runtime folder, else the system's
// temporary folder, and the file created in it exclusively, 0600. Removed when the editor stops.
class PrivateOpenPage {
 public:
  explicit PrivateOpenPage(const std::string& address) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    const fs::path base = runtime != nullptr && runtime[0] == '/' && fs::is_directory(runtime, error)
                              ? fs::path(runtime)
                              : fs::temp_directory_path(error);
    std::string pattern = (base / "huewright-open-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    std::string reason;
    HeldFolder held = HeldFolder::Open(folder_, &reason);
    const int fd = held.Valid() ? openat(held.Descriptor(), "editor.html", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    if (fd < 0) return;
    const std::string page = "<!doctype html><meta charset=utf-8><meta name=referrer content=no-referrer>"
                             "<meta http-equiv=refresh content=\"0;url=" + address + "\"><title>huewright</title>";
    const bool written = write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size());
    close(fd);
    if (written) path_ = folder_ + "/editor.html";
  }
  ~PrivateOpenPage() {
    if (!path_.empty()) unlink(path_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  PrivateOpenPage(const PrivateOpenPage&) = delete;
  PrivateOpenPage& operator=(const PrivateOpenPage&) = delete;
  // Empty when it could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string folder_, path_;
};

// The desktop's browser, started on its own and forgotten; false when none is found.
bool OpenInBrowser(const std::string& address) {
  for (const char* opener : {"xdg-open", "sensible-browser", "x-www-browser"}) {
    const std::string lookup = std::string("command -v ") + opener + " >/dev/null 2>&1";
    if (std::system(lookup.c_str()) != 0) continue;
    const pid_t child = fork();
    if (child == 0) {
      setsid();
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp(opener, opener, address.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return child > 0;
  }
  return false;
}

}  // namespace

int RunEdit(const EditOptions& options) {
  const int port = ParsePortOption(options.portText);
  EditorSettings settings;
  std::tie(settings.previewWidth, settings.previewHeight) = ParsePreviewOption(options.previewText);
  settings.threads = ParseThreadsOption(options.threadsText);
  settings.maxPicturePixels = ParseMaxMegapixelsOption(options.maxMegapixelsText);
  settings.setup = options.setup;
  settings.backgroundPath = options.backgroundPath;
  settings.foregroundPath = options.foregroundPath;
  settings.foregroundBPath = options.foregroundBPath;
  settings.folder = std::filesystem::current_path();
  settings.colorSpaceIn = options.colorSpaceIn;
  settings.colorSpaceOut = options.colorSpaceOut;
  settings.colorConfigPath = options.colorConfigPath;

  // Ctrl-C, SIGTERM and SIGHUP (a closed terminal) are taken by one thread, which stops the server; every other
  // thread leaves them alone.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  sigaddset(&stopSignals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  EditorSession session(settings);
  std::unique_ptr<EditorRequests> requests;
  LoopbackServer server([&requests](const HttpRequest& request) { return requests->Handle(request); },
                        EditorServerLimits());
  const int bound = server.Listen(port);
  const std::string token = NewSessionToken();
  requests = std::make_unique<EditorRequests>(session, GateSettings{token, bound, server.BothAddresses()});

  std::thread signalWaiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();  // also when it comes before the server runs
    // A LUT export's lut command is ended rather than waited for (up to a minute on a busy machine); its export
    // writes nothing.
    session.StopExports();
  });

  const std::string address = "http://127.0.0.1:" + std::to_string(bound) + "/?token=" + token;
  std::printf("huewright: editing at %s (Ctrl-C to stop)\n", address.c_str());
  std::fflush(stdout);
  std::unique_ptr<PrivateOpenPage> openPage;
  if (options.open) {
    openPage = std::make_unique<PrivateOpenPage>(address);
    if (openPage->Path().empty()) {
      std::fprintf(stderr, "huewright: cannot make a private page to open the browser on; open the address above\n");
    } else if (!OpenInBrowser("file://" + openPage->Path())) {
      std::fprintf(stderr, "huewright: no desktop browser found; open the address above\n");
    }
  }

  server.Run();
  pthread_kill(signalWaiter.native_handle(), SIGUSR1);
  signalWaiter.join();

  try {
    if (const auto autosave = session.AutosaveIfUnsaved()) {
      if (!autosave->fallbackReason.empty()) {
        std::printf("huewright: cannot autosave beside the picture (%s)\n", autosave->fallbackReason.c_str());
      }
      std::printf("huewright: unsaved edits written to %s\n", autosave->path.string().c_str());
    }
  } catch (const ToolError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "huewright: error: %s\n", error.what());
    std::printf("huewright: editor stopped\n");
    return 1;
  }
  std::printf("huewright: editor stopped\n");
  return 0;
}
