#include "factory_formula.h"

#include <algorithm>
#include <cmath>

namespace
{
double const M1 = 2610.0 / 16384.0;
double const M2 = 2523.0 / 32.0;
double const C1 = 3424.0 / 4096.0;
double const C2 = 2413.0 / 128.0;
double const C3 = 2392.0 / 128.0;

double PqEncode(double nits)
{
    if (nits <= 0)
        return 0;
    double const Y = std::pow(nits / 10000.0, M1);
    return std::pow((C1 + C2 * Y) / (1 + C3 * Y), M2);
}

double PqDecode(double n)
{
    if (n <= 0)
        return 0;
    double const P = std::pow(n, 1 / M2);
    return 10000.0 * std::pow(std::max(P - C1, 0.0) / (C2 - C3 * P), 1 / M1);
}

double const A = 0.17883277;
double const B = 0.28466892;
double const C = 0.55991073;

double HlgOetf(double e)
{
    if (e <= 0)
        return 0;
    return e <= 1.0 / 12 ? std::sqrt(3 * e) : A * std::log(12 * e - B) + C;
}

double HlgOetfInverse(double v)
{
    if (v <= 0)
        return 0;
    return v <= 0.5 ? v * v / 3 : (std::exp((v - C) / A) + B) / 12;
}

// On the neutral axis the luminance is the component itself.
double HlgToLight(double v)
{
    return 1000.0 * std::pow(HlgOetfInverse(v), 1.2);
}

double LightToHlg(double nits)
{
    return HlgOetf(std::pow(std::max(nits, 0.0) / 1000.0, 1 / 1.2));
}

double Bt709Oetf(double l)
{
    if (l <= 0)
        return 0;
    return l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
}

double Bt709OetfInverse(double v)
{
    if (v <= 0)
        return 0;
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
}

// The log shoulder that meets the identity at 1.5 m - 0.5 and takes 1 to m.
double const ShoulderB = 5.71144;

double Shoulder(double x, double m, bool inverse)
{
    double const Ks = 1.5 * m - 0.5;
    if (x <= Ks)
        return x;
    double const Scale = (1 - Ks) / ShoulderB;
    if (!inverse)
        return Ks + Scale * std::log(1 + ShoulderB * (x - Ks) / (1 - Ks));
    return Ks + (std::exp((x - Ks) / Scale) - 1) / ShoulderB * (1 - Ks);
}

// The shoulder on light, in PQ normalised by 1000 cd/m2, towards (or from) Target.
double LightShoulder(double nits, double target, bool inverse)
{
    double const Top = PqEncode(1000);
    return PqDecode(Shoulder(PqEncode(nits) / Top, PqEncode(target) / Top, inverse) * Top);
}

double Eetf(double nits)
{
    double const Top = PqEncode(4000);
    double const M = PqEncode(1000) / Top;
    double const Ks = 1.5 * M - 0.5;
    double const E = std::min(PqEncode(nits) / Top, 1.0);
    if (E < Ks)
        return nits;
    double const T = (E - Ks) / (1 - Ks);
    double const P = (2 * T * T * T - 3 * T * T + 1) * Ks + (T * T * T - 2 * T * T + T) * (1 - Ks) +
                     (-2 * T * T * T + 3 * T * T) * M;
    return PqDecode(P * Top);
}

double const SceneWhite = 0.26496;
double const SdrWhite = 203.0;
} // namespace

double FactoryTest::Nominal(double code)
{
    return std::max(0.0, (code - 16.0 / 255) * 255.0 / 219);
}

double FactoryTest::Code(double nominal)
{
    return (219.0 * std::min(std::max(nominal, 0.0), 238.0 / 219) + 16) / 255;
}

