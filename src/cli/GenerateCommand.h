#pragma once

#include <string>
#include <vector>

// `ondalis-cli generate BASE [options]`: writes BASE.cfg, BASE.dat and BASE.hdr of a synthetic record.
// args are the words after `generate`. Returns 0 on success, 1 when a file cannot be written and
// 2 on bad usage; every failure prints one line on standard error.
int RunGenerate(const std::vector<std::string>& args);
