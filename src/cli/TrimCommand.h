#pragma once

class CCommandLine;

// `ondalis-cli trim FILE.cfg OUTBASE --from S --to S [--type ascii|binary]`: writes the records between two
// sample numbers as a new record. Its status is 0; 1 with the code's JSON after a failed load; 2 after one
// line on standard error for bad usage, a target that is one of the record's own files or
// one that cannot be written.
void AddTrimCommand(CCommandLine& line);
