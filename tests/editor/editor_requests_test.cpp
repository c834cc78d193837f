// The editor's server as a browser or an attacker meets it: a real server on 127.0.0.1, cpp-httplib's client.

#include <httplib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <thread>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <stdio.h>

#include "tests/cli/scratch_folder.h"
#include "tests/editor/session_settings.h"
#include "tools/editor/editor_requests.h"
#include "tools/editor/editor_server.h"
#include "tools/editor/loopback_server.h"
#include "tools/editor/editor_session.h"
#include "tools/images/image_files.h"

namespace {

namespace fs = std::filesystem;

// Runs a live editor server for each test and checks its statuses, its answers and the files it
// leaves on disk. A request goes from the client to the server's listening thread, through the
// handler into EditorRequests, and from there to the one EditorSession the fixture owns. Get and
// Post reduce an exchange to its status, while tests that need headers or a body call the client
// directly. The session keeps its state between requests, so the steps inside a test build on each
// other and their order matters. The work folder is seeded with links that lead out of it, which
// the file tests then try to use.
void WriteSmallPicture(const std::string& path) {
  // Four channels for each of 4 * 3 = 12 pixels make 48 floats, so the vector's length must change
  // along with the two sizes.
  RgbaImage image{4, 3, std::vector<float>(4 * 3 * 4, 0.25f)};
  ImageFileWriter writer(path, SampleDepth::formatDefault);
  writer.Write(image);
}

// Members are destroyed in reverse order of declaration, so the scratch folder outlives the
// session working in it, and the session outlives the EditorRequests built on a reference to it.
// Keep that order when adding members.
class EditorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(scratch.Folder()) / "work";
    fs::create_directories(folder);
    fs::create_directories(fs::path(scratch.Folder()) / "outside");
    WriteSmallPicture((folder / "inside.png").string());
    WriteSmallPicture(scratch.Path("outside/secret.png"));
    // A name such as link/secret.png looks as if it lies inside the folder and only turns out to
    // be outside once the link is followed.
    fs::create_directory_symlink(fs::path(scratch.Folder()) / "outside", folder / "link");
    fs::create_symlink(fs::path(scratch.Folder()) / "outside" / "secret.png", folder / "escape.png");
    // The target of this link does not exist. A save that followed the link would create it in
    // outside/, which a test later looks for.
    fs::create_symlink(fs::path(scratch.Folder()) / "outside" / "planted.hws", folder / "planted.hws");
    // A sibling whose name begins with ours, reached through a link.
    fs::create_directories(fs::path(scratch.Folder()) / "work2");
    WriteSmallPicture(scratch.Path("work2/sibling.png"));
    // The path of work2 starts with the path of work, so a check that compared plain text prefixes
    // would take this sibling for the folder itself.
    fs::create_directory_symlink(fs::path(scratch.Folder()) / "work2", folder / "w2");
    fs::create_directories(folder / "sub");

    session = std::make_unique<EditorSession>(SettingsIn(folder, 64));
    // The handler looks up requests when a request arrives, not when the lambda is made. The
    // pointer is still null here and is set before the listening thread starts.
    server = std::make_unique<LoopbackServer>([this](const HttpRequest& request) { return requests->Handle(request); },
                                              EditorServerLimits());
    // Port 0 lets the system pick a free port. The number has to be known before the next line,
    // because the gate settings, the cookie name and the Host and Origin values all contain it.
    port = server->Listen(0);
    requests = std::make_unique<EditorRequests>(*session, GateSettings{token, port, server->BothAddresses()});
    listener = std::thread([this] { server->Run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    // Exporting a LUT runs the tool, which a sanitizer build on a busy machine makes slow.
    client->set_read_timeout(std::chrono::seconds(180));
  }
  void TearDown() override {
    // Stop has to come before join, since join waits until Run returns. A thread still joinable
    // when the fixture is destroyed would end the whole process.
    server->Stop();
    if (listener.joinable()) listener.join();
  }

  std::string Own() const { return "127.0.0.1:" + std::to_string(port); }
  // The full set of headers a change needs: the server's own Host, the token cookie and a matching
  // Origin. Tests of the gate build their own headers so that one of these is missing or wrong.
  httplib::Headers Trusted() const {
    return {{"Host", Own()}, {"Cookie", TokenCookieName(port) + "=" + token}, {"Origin", "http://" + Own()}};
  }
  int Get(const std::string& path, const httplib::Headers& headers) {
    auto result = client->Get(path, headers);
    // No answer at all becomes -1, which equals no HTTP status and so fails any comparison with an
    // expected one.
    return result ? result->status : -1;
  }
  int Post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
    // Passing no headers means the trusted ones, so a test that wants an untrusted request must
    // pass at least one header itself.
    auto result = client->Post(path, headers.empty() ? Trusted() : headers, body, "application/x-www-form-urlencoded");
    return result ? result->status : -1;
  }

