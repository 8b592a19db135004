#pragma once

class CCommandLine;

// `ondalis-cli render FILE.cfg OUT.png|OUT.pdf|OUT.svg [options]`: draws the record as the view shows it.
// Its status is 0, 1 after a failed load or write, 2 (with nothing written) when OUT is a file of the record.
void AddRenderCommand(CCommandLine& line);
