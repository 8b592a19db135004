#pragma once

class CCommandLine;

// `ondalis-cli export FILE.cfg OUT.csv [--from S --to S] [--primary]`: the samples as comma-separated text.
// Its status is 0, 1 after a failed load or write, 2 for bad usage.
void AddExportCommand(CCommandLine& line);