  ScratchFolder scratch;
  fs::path folder;
  const std::string token = "0123456789abcdef0123456789abcdef";
  std::unique_ptr<EditorSession> session;
  std::unique_ptr<LoopbackServer> server;
  int port = 0;
  std::unique_ptr<EditorRequests> requests;
  std::thread listener;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(EditorServerTest, TheTokenComesFromTheAddressOnceThenFromTheCookie) {
  const httplib::Headers host = {{"Host", Own()}};
  EXPECT_EQ(Get("/", host), 403);
  // Dropping the first character and adding one at the end gives a wrong token of the right
  // length. The next check appends a character to the right token, so a comparison of the
  // beginning alone would let it through.
  EXPECT_EQ(Get("/?token=" + token.substr(1) + "0", host), 403);
  EXPECT_EQ(Get("/api/state", {{"Host", Own()}, {"Cookie", TokenCookieName(port) + "=" + token + "0"}}), 403);
  auto page = client->Get("/?token=" + token, host);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->get_header_value("Set-Cookie").find(TokenCookieName(port) + "=" + token), std::string::npos);
  const std::string setCookie = page->get_header_value("Set-Cookie");
  // rfind with position 0 can match only at the very start, so this is a starts-with test. The
  // name is spelled out here so that TokenCookieName is checked as well, not just used on both
  // sides.
  EXPECT_EQ(setCookie.rfind("huewright_token_" + std::to_string(port) + "=" + token + ";", 0), 0u) << setCookie;
  // HttpOnly keeps page scripts from reading the token, and SameSite=Strict keeps the browser from
  // sending it along with requests that other sites start.
  EXPECT_NE(setCookie.find("; HttpOnly"), std::string::npos) << setCookie;
  EXPECT_NE(setCookie.find("; SameSite=Strict"), std::string::npos) << setCookie;
  EXPECT_EQ(Get("/api/state", Trusted()), 200);
  // A token in the address does not authorise changes.
  EXPECT_EQ(Post("/api/undo?token=" + token, "", {{"Host", Own()}, {"Origin", "http://" + Own()}}), 403);
}

TEST_F(EditorServerTest, OnlyTheLoopbackHostAndThePagesOwnOriginAreServed) {
  // The cookie is right in every case below, so only the Host or the Origin can decide the
  // outcome.
  const std::string cookie = TokenCookieName(port) + "=" + token;
  const struct {
    const char* host;
    int status;
  } hosts[] = {{"evil.example", 403}, {"127.0.0.1", 403}, {"127.0.0.1:1", 403}};
  for (const auto& c : hosts) {
    // The foreign name gets the real port, so that its host part alone is wrong. The other two
    // have the right address with the port missing or different.
    const std::string host = std::string(c.host) + (std::string(c.host) == "evil.example" ? ":" + std::to_string(port) : "");
    const httplib::Headers headers = {{"Cookie", cookie}, {"Host", host}};
    EXPECT_EQ(Get("/api/state", headers), c.status) << "Host " << c.host;
  }
  // The name localhost is accepted beside the numeric address, and a read passes without an Origin
  // header.
  EXPECT_EQ(Get("/api/state", {{"Host", "localhost:" + std::to_string(port)}, {"Cookie", cookie}}), 200);

  const std::string own = "http://" + Own();
  // The https case differs from the page's origin in its scheme alone, and the one ending in
  // .evil.example begins with the whole right origin, so only an exact comparison refuses both.
  const struct {
    std::string origin;
    int status;
  } origins[] = {{"", 403}, {"null", 403}, {"http://evil.example", 403}, {"https://" + Own(), 403},
                 {own + ".evil.example", 403}, {own, 200}};
  for (const auto& c : origins) {
    httplib::Headers headers = {{"Host", Own()}, {"Cookie", cookie}};
    if (!c.origin.empty()) headers.emplace("Origin", c.origin);
    EXPECT_EQ(Post("/api/edit", "control=1006&action=number&value=0.5", headers), c.status) << "Origin " << c.origin;
  }
  // The headers are the trusted ones, so the refusal is about the method and not about the gate.
  auto other = client->Put("/api/edit", Trusted(), "", "text/plain");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 405);
}

