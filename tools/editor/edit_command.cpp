// huewright edit: the map's panel in the browser, served on the loopback interface.

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tools/commands.h"
#include "tools/editor/editor_requests.h"
#include "tools/editor/editor_server.h"
#include "tools/editor/editor_session.h"
#include "tools/map_setup.h"
#include "tools/tool_error.h"
#include "tools/value_text.h"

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
  settings.setup = options.setup;
  settings.backgroundPath = options.backgroundPath;
  settings.foregroundPath = options.foregroundPath;
  settings.foregroundBPath = options.foregroundBPath;
  settings.folder = std::filesystem::current_path();
  settings.colourSpaceIn = options.colourSpaceIn;
  settings.colourSpaceOut = options.colourSpaceOut;
  settings.colourConfigPath = options.colourConfigPath;

  // Ctrl-C and SIGTERM are taken by one thread, which stops the server; every other thread leaves them alone.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  EditorSession session(settings);
  httplib::Server server;
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    throw Failure("cannot listen on 127.0.0.1" + (port != 0 ? ":" + std::to_string(port) : std::string()),
                  "choose another --port or leave it out for a free one");
  }
  const std::string token = NewSessionToken();
  EditorRequests requests(session, GateSettings{token, bound});
  ServeEditorRequests(server, requests);

  std::atomic<bool> listening{true};
  std::thread signalWaiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    // A signal that comes before the server listens must still stop it once it does.
    while (listening) {
      server.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  const std::string address = "http://127.0.0.1:" + std::to_string(bound) + "/?token=" + token;
  std::printf("huewright: editing at %s (Ctrl-C to stop)\n", address.c_str());
  std::fflush(stdout);
  if (options.open && !OpenInBrowser(address)) std::fprintf(stderr, "huewright: no desktop browser found; open the address above\n");

  server.listen_after_bind();
  listening = false;
  pthread_kill(signalWaiter.native_handle(), SIGUSR1);
  signalWaiter.join();

  if (const auto autosave = session.AutosaveIfUnsaved()) {
    std::printf("huewright: unsaved edits written to %s\n", autosave->string().c_str());
  }
  std::printf("huewright: editor stopped\n");
  return 0;
}
