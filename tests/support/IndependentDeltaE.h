// Colour differences written out here from their published definitions, without lcms2 or
// the report library, so tests can check the library's values against a second engine.
// Every function takes (reference, measured); `Lab` is any type with members L, a and b.
#pragma once

#include <cmath>

namespace independent
{
inline double Sq(double v) { return v * v; }
template <class Lab>
double Chroma(const Lab& c)
{
    return std::sqrt(c.a * c.a + c.b * c.b);
}
inline double Rad(double degrees) { return degrees * M_PI / 180.0; }
inline double Deg(double radians) { return radians * 180.0 / M_PI; }
// Hue angle in degrees, 0 to 360.
inline double Hue(double a, double b)
{
    const double h = Deg(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
}

// CIE 1976: the distance in Lab.
template <class Lab>
double DeltaE76(const Lab& r, const Lab& m)
{
    return std::sqrt(Sq(m.L - r.L) + Sq(m.a - r.a) + Sq(m.b - r.b));
}

// Squared hue difference: dE76^2 - dL^2 - dC^2, never below 0.
template <class Lab>
double DeltaH2(const Lab& r, const Lab& m)
{
    const double v = Sq(DeltaE76(r, m)) - Sq(m.L - r.L) - Sq(Chroma(m) - Chroma(r));
    return v > 0.0 ? v : 0.0;
}

// CMC l:c (Clarke, McDonald and Rigg 1984), the reference being the standard.
template <class Lab>
double DeltaECMC(const Lab& r, const Lab& m, double l, double c)
{
    const double C1 = Chroma(r);
    const double h1 = Hue(r.a, r.b);
    const double SL = r.L < 16.0 ? 0.511 : 0.040975 * r.L / (1.0 + 0.01765 * r.L);
    const double SC = 0.0638 * C1 / (1.0 + 0.0131 * C1) + 0.638;
    const double F = std::sqrt(std::pow(C1, 4) / (std::pow(C1, 4) + 1900.0));
    const double T = (h1 >= 164.0 && h1 <= 345.0) ? 0.56 + std::fabs(0.2 * std::cos(Rad(h1 + 168.0)))
                                                   : 0.36 + std::fabs(0.4 * std::cos(Rad(h1 + 35.0)));
    const double SH = SC * (F * T + 1.0 - F);
    const double dL = m.L - r.L;
    const double dC = Chroma(m) - C1;
    return std::sqrt(Sq(dL / (l * SL)) + Sq(dC / (c * SC)) + DeltaH2(r, m) / Sq(SH));
}

// The CIE 1994 form that lcms2's cmsCIE94DeltaE evaluates: kL = kC = kH = 1, the chroma
// weights taken from the geometric mean of both chromas, SC = 1 + 0.048 C and
// SH = 1 + 0.014 C. (The CIE 116 constants 0.045 / 0.015 with the reference chroma give
// values a few per cent lower; the report prints what lcms2 computes.)
template <class Lab>
double DeltaE94(const Lab& r, const Lab& m)
{
    const double C = std::sqrt(Chroma(r) * Chroma(m));
    const double SC = 1.0 + 0.048 * C;
    const double SH = 1.0 + 0.014 * C;
    return std::sqrt(Sq(m.L - r.L) + Sq(Chroma(m) - Chroma(r)) / Sq(SC) + DeltaH2(r, m) / Sq(SH));
}

// CIEDE2000 (CIE 142-2001), kL = kC = kH = 1, in the steps of Sharma, Wu and Dalal (2005).
template <class Lab>
double DeltaE2000(const Lab& r, const Lab& m)
{
    const double Cab = (Chroma(r) + Chroma(m)) / 2.0;
    const double G = 0.5 * (1.0 - std::sqrt(std::pow(Cab, 7) / (std::pow(Cab, 7) + std::pow(25.0, 7))));
    const double a1 = (1.0 + G) * r.a;
    const double a2 = (1.0 + G) * m.a;
    const double C1 = std::sqrt(a1 * a1 + r.b * r.b);
    const double C2 = std::sqrt(a2 * a2 + m.b * m.b);
    const double h1 = (a1 == 0.0 && r.b == 0.0) ? 0.0 : Hue(a1, r.b);
    const double h2 = (a2 == 0.0 && m.b == 0.0) ? 0.0 : Hue(a2, m.b);

    const double dL = m.L - r.L;
    const double dC = C2 - C1;
    double dh = 0.0;
    if (C1 * C2 != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(C1 * C2) * std::sin(Rad(dh / 2.0));

    const double L = (r.L + m.L) / 2.0;
    const double C = (C1 + C2) / 2.0;
    double h = h1 + h2;
    if (C1 * C2 != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0)
            h = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0)
            h = (h1 + h2 + 360.0) / 2.0;
        else
            h = (h1 + h2 - 360.0) / 2.0;
    }
    const double T = 1.0 - 0.17 * std::cos(Rad(h - 30.0)) + 0.24 * std::cos(Rad(2.0 * h)) +
                     0.32 * std::cos(Rad(3.0 * h + 6.0)) - 0.20 * std::cos(Rad(4.0 * h - 63.0));
    const double dTheta = 30.0 * std::exp(-Sq((h - 275.0) / 25.0));
    const double RC = 2.0 * std::sqrt(std::pow(C, 7) / (std::pow(C, 7) + std::pow(25.0, 7)));
    const double SL = 1.0 + 0.015 * Sq(L - 50.0) / std::sqrt(20.0 + Sq(L - 50.0));
    const double SC = 1.0 + 0.045 * C;
    const double SH = 1.0 + 0.015 * C * T;
    const double RT = -std::sin(Rad(2.0 * dTheta)) * RC;
    return std::sqrt(Sq(dL / SL) + Sq(dC / SC) + Sq(dH / SH) + RT * (dC / SC) * (dH / SH));
}

// The report's formula numbers: 0 CIE 1976, 1 CMC 1:1, 2 CMC 2:1, 3 CIE 1994, 4 CIEDE2000.
template <class Lab>
double DeltaE(int formula, const Lab& r, const Lab& m)
{
    switch (formula) {
    case 1: return DeltaECMC(r, m, 1.0, 1.0);
    case 2: return DeltaECMC(r, m, 2.0, 1.0);
    case 3: return DeltaE94(r, m);
    case 4: return DeltaE2000(r, m);
    default: return DeltaE76(r, m);
    }
}
}   // namespace independent
