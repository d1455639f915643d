/*
 * Renders figures as aligned Markdown tables, describes the machine, and puts text between the
 * README's markers. Rows of named fields are turned into plain cells and go through the general
 * table's code; numbers reach the tables already formatted as text.
 */
#include "report.h"

#include "readWhole.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iomanip>
#include <sched.h>
#include <sstream>
#include <stdexcept>

namespace colorsetup::bench {

namespace {

constexpr std::string_view beginMarker = "<!-- figures: written by make bench -->";
constexpr std::string_view endMarker = "<!-- end of figures -->";

std::string firstLineWith(const std::filesystem::path& path, std::string_view prefix) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(prefix)) {
      return line;
    }
  }
  return {};
}

} // namespace

// Works in two passes: the first finds each column's width in bytes, the second pads to it. Cells
// beyond the last column are dropped and missing ones are left blank.
std::string markdownTable(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  widths.reserve(columns.size());
  for (const Column& column : columns) {
    widths.push_back(column.title.size());
  }
  for (const auto& row : rows) {
    for (std::size_t k = 0; k < row.size() && k < widths.size(); ++k) {
      widths[k] = std::max(widths[k], row[k].size());
    }
  }
  std::ostringstream out;
  const auto line = [&](const auto& cellAt) {
    out << "|";
    for (std::size_t k = 0; k < columns.size(); ++k) {
      out << " " << (columns[k].left ? std::left : std::right) << std::setw(static_cast<int>(widths[k])) << cellAt(k)
          << " |";
    }
    out << "\n";
  };
  line([&](std::size_t k) { return columns[k].title; });
  out << "|";
  for (std::size_t k = 0; k < columns.size(); ++k) {
    // A colon and a dash take the place of the two spaces around a cell, so a width of 4 gives six
    // characters: :----- on the left, -----: on the right.
    out << (columns[k].left ? ":" : "-") << std::string(widths[k], '-') << (columns[k].left ? "-" : ":") << "|";
  }
  out << "\n";
  for (const auto& row : rows) {
    line([&](std::size_t k) { return k < row.size() ? row[k] : std::string(); });
  }
  return out.str();
}

std::string markdownTable(const std::vector<Row>& rows) {
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows.size());
  for (const Row& row : rows) {
    cells.push_back({row.figure, row.ours, row.other, row.ratio, row.target});
  }
  return markdownTable(
      {{"Figure", true}, {"ours", false}, {"ncurses / floor", false}, {"ratio", false}, {"target", true}}, cells);
}

std::string machineDescription() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  // The affinity mask counts the processors this process may use, not those installed; 0 means the
  // call failed.
  const int processors = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 0;
  std::string model = firstLineWith("/proc/cpuinfo", "model name");
  model = model.empty() ? "unknown" : model.substr(model.find(':') + 2);
  std::string load = readWhole("/proc/loadavg");
  // The nested finds reach the third space: "0.52 0.41 0.30 1/234 5678" keeps its first 14
  // characters, the three averages.
  load = load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1));
  return std::to_string(processors) + " processors (nproc), " + model + ", load averages " + load;
}

void replaceFigures(const std::filesystem::path& readme, const std::string& figures) {
  std::string text = readWhole(readme);
  const std::size_t begin = text.find(beginMarker);
  const std::size_t end = text.find(endMarker);
  // Checked before the file is opened for writing, so a README without its markers stays as it is.
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    throw std::runtime_error(readme.string() + " lacks the marker lines of the figures");
  }
  // Both markers stay in the text, so the next run finds them again.
  const std::size_t from = begin + beginMarker.size();
  text.replace(from, end - from, "\n" + figures + "\n");
  std::ofstream(readme) << text;
}

std::string fixed(double value, int decimals) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(decimals) << value;
  return out.str();
}

// Without a positive figure to divide by, the result is a dash; 3 against 2 gives 1.50.
std::string ratio(double ours, double other) {
  return other > 0 ? fixed(ours / other, 2) : "-";
}

} // namespace colorsetup::bench
