#pragma once

#include <string>
#include <vector>

// `ondalis-cli render FILE.cfg OUT.png|OUT.pdf [options]`: draws the record as the view shows it.
// Returns 0, 1 after a failed load or write, 2 on bad usage.
int RunRender(const std::vector<std::string>& args);
