#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The files of the records that a write must leave alone: those a command reads, those the viewer has
// open. A target is refused when it is one of their files on disk, reached by whatever path or link, or
// when a record's reading would pair it: the same folder and base name as a record, with a record's
// extension in any letter case (.cfg, .dat, .hdr, .cff, .inf), whether or not it exists yet.
class CWriteGuard {
public:
    // Protects the record read from path (a .cfg or a .cff) and the companions its reading opens.
    void Protect(const std::string& recordPath);

    // "" when target may be written, else why not, as the end of "cannot write TARGET: ...".
    std::string Refusal(const std::string& target) const;

private:
    struct SFileId {
        dev_t dev = 0;
        ino_t ino = 0;
    };
    // A record's name: its folder, and its file name up to the extension.
    struct SRecordName {
        SFileId folder;
        std::string stem;
        std::string record;
    };
    struct SRecordFile {
        SFileId id;
        std::string record;
    };

    void AddFile(const std::string& path, const std::string& record);
    void AddName(const std::string& path, const std::string& record);
    std::string NameRefusal(const std::string& path) const;

    std::vector<SRecordFile> m_files;
    std::vector<SRecordName> m_names;
};
