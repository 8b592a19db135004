#pragma once

class CCommandLine;

// `ondalis-cli report FILE.cfg OUT.pdf|OUT.html [--comment TEXT] [--sets FILE.json] [--line ...]`: the
// fault report of a record. Its status is 0, 1 after a failed load or write, 2 (with nothing written) when
// OUT or one of an HTML report's pictures is a file of the record.
void AddReportCommand(CCommandLine& line);
