/*
 * Checks the JSON text of record reports, first on its own and then as the command-line program
 * prints it. The first test passes one-element arrays to CRecordReport::Text and parses the result
 * back, so it needs neither a file nor a process. The second writes a record of two channels into
 * a temporary folder, runs info on it twice through a shell and compares standard output byte for
 * byte. Its two expected texts describe the same record, so a change to a field's name, place or
 * number format has to be made in both.
 */
#include "cli/RecordReport.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

// Texts of a record are bytes and analysis values may be NaN: the printed text must still parse.
TEST(RecordReport, TextParsesBackForAnyBytesAndNumbers)
{
    using Json = nlohmann::ordered_json;
    // The literal "a\xFF" "b" is split because b is a hex digit and would otherwise be read as
    // part of the escape. The byte FF cannot occur in UTF-8 and comes back as U+FFFD, the bytes EF
    // BF BD. JSON has no NaN or infinity, so both come back as null.
    const struct Case {
        const char* what;
        Json value;
        Json expected;  // what parsing the text gives back, of the same type
    } cases[] = {
        {"escapes and UTF-8", "q\"\\\n\x01 \xE2\x88\xA0", "q\"\\\n\x01 \xE2\x88\xA0"},
        {"invalid byte", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"NaN", std::nan(""), nullptr},
        {"infinity", -HUGE_VAL, nullptr},
        {"whole double stays a double", 2.0, 2.0},
        {"integer", -3, -3},
    };
    for (const Case& c : cases) {
        const std::string text = CRecordReport::Text(Json::array({c.value}));
        Json parsed;
        // A text that does not parse ends the test here, since parsed would hold nothing worth
        // comparing.
        ASSERT_NO_THROW(parsed = Json::parse(text)) << c.what << ": " << text;
        EXPECT_EQ(parsed[0], c.expected) << c.what << ": " << text;
        // Equality alone is too weak, because the library compares numbers across types: a text of
        // 2 would equal 2.0. The integer case is negative because the parser gives non-negative
        // integers an unsigned type, which differs from that of an int.
        EXPECT_EQ(parsed[0].type(), c.expected.type()) << c.what << ": " << text;
    }
}

