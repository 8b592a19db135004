#pragma once

class CCommandLine;

// `ondalis-cli find --db FILE.sqlite [--station TEXT] [--from DATE --to DATE] [--fault TYPE]
// [--channel TEXT] [--where SQL]`: the matching records of an index as JSON Lines; the index is opened
// read-only.
void AddFindCommand(CCommandLine& line);
