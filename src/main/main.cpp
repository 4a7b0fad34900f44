#include "main/bundled_game.h"
#include "main/escaped_standard_error.h"
#include "main/launcher.h"
#include "main/output_files.h"

int main(int argc, char** argv) {
  KeepStandardStreamsOpen();
  EscapeStandardError();
  const std::string bundledGame =
      FindBundledGame(BundledGamePlacesOfThisProgram(LIRAE_BUILD_DIR, LIRAE_DEMO_DIR, LIRAE_DATA_FROM_BIN));
  return RunLirae(argc, argv, bundledGame.c_str());
}
