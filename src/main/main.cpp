#include "main/launcher.h"

int main(int argc, char** argv) { return RunLirae(argc, argv, LIRAE_DEMO_DIR); }
