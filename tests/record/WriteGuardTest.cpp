// Which targets a writer refuses: the files of a protected record, by any path, link or letter case.
#include "record/WriteGuard.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TEST(WriteGuard, RefusesEveryWayToARecordsFiles)
{
    CTempDir dir;
    ASSERT_EQ(mkdir(dir.File("recs").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
    dir.Write("recs/rec.cfg", "cfg\n");
    dir.Write("recs/rec.dat", "dat\n");
    // Upper-case configuration whose data file is found by a match of any letter case.
    dir.Write("recs/UP.CFG", "cfg\n");
    dir.Write("recs/UP.dat", "dat\n");
    // A record read through a link from another folder.
    dir.Write("out/real.cfg", "cfg\n");
    ASSERT_EQ(symlink("../out/real.cfg", dir.File("recs/alias.cfg").c_str()), 0);
    ASSERT_EQ(symlink("recs", dir.File("folder-link").c_str()), 0);
    ASSERT_EQ(symlink("recs/rec.cfg", dir.File("out.pdf").c_str()), 0);
    ASSERT_EQ(symlink("recs/rec.hdr", dir.File("dangling.svg").c_str()), 0);
    ASSERT_EQ(link(dir.File("recs/rec.dat").c_str(), dir.File("hard.csv").c_str()), 0);
    dir.Write("plain.csv", "csv\n");

    CWriteGuard guard;
    for (const char* record : {"recs/rec.cfg", "recs/UP.CFG", "recs/alias.cfg"})
        guard.Protect(dir.File(record));

    struct Case {
        const char* target;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"recs/rec.cfg", true},
        {"recs/./rec.dat", true},
        {"out/../recs/rec.dat", true},
        {"folder-link/rec.dat", true},
        {"recs/rec.hdr", true},  // not there yet, but the reading would pair it
        {"recs/rec.HDR", true},
        {"recs/rec.Cfg", true},
        {"recs/rec.inf", true},
        {"recs/rec.cff", true},
        {"recs/UP.dat", true},
        {"recs/UP.cfg", true},
        {"recs/UP.HDR", true},
        {"out/real.cfg", true},  // the file behind a link
        {"out/real.dat", true},
        {"recs/alias.dat", true},
        {"out.pdf", true},       // a link to the configuration
        {"dangling.svg", true},  // a link to a name the reading would pair
        {"hard.csv", true},      // another name of the data file
        {"recs/", true},         // no file name
        {"recs/rec.csv", false},
        {"recs/record.cfg", false},
        {"recs/Rec.dat", false},  // the base name is read in its own letter case
        {"out/rec.cfg", false},
        {"plain.csv", false},
        {"new.png", false},
    };
    for (const Case& c : cases) {
        const std::string why = guard.Refusal(dir.File(c.target));
        EXPECT_EQ(!why.empty(), c.refused) << c.target << ": " << why;
    }
    EXPECT_NE(guard.Refusal(dir.File("recs/rec.dat")).find("recs/rec.cfg"), std::string::npos)
        << "the refusal names the record";
    // Nothing protected, nothing refused but a missing name.
    EXPECT_EQ(CWriteGuard().Refusal(dir.File("recs/rec.cfg")), "");
    EXPECT_NE(CWriteGuard().Refusal(dir.File("recs/")), "");
}
