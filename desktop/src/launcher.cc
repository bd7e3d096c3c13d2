/*
 * Turns the parsed options and the embedded archive into the run of the process: it checks the
 * port, opens and validates the archive, then prints a JSON verify report, serves in the
 * foreground, or serves on a background thread while a browser command runs. launcherMain maps the
 * outcome to an exit status: 0 on help or success, 2 on a bad option, 1 when run returns an error.
 * Each serving path closes the server before run returns.
 */
#include "launcher.h"

#include <nlohmann/json.hpp>
#include <thread>

#include "app_handler.h"
#include "archive_fs.h"
#include "asset_check.h"
#include "browser_search.h"
#include "edition.h"
#include "file_server.h"
#include "http_server.h"
#include "net.h"
#include "platform.h"
#include "process.h"

namespace korvadelo {
namespace {

std::string verifyReport() {
  // Constant members: reaching the report means the archive opened and passed its check.
  return nlohmann::json{{"assets", true}, {"edition", kEdition}, {"offline2d3d", true}}.dump() +
         "\n";
}

}  // namespace

MaybeError run(const Options& options, ArchiveBytes archive) {
  if (!portAllowed(options.port)) return Error{"puerto no válido"};
  // The cast comes after portAllowed, so only a value it accepted is narrowed to int.
  const int port = static_cast<int>(options.port);

  auto fs = archiveFS(archive.data, archive.size);
  if (!fs.ok()) return fs.error();
  if (auto invalid = validateAssets(fs.value())) return invalid;

  // Verify stops here, before any socket is opened, so it works even while another instance holds
  // the port; a failed write becomes the result.
  if (options.verify) return platform::writeStdout(verifyReport());

  const std::string address = "127.0.0.1:" + std::to_string(port);
  auto listener = net::listenLoopback(port);
  if (!listener.ok()) {
    return Error{"KORVADELO no puede abrir " + address +
                 "; cierra otra instancia antes de volver a abrir: " + listener.error().message};
  }
  // The server owns the listener from here on; leaving this scope closes both on every path.
  HttpServer server(listener.value(), appHandler(port, archiveFileServer(fs.value())));

  if (options.serveOnly) {
    if (auto failed = platform::writeStdout(std::string(kApplication) + " " + kEdition +
                                            " en http://" + address + "\n")) {
      return failed;
    }
    // serve blocks until close() or a listener failure; the close() that follows is harmless
    // because close may be called any number of times.
    const auto end = server.serve();
    server.close();
    return Error{end.error};
  }

  auto command = browserCommand("http://" + address + "/");
  if (!command.ok()) return command.error();

  // The thread holds server by reference, so it must be joined before server leaves scope; calling
  // close() first makes serve return, so the join cannot wait forever.
  std::thread background([&server] {
    const auto end = server.serve();
    if (!end.closed) platform::writeStderr(platform::logPrefix() + end.error + "\n");
  });
  // The result comes from the browser command; a server failure on the thread is only logged.
  MaybeError result = startAndWait(command.value());
  server.close();
  background.join();
  return result;
}

int launcherMain(const std::vector<std::string>& args, ArchiveBytes archive) {
  const ParseResult parsed = parseOptions(args);
  if (parsed.outcome == ParseOutcome::kHelp) {
    platform::writeStderr(usageText());
    return 0;
  }
  if (parsed.outcome == ParseOutcome::kError) {
    platform::writeStderr(parsed.error + "\n" + usageText());
    return 2;
  }
  if (auto failed = run(parsed.options, archive)) {
    platform::writeStderr(failed->message + "\n");
    return 1;
  }
  return 0;
}

}  // namespace korvadelo