double FactoryTest::Neutral(QString const &name, double x)
{
    QStringList const Parts = QString(name).remove(".cube").split('_');
    QString const Source = Parts.at(0).section('-', 0, 0);
    QString const Target = Parts.at(1).section('-', 0, 0);
    QString const Variant = Parts.mid(2).join('_').remove("BBC-");
    int const SourceNit = Parts.at(0).section('-', 3, 3).toInt();
    int const TargetNit = Parts.at(1).section('-', 3, 3).toInt();
    bool const Scene = Variant.startsWith("SR");
    bool const Expand = Variant.contains("ITM");
    bool const Square = Variant.endsWith("SQ");
    // Gamut matrices keep the neutral axis.
    if (Source == Target)
        return x;
    if (Source == "SDR" && Target == "HDR10")
        return PqEncode(TargetNit * std::pow(x, 2.4));
    if (Source == "HDR10" && Target == "SDR")
        return std::pow(LightShoulder(PqDecode(x), 200, false) / 200, 1 / 2.4);
    if (Source == "HLG" && Target == "HDR10")
        return PqEncode(HlgToLight(x));
    if (Source == "HDR10" && Target == "HLG")
    {
        double const Light = PqDecode(x);
        return LightToHlg(SourceNit == 4000 ? Eetf(Light) : Light);
    }
    if (Source == "SDR" && Target == "HLG" && !Scene)
    {
        double const Light = SdrWhite * std::pow(x, 2.4);
        return LightToHlg(Expand ? LightShoulder(Light, SdrWhite, true) : Light);
    }
    if (Source == "SDR" && Target == "HLG")
    {
        double const E = (Square ? x * x : Bt709OetfInverse(x)) * SceneWhite;
        return Expand ? Shoulder(HlgOetf(E), 0.75, true) : HlgOetf(E);
    }
    if (Source == "HLG" && Target == "SDR" && !Scene)
        return std::pow(LightShoulder(HlgToLight(x), SdrWhite, false) / SdrWhite, 1 / 2.4);
    if (Source == "HLG" && Target == "SDR")
    {
        double const E = HlgOetfInverse(Shoulder(x, 0.75, false)) / SceneWhite;
        return Square ? std::sqrt(E) : Bt709Oetf(E);
    }
    return NAN;
}

QStringList FactoryTest::FactoryFiles()
{
    QStringList Qv{"SDR-709-L_SDR-2020-L_DR",
                   "SDR-2020-L_SDR-709-L_DR",
                   "HDR10-709-L-1000_HDR10-2020-L-1000_DR",
                   "HDR10-2020-L-1000_HDR10-709-L-1000_DR",
                   "HLG-709-L_HLG-2020-L_DR",
                   "HLG-709-L_HLG-2020-L_SR",
                   "HLG-2020-L_HLG-709-L_DR",
                   "HLG-2020-L_HLG-709-L_SR"};
    QStringList const Spaces{"709", "2020"};
    QStringList const Scene{"DR", "SR-SQ", "SR-ST"};
    QStringList const Expand{"DR-DM", "DR-ITM", "SR-DM-SQ", "SR-DM-ST", "SR-ITM-SQ", "SR-ITM-ST"};
    for (QString const &S : Spaces)
        for (QString const &T : Spaces)
        {
            for (QString const N : {"100", "200"})
                Qv << "SDR-" + S + "-L_HDR10-" + T + "-L-" + N + "_DR";
            Qv << "HDR10-" + S + "-L-1000_SDR-" + T + "-L_DR"
               << "HLG-" + S + "-L_HDR10-" + T + "-L-1000_DR";
            for (QString const N : {"1000", "4000"})
                Qv << "HDR10-" + S + "-L-" + N + "_HLG-" + T + "-L_DR";
        }
    for (QString const &V : Scene)
        Qv << "HLG-709-L_SDR-709-L_" + V << "HLG-709-L_SDR-2020-L_" + V << "HLG-2020-L_SDR-2020-L_" + V;
    for (QString const &V : Expand)
        Qv << "SDR-709-L_HLG-709-L_" + V << "SDR-2020-L_HLG-709-L_" + V << "SDR-2020-L_HLG-2020-L_" + V;
    QStringList Files;
    for (QString const &N : Qv)
        Files << "QV/" + N + ".cube";
    for (QString const &V : Scene)
        Files << "BBC/HLG-2020-L_SDR-709-L_BBC-" + V + ".cube";
    for (QString const &V : Expand)
        Files << "BBC/SDR-709-L_HLG-2020-L_BBC-" + V + ".cube";
    return Files;
}
