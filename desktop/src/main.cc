/*
 * Initializes the platform, then passes the command-line arguments and the embedded archive bytes
 * to launcherMain.
 */
#include "embedded_archive.h"
#include "launcher.h"
#include "platform.h"

int main(int argc, char** argv) {
  korvadelo::platform::initialize();
  return korvadelo::launcherMain(
      korvadelo::platform::commandLineArgs(argc, argv),
      {korvadelo_archive_data, static_cast<std::size_t>(korvadelo_archive_size)});
}
