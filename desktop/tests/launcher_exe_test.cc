// Runs the built launcher executables as a user or a browser would meet them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/http_client.h"
#include "support/subprocess.h"

namespace korvadelo {
namespace {

namespace fs = std::filesystem;
using testing::BackgroundProcess;
using testing::environmentWith;
using testing::exchange;
using testing::freePort;
using testing::HttpReply;
using testing::RawConnection;
using testing::rawRequest;
using testing::runProcess;

const std::string kLauncher = KORVADELO_EXE;
// This is the exact standard output expected from -verify, trailing newline included.
const std::string kReport =
    "{\"assets\":true,\"edition\":\"3.9.0-zurozazezove72\",\"offline2d3d\":true}\n";
// This is the start of the line a launcher prints when its port is already taken; busyMessage
// builds the whole line.
const std::string kBusyPrefix = "KORVADELO no puede abrir 127.0.0.1:";

// Builds the path of a crafted executable for the given kind; launch() runs it in place of
// kLauncher when passed as program.
std::string crafted(const std::string& kind) {
  return std::string(KORVADELO_CRAFTED_DIR) + "/korvadelo-crafted-" + kind;
}

// Runs program with args after it and the given environment, and returns its status and captured
// output. The default environment is environmentWith({}).
testing::ProcessResult launch(const std::vector<std::string>& args,
                              const std::vector<std::string>& env = environmentWith({}),
                              const std::string& program = kLauncher) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv, env);
}

// A launcher in -serve-only mode, ready once its banner is printed.
class ServeOnly {
 public:
  explicit ServeOnly(int port)
      : port_(port),
        process_({kLauncher, "-serve-only", "-port", std::to_string(port)}, environmentWith({})) {
    // Blocks until the launcher prints its first line or 15 s pass. An empty banner means it never
    // got ready, which the callers assert against.
    banner_ = process_.readLine(15000).value_or("");
  }
  // Terminates the launcher and waits up to 5 s for it to exit, so its port is released before the
  // next test uses one.
  ~ServeOnly() {
    process_.terminate();
    process_.waitExit(5000);
  }
  const std::string& banner() const { return banner_; }
  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  BackgroundProcess process_;
  std::string banner_;
};

// The port appears twice: once in the leading text and once in the bind error, in the same form
// ListenLoopback reports.
std::string busyMessage(int port) {
  const std::string address = std::to_string(port);
  return kBusyPrefix + address +
         "; cierra otra instancia antes de volver a abrir: listen tcp 127.0.0.1:" + address +
         ": bind: Address already in use\n";
}

// -verify writes only the report to stdout, nothing to stderr, and exits 0.
TEST(LauncherExe, VerifyPrintsTheReportAndNothingElse) {
  const auto r = launch({"-verify"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kReport);
  EXPECT_EQ(r.err, "");
}

// -verify succeeds while another launcher holds the port, and it wins over -serve-only. Flags are
// accepted with one or two dashes, with a separate value or in -flag=value form.
TEST(LauncherExe, VerifyWinsOverServeOnlyAndWorksWhileAnotherInstanceServes) {
  ServeOnly other(freePort());
  ASSERT_FALSE(other.banner().empty());
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-verify", "-port", std::to_string(other.port())},
           {"-serve-only", "-verify", "-port=" + std::to_string(other.port())},
           {"--verify=true", "--serve-only"}}) {
    const auto r = launch(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kReport);
    EXPECT_EQ(r.err, "");
  }
}

// Ports below 1024, above 65535, negative or zero exit 1 with this message. The check happens even
// when -verify or -serve-only is also given.
TEST(LauncherExe, ChecksThePortBeforeAnythingElse) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"-verify", "-port", "80"},
                                                                {"-port", "1023"},
                                                                {"-port=65536"},
                                                                {"-serve-only", "-port", "-5"},
                                                                {"-port", "0", "-verify"}}) {
    SCOPED_TRACE(args.back());
    const auto r = launch(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "puerto no válido\n");
    EXPECT_EQ(r.out, "");
  }
  // Even an archive that would fail its check is never opened with a bad port.
  const auto r = launch({"-verify", "-port", "80"}, environmentWith({}), crafted("missing-marker"));
  EXPECT_EQ(r.err, "puerto no válido\n");
  // The edges 1024 and 65535 pass the check and reach the normal report.
  for (const char* port : {"1024", "65535"}) {
    EXPECT_EQ(launch({"-verify", "-port", port}).out, kReport) << port;
  }
}

