#pragma once

// The nice full scale of a value axis: x rounded down to one significant digit, or to two when the
// second digit is 3 or more and x is above 100.
double NiceScale(double x);
// Four tick values from the top of the axis down: instantaneous M, M/2, -M/2, -M; RMS M, 0.75M, 0.5M, 0.25M.
void AxisTicks(double M, bool instantaneous, double t[4]);

// The full scale a value axis shows: the larger raw extreme turned into a value (instantaneous
// display) or 1.1 times the largest window RMS, times the ratio in primary display. A negative
// multiplier turns the trace's sign, so the scale takes its size.
double AxisFullScale(int rawMin, int rawMax, double a, double b, double maxRms, bool instantaneous, bool primary,
                     double ratio);
