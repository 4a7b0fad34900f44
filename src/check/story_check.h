// The story checker for authors: reads every scene file of the game in the
// current directory and reports what the game would stumble on.
#pragma once

#include <ostream>
#include <string>

struct StoryCheckOptions {
  bool graph = false;        // print the scene graph instead of the findings
  std::string gameDir;       // named in the summary line when given
  bool bundledGame = false;  // the game installed with the engine, which needs no game.ini
};

// Exit status: 1 when an error was found, else 0.
int RunStoryCheck(const StoryCheckOptions& options, std::ostream& out);
