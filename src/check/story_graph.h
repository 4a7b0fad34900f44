// The story's scene graph in Graphviz DOT: a node a scene, an edge for each
// next scene a scene can lead to.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

inline constexpr const char kTitleNode[] = "title";

struct StoryEdge {
  std::string from;
  std::string to;  // a scene's node, or kTitleNode
  std::string label;
};

struct StoryMap {
  std::vector<std::string> scenes;  // in the order to print them
  std::set<std::string> missing;    // named by a scene but not there
  std::set<std::string> unreachable;
  std::vector<StoryEdge> edges;  // one a way of ending; merged when printed
};

void PrintStoryGraph(const StoryMap& map, std::ostream& out);
