#pragma once

class CCommandLine;

// `ondalis-cli index DIR... --db FILE.sqlite [--jobs N]`: the records under the folders into an SQLite
// index, reading only new and changed files and dropping the rows of files that are gone; prints
// {"indexed", "unchanged", "removed", "failed"}.
void AddIndexCommand(CCommandLine& line);
