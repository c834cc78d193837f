// Bytes of a connection to the editor's server, read as the server reads them: whole, and again in pieces cut
// where the input's first byte says. Both readings must agree request for request (or on the refusal), a body is
// never larger than the limit, and a refusal is one of the statuses the reader gives.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/editor/request_reader.h"

namespace {

ReaderLimits Limits() {
  ReaderLimits limits;
  limits.maxHeadBytes = 512;
  limits.maxHeaders = 8;
  limits.maxBodyBytes = 256;
  return limits;
}

struct Outcome {
  std::vector<std::string> requests;  // method, path, query, headers and body of each, flattened
  int refusal = 0;
};

std::string Flattened(const HttpRequest& request) {
  std::string text = request.method + ' ' + request.path + '\n';
  for (const auto& [name, value] : request.query) text += "q " + name + '=' + value + '\n';
  for (const auto& [name, value] : request.headers) text += "h " + name + ':' + value + '\n';
  return text + "b " + request.body;
}

// Up to four requests of a connection; `piece` 0 feeds the bytes whole.
Outcome Read(std::string_view bytes, std::size_t piece) {
  Outcome outcome;
  RequestReader reader(Limits());
  std::size_t at = 0;
  bool closed = false;  // the server closes the connection after a request that does not keep it alive
  auto collect = [&] {
    while (!closed && reader.Current() == RequestReader::State::complete && outcome.requests.size() < 4) {
      const HttpRequest& request = reader.Request();
      fuzz::Check(request.body.size() <= Limits().maxBodyBytes, "a body beyond the limit was kept");
      outcome.requests.push_back(Flattened(request));
      closed = !reader.KeepAlive();
      reader.Next();
    }
  };
  while (!closed && at < bytes.size() && outcome.requests.size() < 4 &&
         reader.Current() != RequestReader::State::refused) {
    const std::size_t take = piece == 0 ? bytes.size() : std::min(piece, bytes.size() - at);
    reader.Feed(bytes.substr(at, take));
    at += take;
    collect();
  }
  if (reader.Current() == RequestReader::State::refused) {
    outcome.refusal = reader.Refusal().status;
    const int allowed[] = {400, 413, 431, 501, 505};
    bool known = false;
    for (int status : allowed) known = known || status == outcome.refusal;
    fuzz::Check(known, "a refusal with an unexpected status");
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::size_t piece = 1 + data[0] % 17;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome whole = Read(bytes, 0);
  const Outcome pieces = Read(bytes, piece);
  // The whole reading stops at four requests; the pieces may have seen fewer bytes when that happened.
  const std::size_t common = std::min(whole.requests.size(), pieces.requests.size());
  for (std::size_t i = 0; i < common; ++i) {
    fuzz::Check(whole.requests[i] == pieces.requests[i], "a request reads differently when its bytes come in pieces");
  }
  if (whole.requests.size() < 4 && pieces.requests.size() < 4) {
    fuzz::Check(whole.requests.size() == pieces.requests.size() && whole.refusal == pieces.refusal,
                "the bytes in pieces end differently from the bytes whole");
  }
  return 0;
}