TEST_F(EditorServerTest, FilesStayInsideTheFolderAndAreOfTheirKind) {
  // Names with a . or .. part or a doubled slash are refused as written, even where they would
  // resolve to a place inside the folder. A missing sub-folder is not created for a save.
  const struct {
    const char* name;
    int status;
  } saves[] = {{"../escaped.hws", 400}, {"/tmp/absolute.hws", 400}, {"sub/../x.hws", 400}, {"sub/./x.hws", 400},
               {"sub//x.hws", 400}, {"grade.png", 400}, {"link/through.hws", 400}, {"w2/sibling.hws", 400},
               {"../work2/sibling.hws", 400}, {"planted.hws", 400}, {"missing/x.hws", 400}, {"sub", 400}, {"", 400},
               {"grade.hws", 200}, {"sub/grade.hws", 200}};
  for (const auto& c : saves) {
    EXPECT_EQ(Post("/api/save-scene", std::string("name=") + c.name), c.status) << c.name;
  }
  // A status of 400 does not prove that nothing was written, so the disk is checked too, including
  // the places the links lead to.
  EXPECT_TRUE(fs::is_regular_file(folder / "grade.hws"));
  EXPECT_FALSE(fs::exists(fs::path(scratch.Folder()) / "escaped.hws"));
  EXPECT_FALSE(fs::exists(fs::path(scratch.Folder()) / "outside" / "planted.hws"));
  EXPECT_FALSE(fs::exists(fs::path(scratch.Folder()) / "outside" / "through.hws"));
  EXPECT_FALSE(fs::exists(fs::path(scratch.Folder()) / "work2" / "sibling.hws"));
  EXPECT_FALSE(fs::exists(folder / "x.hws")) << "sub/../x.hws is refused although sub exists";
  EXPECT_TRUE(fs::is_regular_file(folder / "sub" / "grade.hws"));

  const struct {
    const char* name;
    int status;
  } pictures[] = {{"../outside/secret.png", 400}, {"escape.png", 400}, {"link/secret.png", 400},
                  {"w2/sibling.png", 400}, {"../work2/sibling.png", 400}, {"sub/../inside.png", 400},
                  {"/etc/passwd", 400}, {"grade.hws", 400}, {"inside.png", 200}, {"", 200}};
  // By now grade.hws exists inside the folder, saved by the loop above, so it is refused for its
  // kind and not for being absent.
  for (const auto& c : pictures) {
    EXPECT_EQ(Post("/api/edit", std::string("control=1042&action=map&value=") + c.name), c.status) << c.name;
  }
  // Listing goes through no link (w2/ and escape.png are links) and leaves out names that are not UTF-8, so the
  // answer stays JSON.
  WriteSmallPicture((folder / "sub" / "caf\xc3\xa9.png").string());
  WriteSmallPicture((folder / "sub" / "bad\xff.png").string());
  auto listing = client->Get("/api/files?kind=image", Trusted());
  ASSERT_TRUE(listing);
  // Comparing the whole body also shows that sub-folders are searched, that the saved .hws files
  // are left out and that the order is fixed.
  EXPECT_EQ(listing->body, "[\"inside.png\",\"sub/caf\xc3\xa9.png\"]");
}

