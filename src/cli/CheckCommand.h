#pragma once

class CCommandLine;

// `ondalis-cli check FILE... [--jsonl]`: whether each record reads as written, reads only with repairs,
// or does not read, with the repairs and the strict reading's failure. Its status sorts records: 0 the
// strict reading reads it, 3 the tolerant reading does, 1 neither, 2 a file that cannot be read; with
// several records the worst of them, in that order (2 worst).
void AddCheckCommand(CCommandLine& line);
