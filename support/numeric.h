#pragma once
// Scalar helpers the effects compute with. Angles are degrees; everything takes and returns
// double, so the effects' rounding happens only where they store into their float variables.
#include <cstdint>

double SinDegrees(double angle);
double CosDegrees(double angle);
// Arc tangent in degrees, strictly between -90 and 90.
double AtanDegrees(double x);
// NaN for a negative argument, like the standard function.
double SquareRoot(double x);
// x - y * trunc(x / y): the sign of x, magnitude below |y|; NaN when y is 0.
double FloatRemainder(double x, double y);
// The one float-to-integer conversion: toward zero. NaN gives 0; values beyond the 32-bit
// range saturate to its ends.
int32_t TruncateToInt(double x);
