#pragma once
// The editor's requests served by cpp-httplib: every method and path goes to EditorRequests.

namespace httplib {
class Server;
}
class EditorRequests;

// Routes every request of the server to `requests` and bounds request bodies; `requests` must outlive the server.
void ServeEditorRequests(httplib::Server& server, EditorRequests& requests);
