#pragma once

#include <string>

// The data or header file beside a configuration file: the same folder and base name with the
// extension `ext` ("dat" or "hdr") in any letter case, preferring the letter case of the
// configuration's own extension. "" when the configuration has no "cfg" extension or no such file exists.
std::string FindCompanionFile(const std::string& cfgPath, const std::string& ext);