// Unknown flags, a non-numeric or missing port value, an invalid boolean and a stray positional
// argument all exit 2 with the usage on stderr. The usage is checked piece by piece for each flag
// and its description.
TEST(LauncherExe, BadOptionsExitWithStatus2AndTheUsage) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-bogus"}, {"-port", "abc"}, {"-verify=quizá"}, {"-port"}, {"extra"}}) {
    SCOPED_TRACE(args[0]);
    const auto r = launch(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    for (const char* part : {"-verify", "Verifica el paquete sin abrir ventanas", "-serve-only",
                             "Sirve el paquete local para comprobación", "-port",
                             "Puerto local persistente del editor", "43171"}) {
      EXPECT_NE(r.err.find(part), std::string::npos) << part;
    }
  }
  // rfind(..., 0) == 0 checks that stderr starts with the error line, ahead of the usage.
  EXPECT_EQ(launch({"-bogus"}).err.rfind("opción no definida: -bogus\n", 0), 0u);
}

// Help prints the usage to stderr just as the errors do, but exits 0.
TEST(LauncherExe, HelpExitsWithStatus0) {
  for (const char* flag : {"-h", "-help", "--help"}) {
    const auto r = launch({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_NE(r.err.find("Puerto local persistente del editor"), std::string::npos);
  }
}

// A second launcher on a held port exits 1 with the busy message and writes nothing to stdout.
TEST(LauncherExe, ABusyPortEndsWithTheMessage) {
  ServeOnly other(freePort());
  ASSERT_FALSE(other.banner().empty());
  const auto r = launch({"-serve-only", "-port", std::to_string(other.port())});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, busyMessage(other.port()));
  EXPECT_EQ(r.out, "");
}

// Each crafted executable fails the package check with its own message in both modes. Checking
// afterwards that the port refuses connections shows that no listener outlives a failed check.
TEST(LauncherExe, CraftedArchivesFailTheirCheck) {
  const std::pair<const char*, const char*> cases[] = {
      {"missing-entry", "recurso requerido no disponible: ulmacad/editor/coordination-live71.js\n"},
      {"empty-entry", "recurso requerido no disponible: ulmacad/editor/index.html\n"},
      {"missing-marker", "el editor no contiene la coordinación local\n"},
      {"wrong-size",
       "recurso dañado en el paquete: LICENCIAS/texto.txt (zip: la entrada está truncada)\n"},
      {"wrong-crc",
       "recurso dañado en el paquete: LICENCIAS/texto.txt (zip: suma de comprobación "
       "incorrecta)\n"},
  };
  for (const auto& [kind, message] : cases) {
    SCOPED_TRACE(kind);
    for (const char* mode : {"-verify", "-serve-only"}) {
      const int port = freePort();
      const auto r =
          launch({mode, "-port", std::to_string(port)}, environmentWith({}), crafted(kind));
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, message);
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(RawConnection(port).connected());  // nothing was left listening
    }
  }
}

// One -serve-only launcher shared by the HTTP cases.
class ServedOverHttp : public ::testing::Test {
 protected:
  // One launcher serves the whole suite and is deleted after its last test, so these cases share
  // one process and port.
  static void SetUpTestSuite() { server_ = new ServeOnly(freePort()); }
  static void TearDownTestSuite() { delete server_; }

  // Sends one request, with the launcher's own Host unless one is given, and reads the answer;
  // HEAD answers are read without a body. A failed exchange is recorded as a failure and yields an
  // empty HttpReply, so later checks fail rather than dereference nothing.
  static HttpReply send(const std::string& method, const std::string& target,
                        const std::string& extra = "", const std::string& host = "") {
    auto reply = exchange(server_->port(),
                          rawRequest(method, target, host.empty() ? server_->host() : host, extra),
                          method == "HEAD");
    EXPECT_TRUE(reply) << method << " " << target;
    return reply.value_or(HttpReply{});
  }