// A sub-folder swapped for a link to the outside while saves are under way: every save lands inside or is
// refused, every answer names what was written, and no temporary file is left anywhere.
TEST_F(EditorServerTest, ASubFolderSwappedForALinkNeverRedirectsASave) {
  const fs::path outside = fs::path(scratch.Folder()) / "outside";
  fs::create_directory_symlink(outside, folder / "swap");
  std::atomic<bool> swapping{true};
  std::thread swapper([&] {
    for (int i = 0; swapping && i < 100000; ++i) {
      // RENAME_EXCHANGE swaps both names in one atomic step, so sub exists at every moment, either
      // as the real folder or as the link to the outside.
      renameat2(AT_FDCWD, (folder / "sub").c_str(), AT_FDCWD, (folder / "swap").c_str(), RENAME_EXCHANGE);
    }
  });
  int saved = 0, refused = 0;
  for (int i = 0; i < 150; ++i) {
    // The same name is saved in every round. Without replace=1, a round after the first success
    // would be answered with "exists" instead of "saved".
    auto answer = client->Post("/api/save-grade", Trusted(), "name=sub/race.grade&replace=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    if (answer->status == 200) {
      EXPECT_EQ(answer->body, "{\"saved\":\"sub/race.grade\"}");
      ++saved;
    } else {
      EXPECT_EQ(answer->status, 400) << answer->body;
      ++refused;
    }
  }
  // The swapping has to end before the folders are inspected, or the names would change meaning
  // during the checks.
  swapping = false;
  swapper.join();
  // Without one successful save the checks below would prove nothing. The refusals are only
  // printed, because their number depends on timing.
  EXPECT_GT(saved, 0);
  EXPECT_FALSE(fs::exists(outside / "race.grade"));
  for (const fs::path& place : {folder, folder / "sub", outside, fs::path(scratch.Folder()) / "work2"}) {
    for (const auto& entry : fs::directory_iterator(place)) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
  std::printf("saves while swapping: %d written inside, %d refused\n", saved, refused);
}

TEST_F(EditorServerTest, AGradeAndALutAreWrittenOnlyUnderTheirOwnKinds) {
  // Control 1006 is the blend value, which is how the saved grade can be recognised by its text
  // further down.
  ASSERT_EQ(Post("/api/edit", "control=1006&action=number&value=0.5"), 200);
  EXPECT_EQ(Post("/api/save-grade", "name=shot.cube"), 400);
  EXPECT_EQ(Post("/api/export-lut", "name=shot.grade"), 400);
  EXPECT_EQ(Post("/api/export-lut", "name=../shot.cube"), 400);
  ASSERT_EQ(Post("/api/save-grade", "name=shot.grade"), 200);
  EXPECT_NE(ReadTextFile((folder / "shot.grade").string()).find("blend=0.5"), std::string::npos);
  // A second save of the name asks first: the answer names the file, which stays as it was until replace=1.
  ASSERT_EQ(Post("/api/edit", "control=1006&action=number&value=0.25"), 200);
  auto asked = client->Post("/api/save-grade", Trusted(), "name=shot.grade", "application/x-www-form-urlencoded");
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->body, "{\"exists\":\"shot.grade\"}");
  // The session already holds 0.25 at this point, so finding 0.5 shows that the unconfirmed save
  // left the file alone.
  EXPECT_NE(ReadTextFile((folder / "shot.grade").string()).find("blend=0.5"), std::string::npos);
  ASSERT_EQ(Post("/api/save-grade", "name=shot.grade&replace=1"), 200);
  EXPECT_NE(ReadTextFile((folder / "shot.grade").string()).find("blend=0.25"), std::string::npos);
  ASSERT_EQ(Post("/api/export-lut", "name=shot.cube"), 200);
  EXPECT_NE(ReadTextFile((folder / "shot.cube").string()).find("LUT_3D_SIZE 65"), std::string::npos);
  // A grade the lut command refuses (red from the background's alpha) comes back with its reason, and no file.
  ASSERT_EQ(Post("/api/edit", "control=1000&action=list&value=4"), 200);
  auto refused = client->Post("/api/export-lut", Trusted(), "name=alpha.cube", "application/x-www-form-urlencoded");
  ASSERT_TRUE(refused);
  // The name is valid and it is the grade that cannot be exported, hence 422 and not the 400 given
  // for bad names.
  EXPECT_EQ(refused->status, 422);
  EXPECT_NE(refused->body.find("alpha"), std::string::npos) << refused->body;
  EXPECT_FALSE(fs::exists(folder / "alpha.cube"));
}

TEST_F(EditorServerTest, OversizedRequestsAreRefused) {
  // The value alone is as long as the body limit, so the field names in front of it push the
  // request over.
  EXPECT_EQ(Post("/api/edit", "control=1006&action=number&value=" + std::string(kMaxRequestBodyBytes, '1')), 413);
  EXPECT_EQ(Get("/" + std::string(kMaxRequestPathBytes + 10, 'a'), Trusted()), 413);
  std::string manyFields;
  // The loop includes its upper bound and so makes kMaxFormFields + 1 fields, one too many. The
  // 400 tells this refusal by count from the 413 for size.
  for (std::size_t i = 0; i <= kMaxFormFields; ++i) manyFields += "f" + std::to_string(i) + "=1&";
  EXPECT_EQ(Post("/api/edit", manyFields), 400);
  httplib::Headers large = Trusted();
  large.emplace("X-Padding", std::string(kMaxRequestHeaderBytes, 'p'));
  // Any outcome but success will do, including -1 when the connection ends without an answer.
  EXPECT_NE(Get("/api/state", large), 200);
}

