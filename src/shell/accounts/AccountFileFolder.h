#pragma once
#include <string>

namespace xyf {

// Where the import and export file choosers open: the user's documents folder when it exists,
// else the home folder (never the program's folder, the process's working folder).
std::string AccountFileFolder(const std::string& documents, const std::string& home);

}  // namespace xyf
