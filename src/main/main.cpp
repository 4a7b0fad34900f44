#include <csignal>

#include "main/bundled_game.h"
#include "main/escaped_standard_error.h"
#include "main/launcher.h"
#include "main/output_files.h"

int main(int argc, char** argv) {
  KeepStandardStreamsOpen();
  // Past a file size limit a write then fails with EFBIG, which each output
  // and save says as a lost write, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  EscapeStandardError();
  const std::string bundledGame =
      FindBundledGame(BundledGamePlacesOfThisProgram(LIRAE_BUILD_DIR, LIRAE_DEMO_DIR, LIRAE_DATA_FROM_BIN));
  return RunLirae(argc, argv, bundledGame.c_str());
}