TEST_F(EditorServerTest, EditsAreTheHostsUserEditsAndUndoRestoresThem) {
  // Pure green has a hue of 120 degrees, and 120 / 360 = 0.333333, with a saturation of 1. These
  // are the two values looked for in the state.
  ASSERT_EQ(Post("/api/edit", "control=1047&action=color&value=0,1,0"), 200);
  auto state = client->Get("/api/state", Trusted());
  ASSERT_TRUE(state);
  // The shadows tint and strength fields show the picked green's hue and saturation.
  EXPECT_NE(state->body.find("{\"id\":1020,\"value\":0.333333"), std::string::npos) << state->body;
  EXPECT_NE(state->body.find("{\"id\":1022,\"value\":1,\"text\":\"1.000\"}"), std::string::npos) << state->body;
  EXPECT_NE(state->body.find("\"canUndo\":true"), std::string::npos);
  // Each body breaks one rule, such as an unknown control, an action the control does not take, a
  // value that is not finite or a missing part. For the last, saturation is (1 - (-7)) / 1 = 8.
  const struct {
    const char* body;
  } refused[] = {{"control=9999&action=number&value=1"}, {"control=1047&action=number&value=1"},
                 {"control=1020&action=number&value=nan"}, {"control=1004&action=list&value=9"},
                 {"control=1047&action=color&value=1,2"}, {"control=1020&action=jump&value=1"}, {"action=number"},
                 // A saturation of 8 would leave the strength far outside 0 to 1.
                 {"control=1047&action=color&value=0,-7,1"}};
  for (const auto& c : refused) EXPECT_EQ(Post("/api/edit", c.body), 400) << c.body;
  // A single undo must bring back the state before the green pick, which also shows that the
  // refused edits left no steps of their own in the history.
  ASSERT_EQ(Post("/api/undo", ""), 200);
  state = client->Get("/api/state", Trusted());
  ASSERT_TRUE(state);
  EXPECT_NE(state->body.find("{\"id\":1020,\"value\":0,\"text\":\"0.000\"}"), std::string::npos) << state->body;
}

TEST_F(EditorServerTest, APreviewShowsTheNewestSettingsWhateverGenerationItAsksFor) {
  auto preview = client->Get("/api/preview?generation=1", Trusted());
  ASSERT_TRUE(preview);
  ASSERT_EQ(preview->status, 200);
  const int width = std::stoi(preview->get_header_value("X-Preview-Width"));
  const int height = std::stoi(preview->get_header_value("X-Preview-Height"));
  // The body is raw pixels at four bytes each, with the size given only in the headers.
  EXPECT_EQ(preview->body.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  ASSERT_EQ(Post("/api/edit", "control=1006&action=number&value=0.5"), 200);
  // A page still asking for the older settings gets the newest instead of a refusal it would have to retry.
  preview = client->Get("/api/preview?generation=1", Trusted());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->status, 200);
  // One edit has moved the generation from 1 to 2, and the header names the one really shown, not
  // the one asked for.
  EXPECT_EQ(preview->get_header_value("X-Preview-Generation"), "2");

  const char* refused[] = {"/api/preview?view=sideways", "/api/preview?width=0", "/api/preview?region=4,0,2,3",
                           "/api/preview?region=1,2,3", "/api/preview?exposure=99", "/api/preview?gamma=0",
                           "/api/pixel?x=1", "/api/pixel?x=100000&y=0", "/api/pixel?x=-1&y=0"};
  for (const char* path : refused) EXPECT_EQ(Get(path, Trusted()), 400) << path;
  auto pixel = client->Get("/api/pixel?x=3&y=2", Trusted());
  ASSERT_TRUE(pixel);
  EXPECT_EQ(pixel->status, 200);
  EXPECT_NE(pixel->body.find("\"before\":["), std::string::npos) << pixel->body;
}

}  // namespace
