#include "main/launcher.h"
#include "main/output_files.h"

int main(int argc, char** argv) {
  KeepStandardStreamsOpen();
  return RunLirae(argc, argv, LIRAE_DEMO_DIR);
}
