/*
 * Folds the edges of a StoryMap that share both ends into one, then writes the graph as DOT text.
 * PrintStoryGraph collects labels in a map keyed by (from, to) and notes in a vector when a pair
 * first turns up, since the map alone would print the edges sorted by name. Nodes go out before
 * edges, and every name or label passes through DotQuoted.
 */
#include "check/story_graph.h"

#include <map>
#include <utility>

#include "base/shown_text.h"

namespace {

std::string DotQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : ShownText(text)) {
    // The escaping runs on what ShownText returns, so a backslash in that result is doubled too.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

struct MergedEdge {
  std::set<std::string> labels;
  bool unlabelled = false;
};

// Ways that lead to the same scene share one edge; it keeps a label only
// when every one of them can be told.
std::string MergedLabel(const MergedEdge& edge) {
  if (edge.unlabelled) return "";
  std::string label;
  // The set sorts the labels and drops repeats: "b", "a", "a" become "a / b".
  for (const std::string& part : edge.labels) label += (label.empty() ? "" : " / ") + part;
  return label;
}

}  // namespace

void PrintStoryGraph(const StoryMap& map, std::ostream& out) {
  std::map<std::pair<std::string, std::string>, MergedEdge> merged;
  std::vector<std::pair<std::string, std::string>> order;
  bool toTitle = false;
  for (const StoryEdge& edge : map.edges) {
    const auto key = std::pair(edge.from, edge.to);
    if (merged.count(key) == 0) order.push_back(key);
    MergedEdge& target = merged[key];
    if (edge.label.empty()) target.unlabelled = true;
    target.labels.insert(edge.label);
    toTitle = toTitle || edge.to == kTitleNode;
  }
  out << "digraph story {\n";
  for (const std::string& scene : map.scenes) {
    out << "  " << DotQuoted(scene);
    if (map.unreachable.count(scene) != 0) out << " [color=gray, fontcolor=gray]";
    out << ";\n";
  }
  for (const std::string& scene : map.missing) {
    out << "  " << DotQuoted(scene) << " [style=dashed, label=" << DotQuoted(scene + " (missing)") << "];\n";
  }
  // The title is no scene in the map, so its box is printed just when some edge leads there.
  if (toTitle) out << "  " << DotQuoted(kTitleNode) << " [shape=box];\n";
  for (const auto& key : order) {
    out << "  " << DotQuoted(key.first) << " -> " << DotQuoted(key.second);
    const std::string label = MergedLabel(merged[key]);
    if (!label.empty()) out << " [label=" << DotQuoted(label) << "]";
    out << ";\n";
  }
  out << "}\n";
}
