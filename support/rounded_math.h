#pragma once
// sin, cos and atan rounded to the nearest double, computed with plain double arithmetic only
// (pairs of doubles carrying about 106 bits), so they give the same bits under every C runtime.
// Linux's libm rounds these to the nearest double too, in practice; Windows' C runtime and the
// browser build's libc do not (a unit in the last place off now and then, and far off near
// multiples of pi), so those builds compute the effects' angles with these and draw exactly what
// the Linux build draws.
// Arguments beyond about 10^9 radians are handed to the C runtime.
double RoundedSin(double x);
double RoundedCos(double x);
double RoundedAtan(double x);
