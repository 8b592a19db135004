#pragma once

class CCommandLine;

// `ondalis-cli generate BASE [options]`: writes BASE.cfg, BASE.dat and BASE.hdr of a synthetic record.
// Its status is 0, or 1 after one line on standard error when a file cannot be written.
void AddGenerateCommand(CCommandLine& line);
