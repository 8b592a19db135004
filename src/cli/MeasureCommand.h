#pragma once

class CCommandLine;

// `ondalis-cli measure FILE.cfg --sample S | --from S --to S [--primary] [--sets FILE.json]
// [--line R1,X1,R0,X0[,KM]] [--prefault S] [--tolerant]`: the power-system measurements at a sample as
// one JSON object, or one line of JSON per sample of a range.
void AddMeasureCommand(CCommandLine& line);
