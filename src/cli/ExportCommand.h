#pragma once

class CCommandLine;

// `ondalis-cli export FILE.cfg OUT.csv [--from S --to S] [--primary]`: the samples as comma-separated text.
// Its status is 0, 1 after a failed load or write, 2 for bad usage or a target that is a file of the record.
// `ondalis-cli export --out-dir DIR FILE.cfg... [options]`: each record into DIR/<its base name>.csv, one
// JSON line per record ("file", then "out" and "rows", or "error" and a failed load's "code"); records whose
// base names are alike, and outputs that are files of a record given, are refused with status 2. The status
// is the worst of the records'.
void AddExportCommand(CCommandLine& line);