  // Gate refusals are short plain-text answers carrying nosniff alone. The other three page
  // headers must be absent, which sets these refusals apart from page answers and 404s.
  static void expectGateError(const HttpReply& r, int status, const std::string& message) {
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.body, message + "\n");
    EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    for (const char* absent : {"Referrer-Policy", "X-Frame-Options", "Cache-Control"}) {
      EXPECT_FALSE(r.hasHeader(absent)) << absent;
    }
  }

  // Page, redirect, 304 and 404 answers are all expected to carry these four headers.
  static void expectFourHeaders(const HttpReply& r) {
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r.header("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(r.header("X-Frame-Options"), "SAMEORIGIN");
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
  }

  static ServeOnly* server_;
};

ServeOnly* ServedOverHttp::server_ = nullptr;

TEST_F(ServedOverHttp, PrintsTheBanner) {
  EXPECT_EQ(server_->banner(), "KORVADELO 3.9.0-zurozazezove72 en http://127.0.0.1:" +
                                   std::to_string(server_->port()));
}

TEST_F(ServedOverHttp, RefusesOtherHostsFirst) {
  const std::string port = std::to_string(server_->port());
  for (const std::string& host :
       std::vector<std::string>{"localhost:" + port, "127.0.0.1", "127.0.0.1:1", "[::1]:" + port}) {
    SCOPED_TRACE(host);
    expectGateError(send("GET", "/", "", host), 403, "Host no permitido");
  }
  expectGateError(send("POST", "/", "", "localhost:" + port), 403, "Host no permitido");
  auto noHost = exchange(server_->port(), "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(noHost);
  expectGateError(*noHost, 403, "Host no permitido");
}

// Methods other than GET and HEAD get 405 with Allow. The encoded-dot target also gets 405, so the
// method is checked before the path.
TEST_F(ServedOverHttp, RefusesOtherMethodsWithAllow) {
  for (const char* target : {"/", "/__korvadelo__/health", "/%2e%2e/"}) {
    const HttpReply r = send("POST", target, "Content-Length: 4\r\n\r\nhola");
    expectGateError(r, 405, "Método no permitido");
    EXPECT_EQ(r.header("Allow"), "GET, HEAD");
  }
  expectGateError(send("DELETE", "/index.html"), 405, "Método no permitido");
}

// Encoded dots in either case, plain dots, encoded backslashes and encoded NUL bytes are all
// refused with 400.
TEST_F(ServedOverHttp, RefusesTraversalInAnySpelling) {
  for (const char* target :
       {"/ulmacad/%2e%2e/index.html", "/ulmacad/%2E%2e/index.html", "/ulmacad/../index.html",
        "/ulmacad%5c..%5cindex.html", "/ulmacad/editor%5cindex.html", "/index.html%00", "/%00/x"}) {
    SCOPED_TRACE(target);
    expectGateError(send("GET", target), 400, "Ruta no permitida");
  }
}

// Three pipelined requests on one connection: the refusals leave it open, and the 2-byte POST body
// is skipped, so the third request is answered 200.
TEST_F(ServedOverHttp, KeepsTheConnectionUsableAfterARefusal) {
  RawConnection c(server_->port());
  ASSERT_TRUE(
      c.send("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"
             "POST / HTTP/1.1\r\nHost: " +
             server_->host() +
             "\r\nContent-Length: 2\r\n\r\nok"
             "GET /__korvadelo__/health HTTP/1.1\r\nHost: " +
             server_->host() + "\r\n\r\n"));
  EXPECT_EQ(c.read()->status, 403);
  EXPECT_EQ(c.read()->status, 405);
  EXPECT_EQ(c.read()->status, 200);
}

// The health answer is a fixed JSON object. Its HEAD form is read with read(true), so any body
// byte would be left in the stream.
TEST_F(ServedOverHttp, AnswersHealth) {
  const HttpReply get = send("GET", "/__korvadelo__/health");
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.header("Content-Type"), "application/json");
  EXPECT_EQ(get.body, "{\"application\":\"KORVADELO\",\"edition\":\"3.9.0-zurozazezove72\"}\n");
  expectFourHeaders(get);
  RawConnection c(server_->port());
  ASSERT_TRUE(c.send(rawRequest("HEAD", "/__korvadelo__/health", server_->host())));
  auto head = c.read(true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Content-Type"), "application/json");
  expectFourHeaders(*head);
  EXPECT_TRUE(c.closedWithin(2000));  // and not one byte of body came before the end
}

// The root page must contain the coordination-launch71 marker and carry Last-Modified. Its HEAD
// length must equal the GET body size while the HEAD body stays empty.
TEST_F(ServedOverHttp, ServesTheEditorsWithTheFourHeaders) {
  const HttpReply root = send("GET", "/");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(root.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(root.body.find("coordination-launch71"), std::string::npos);
  EXPECT_TRUE(root.hasHeader("Last-Modified"));
  expectFourHeaders(root);
  const HttpReply editor = send("GET", "/ulmacad/editor/");
  EXPECT_EQ(editor.status, 200);
  EXPECT_EQ(editor.header("Content-Type"), "text/html; charset=utf-8");
  const HttpReply live = send("GET", "/ulmacad/editor/coordination-live71.js");
  EXPECT_EQ(live.header("Content-Type"), "text/javascript; charset=utf-8");
  const HttpReply head = send("HEAD", "/");
  EXPECT_EQ(head.header("Content-Length"), std::to_string(root.body.size()));
  EXPECT_EQ(head.body, "");
}

// Locations are relative: "./editor/" resolved against "/ulmacad/editor" gives "/ulmacad/editor/".
TEST_F(ServedOverHttp, RedirectsIndexAndDirectories) {
  const HttpReply index = send("GET", "/index.html");
  EXPECT_EQ(index.status, 301);
  EXPECT_EQ(index.header("Location"), "./");  // "/index.html" resolved against "./" is "/"
  expectFourHeaders(index);
  const HttpReply dir = send("GET", "/ulmacad/editor");
  EXPECT_EQ(dir.status, 301);
  EXPECT_EQ(dir.header("Location"), "./editor/");
}

// Sending back the Last-Modified value as If-Modified-Since yields 304 with no body; an earlier
// date yields the full 200 answer.
TEST_F(ServedOverHttp, AnswersAnUnchangedPageWith304) {
  const HttpReply first = send("GET", "/ulmacad/editor/coordination-live71.js");
  const auto stamp = first.header("Last-Modified");
  ASSERT_TRUE(stamp);
  const HttpReply again = send("GET", "/ulmacad/editor/coordination-live71.js",
                               "If-Modified-Since: " + *stamp + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  expectFourHeaders(again);
  const HttpReply older = send("GET", "/ulmacad/editor/coordination-live71.js",
                               "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT\r\n");
  EXPECT_EQ(older.status, 200);
}

TEST_F(ServedOverHttp, ServesByteRanges) {
  const HttpReply whole = send("GET", "/");
  const std::string size = std::to_string(whole.body.size());
  const HttpReply part = send("GET", "/", "Range: bytes=5-14\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.header("Content-Range"), "bytes 5-14/" + size);
  EXPECT_EQ(part.body, whole.body.substr(5, 10));
  const HttpReply tail = send("GET", "/", "Range: bytes=-6\r\n");
  EXPECT_EQ(tail.body, whole.body.substr(whole.body.size() - 6));
  const HttpReply beyond = send("GET", "/", "Range: bytes=" + size + "-\r\n");
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.header("Content-Range"), "bytes */" + size);
}

// A missing file still gets the four page headers.
TEST_F(ServedOverHttp, AnswersMissingFilesWith404) {
  const HttpReply r = send("GET", "/no-existe.js");
  EXPECT_EQ(r.status, 404);
  expectFourHeaders(r);
}

// A folder with a stand-in browser that records how it was started.
class StandInBrowser {
 public:
  // mkdtemp turns XXXXXX into a unique name inside pattern. With an empty name, bin stays empty,
  // so PATH leads to no browser.
  explicit StandInBrowser(const std::string& name = "chromium") {
    char pattern[] = "/tmp/korvadelo-browser-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    fs::create_directories(dir_ + "/bin");
    fs::create_directories(dir_ + "/home");
    if (name.empty()) return;
    const std::string script = dir_ + "/bin/" + name;
    // The script records its arguments one per line and where descriptors 0 to 2 point. If curl
    // exists, it fetches health from its --app URL, whose prefix ${1#--app=} strips and whose
    // trailing slash joins the path. It then writes to both streams and exits with STANDIN_STATUS.
    std::ofstream(script) << "#!/bin/sh\n"
                             "printf '%s\\n' \"$@\" > \"$STANDIN_DIR/args\"\n"
                             "fds=$(/usr/bin/readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                             "printf '%s\\n' \"$fds\" > \"$STANDIN_DIR/fds\"\n"
                             "if [ -x /usr/bin/curl ]; then\n"
                             "  /usr/bin/curl -s \"${1#--app=}__korvadelo__/health\" "
                             "> \"$STANDIN_DIR/health\"\n"
                             "fi\n"
                             "echo 'salida del navegador'; echo 'error del navegador' >&2\n"
                             "exit \"$STANDIN_STATUS\"\n";
    // owner_all includes execute, so the launcher can run the script.
    fs::permissions(script, fs::perms::owner_all);
  }
  ~StandInBrowser() { fs::remove_all(dir_); }

  // PATH holds only the script folder and HOME the empty home, so the profile path lands inside
  // this folder; status becomes the script's exit code.
  std::vector<std::string> env(int status) const {
    return environmentWith({"PATH=" + dir_ + "/bin", "HOME=" + dir_ + "/home", "XDG_DATA_HOME",
                            "STANDIN_DIR=" + dir_, "STANDIN_STATUS=" + std::to_string(status)});
  }
  std::string read(const std::string& file) const {
    std::ifstream in(dir_ + "/" + file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // args exists only once the script has run.
  bool ran() const { return fs::exists(dir_ + "/args"); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Starting a new -serve-only launcher on the same port at once checks that the previous launcher
// left it free.
void expectPortFreeAtOnce(int port) {
  ServeOnly next(port);
  EXPECT_EQ(next.banner(),
            "KORVADELO 3.9.0-zurozazezove72 en http://127.0.0.1:" + std::to_string(port));
}

// The browser gets its five arguments, with the profile under HOME's .local/share, and all three
// of its streams go to /dev/null, so its output never reaches the launcher's empty stdout and
// stderr. The curl fetch shows the server answers while the browser runs.
TEST(LauncherWithBrowser, StartsTheBrowserWithTheFiveArgumentsAndEndsWithIt) {
  StandInBrowser browser;
  const int port = freePort();
  const auto r = launch({"-port", std::to_string(port)}, browser.env(0));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string profile =
      browser.dir() + "/home/.local/share/KORVADELO/Ravozarariri71/BrowserData";
  EXPECT_EQ(browser.read("args"), "--app=http://127.0.0.1:" + std::to_string(port) +
                                      "/\n--user-data-dir=" + profile +
                                      "\n--no-first-run\n--disable-background-mode\n"
                                      "--window-size=1450,900\n");
  EXPECT_EQ(browser.read("fds"), "/dev/null\n/dev/null\n/dev/null\n");
  if (fs::exists("/usr/bin/curl")) {
    EXPECT_EQ(browser.read("health"),
              "{\"application\":\"KORVADELO\",\"edition\":\"3.9.0-zurozazezove72\"}\n");
  }
  EXPECT_FALSE(fs::exists(profile));  // the browser makes its profile, never the launcher
  expectPortFreeAtOnce(port);
}

// A nonzero browser exit becomes launcher status 1 with the exit text on stderr; google-chrome is
// also found as a browser name.
TEST(LauncherWithBrowser, ReportsTheBrowsersFailure) {
  StandInBrowser browser("google-chrome");
  const int port = freePort();
  const auto r = launch({"--port=" + std::to_string(port)}, browser.env(3));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "exit status 3\n");
  EXPECT_TRUE(browser.ran());
  expectPortFreeAtOnce(port);
}

// With no browser on PATH, the launcher exits 1 with this message and still frees its port.
TEST(LauncherWithBrowser, NeedsABrowser) {
  StandInBrowser none("");
  const int port = freePort();
  const auto r = launch({"-port", std::to_string(port)}, none.env(0));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "se necesita Microsoft Edge o Google Chrome para el motor WebGL 2\n");
  expectPortFreeAtOnce(port);
}

// A busy port ends the launcher before any browser starts, so the script never runs.
TEST(LauncherWithBrowser, StartsNoBrowserWhenThePortIsBusy) {
  StandInBrowser browser;
  ServeOnly other(freePort());
  ASSERT_FALSE(other.banner().empty());
  const auto r = launch({"-port", std::to_string(other.port())}, browser.env(0));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, busyMessage(other.port()));
  EXPECT_FALSE(browser.ran());
}

}  // namespace
}  // namespace korvadelo