// `info` of a small record, as its whole JSON object printed them: the text written piece by piece
// keeps every byte, indented and as JSON Lines.
TEST(RecordReport, InfoKeepsTheBytesOfTheWholeObject)
{
    CTempDir dir;
    // At 1200 samples a second and 60 Hz a cycle has 1200 / 60 = 20 samples. The trigger comes
    // 1000 microseconds after the first sample, between the data times 833 and 1667, and is
    // expected as triggerSample 1.
    dir.Write("rec.cfg", "Station A,Dev1,1999\n2,1A,1D\n1,IA-1,A,Line1,A,0.01,0,0,-32767,32767,1000,1,P\n1,TRIP,,,0\n"
                         "60\n1\n1200,3\n01/01/2007,12:22:50.400000\n01/01/2007,12:22:50.401000\nASCII\n1\n");
    // The raw values 100, -50 and 7 times the factor 0.01 are 1, -0.5 and 0.07. The expected
    // maxRms is the root of (1 + 0.25 + 0.0049) / 20, about 0.25049: the sum is divided by a whole
    // cycle although only three samples exist.
    dir.Write("rec.dat", "1,0,100,0\n2,833,-50,1\n3,1667,7,0\n");
    // Changing into the folder keeps the temporary path out of the output, where the JSON Lines
    // form prints the file name as given.
    const std::string cli = "cd '" + dir.Path() + "' && " + ONDALIS_CLI_PATH;
    const CliRun indented = RunShell(cli + " info rec.cfg", dir);
    EXPECT_EQ(indented.status, 0);
    // The raw string needs its json delimiter, because the group name IA(Current) followed by a
    // quote would end a plain one. The line break before the closing delimiter is part of the
    // expected output.
    EXPECT_EQ(indented.out, R"json({
  "code": 0,
  "station": "Station A",
  "recDevId": "Dev1",
  "revYear": "1999",
  "encoding": "UTF-8",
  "totalCh": 2,
  "analogCh": 1,
  "digitalCh": 1,
  "lineFreq": 60,
  "nRates": 1,
  "sampRate": 1200.0,
  "endSamp": 3,
  "samplesPerCycle": 20,
  "maxHarmonic": 9,
  "triggerSample": 1,
  "first": "2007-1-1, 12:22:50.400000",
  "trigger": "2007-1-1, 12:22:50.401000",
  "fileType": "ASCII",
  "timeMult": 1.0,
  "groups": [
    {
      "kind": 5,
      "name": "Trigger Window",
      "number": 0,
      "height": 200,
      "objects": [
        "Trigger Window"
      ],
      "rawMin": 0,
      "rawMax": 0
    },
    {
      "kind": 2,
      "name": "IA(Current)",
      "number": 1,
      "height": 400,
      "objects": [
        "IA-1"
      ],
      "rawMin": -50,
      "rawMax": 100
    },
    {
      "kind": 4,
      "name": "Digital Status",
      "number": 2,
      "height": 40,
      "objects": [
        "TRIP"
      ],
      "rawMin": 0,
      "rawMax": 0
    }
  ],
  "analog": [
    {
      "index": 1,
      "name": "IA-1",
      "phase": "A",
      "circuit": "Line1",
      "unit": "A",
      "unitKind": 12,
      "a": 0.01,
      "b": 0.0,
      "skew": 0,
      "min": -32767,
      "max": 32767,
      "primary": 1000.0,
      "secondary": 1.0,
      "ps": "P",
      "ratio": 1000.0,
      "type": 2,
      "group": "IA(Current)",
      "samples": 3,
      "rawMin": -50,
      "rawMax": 100,
      "maxRms": 0.2504895031452179,
      "firstRaw": [
        100,
        -50,
        7
      ],
      "lastRaw": [
        100,
        -50,
        7
      ]
    }
  ],
  "digital": [
    {
      "index": 1,
      "name": "TRIP",
      "phase": "",
      "circuit": "",
      "normalState": 0,
      "samples": 3,
      "firstState": [
        0,
        1,
        0
      ],
      "lastState": [
        0,
        1,
        0
      ]
    }
  ]
}
)json");
    // This form puts file in front and reading and repairs at the end. The record needs no repair,
    // so even with --tolerant the reading is strict and the list of repairs empty.
    const CliRun lines = RunShell(cli + " info --jsonl --tolerant rec.cfg", dir);
    EXPECT_EQ(lines.status, 0);
    EXPECT_EQ(lines.out, R"json({"file":"rec.cfg","code":0,"station":"Station A","recDevId":"Dev1","revYear":"1999","encoding":"UTF-8","totalCh":2,"analogCh":1,"digitalCh":1,"lineFreq":60,"nRates":1,"sampRate":1200.0,"endSamp":3,"samplesPerCycle":20,"maxHarmonic":9,"triggerSample":1,"first":"2007-1-1, 12:22:50.400000","trigger":"2007-1-1, 12:22:50.401000","fileType":"ASCII","timeMult":1.0,"groups":[{"kind":5,"name":"Trigger Window","number":0,"height":200,"objects":["Trigger Window"],"rawMin":0,"rawMax":0},{"kind":2,"name":"IA(Current)","number":1,"height":400,"objects":["IA-1"],"rawMin":-50,"rawMax":100},{"kind":4,"name":"Digital Status","number":2,"height":40,"objects":["TRIP"],"rawMin":0,"rawMax":0}],"analog":[{"index":1,"name":"IA-1","phase":"A","circuit":"Line1","unit":"A","unitKind":12,"a":0.01,"b":0.0,"skew":0,"min":-32767,"max":32767,"primary":1000.0,"secondary":1.0,"ps":"P","ratio":1000.0,"type":2,"group":"IA(Current)","samples":3,"rawMin":-50,"rawMax":100,"maxRms":0.2504895031452179,"firstRaw":[100,-50,7],"lastRaw":[100,-50,7]}],"digital":[{"index":1,"name":"TRIP","phase":"","circuit":"","normalState":0,"samples":3,"firstState":[0,1,0],"lastState":[0,1,0]}],"reading":"strict","repairs":[]}
)json");
}
