#pragma once

#include "support/CliRun.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

// A record of the two-source model as `ondalis-cli generate DIR/m OPTIONS` writes it, with the model's
// own answers (m.json) to test against.
struct GeneratedModel {
    CliRun run;
    nlohmann::json answers;  // discarded when the file is missing or unreadable
    std::string cfg;
};

inline GeneratedModel GenerateModel(const CTempDir& dir, const std::string& options)
{
    GeneratedModel model;
    model.run = RunCli("generate " + dir.File("m") + " " + options, dir);
    std::ifstream in(dir.File("m.json"));
    model.answers = nlohmann::json::parse(in, nullptr, false);
    model.cfg = dir.File("m.cfg");
    return model;
}
