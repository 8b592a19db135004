#pragma once

#include <string>

// The folder of a path as the system resolves a relative name in it: "." for a bare name, "/" at the root.
std::string FolderOf(const std::string& path);
// The last component of a path, "" when it ends in a slash.
std::string NameOf(const std::string& path);
