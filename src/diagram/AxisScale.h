#pragma once

// The nice full scale of a value axis: x rounded down to one significant digit, or to two when the
// second digit is 3 or more and x is above 100.
double NiceScale(double x);
// Four tick values from the top of the axis down: instantaneous M, M/2, -M/2, -M; RMS M, 0.75M, 0.5M, 0.25M.
void AxisTicks(double M, bool instantaneous, double t[4]);
