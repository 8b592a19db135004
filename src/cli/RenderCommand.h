#pragma once

class CCommandLine;

// `ondalis-cli render FILE.cfg OUT.png|OUT.pdf|OUT.svg [options]`: draws the record as the view shows it.
// Its status is 0, or 1 after a failed load or write.
void AddRenderCommand(CCommandLine& line);
