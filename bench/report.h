#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace colorsetup::bench {

struct Row {
  std::string figure;
  std::string ours;
  std::string other; // ncurses' or the floor program's
  std::string ratio;
  std::string target;
};

std::string markdownTable(const std::vector<Row>& rows);

struct Column {
  std::string title;
  bool left = false; // text; numbers go to the right
};
std::string markdownTable(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows);

// Processors, their model and the load averages, as the machine tells them.
std::string machineDescription();

// Puts the text between the README's two marker lines, keeping the rest.
void replaceFigures(const std::filesystem::path& readme, const std::string& figures);

std::string fixed(double value, int decimals);
std::string ratio(double ours, double other);

} // namespace colorsetup::bench
