#pragma once
// Every request the editor answers, as a plain call: the gate's checks first, then the page's files and the API
// (layout, state, edits, undo and redo, previews, the folder's files, saving).

#include "tools/editor/http_message.h"
#include "tools/editor/request_gate.h"

class EditorSession;

class EditorRequests {
 public:
  EditorRequests(EditorSession& session, GateSettings gate) : session_(session), gate_(std::move(gate)) {}

  // Never throws: failures become error responses.
  HttpResponse Handle(const HttpRequest& request);

 private:
  HttpResponse Route(const HttpRequest& request);
  EditorSession& session_;
  GateSettings gate_;
};
