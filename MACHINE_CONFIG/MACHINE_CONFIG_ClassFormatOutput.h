#ifndef MACHINE_CONFIG_CLASSFORMATOUTPUT_H
#define MACHINE_CONFIG_CLASSFORMATOUTPUT_H

// The simulated output transmitters: every output and monitoring output
// reports the format its format mode published (rate, sizes, totals, kind,
// areas of interest), its freeze and audio state, the colour depth and space
// it sends, HDMI or DVI mode, the DisplayPort link that carries it, which
// colour spaces its plug can carry with that format, and its HDCP state. At
// start-up the stored format commands become the live format variables.

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

// TMDS character rate (Hz) of a pixel clock (Hz) with a library colour-space
// code (T_LIB_SIG_COLOR_SPACE, by its chroma sampling) and a colour-depth code
// (ENUM_SIG_COLOR_DEPTH).
unsigned long long HDMI_GetCharacterRate(unsigned long long PixelClock, int LibColorSpace, int ColorDepth);
// Colour spaces (ENUM_OUTPUT_SIG_COLORSPACE) a plug type (ENUM_OUTPUT_PLUG_TYPE) offers.
QBitArray FormatOutput_BaseColorSpaces(int PlugType);

class CLASS_FORMAT_OUTPUT : public QObject
{
public:
    explicit CLASS_FORMAT_OUTPUT(QObject *Parent = nullptr);
    ~CLASS_FORMAT_OUTPUT() override;

    // The stored format commands of one output (monitoring output) into its live format variables.
    void RecallCommandVars(int Output);
    void RecallCommandVarsMTVW(int Output);

    // A format update of an output: its status, areas of interest, slices and validity.
    void SLOT_UpdateOutputExternalFromInternal(CLASS_VARS *Var, QStringList const &Sources, int Output, QVariant Value);
    // A format update of the monitoring outputs (true): the status of both.
    void SLOT_UpdateMTVWExternalFromInternal(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                             QVariant const &Value);
    void UpdateAudio(int Output, int Plug);
    void UpdateAudioMtvw(int Output, int Plug);

    // Payload (bytes per second) of a pixel clock (Hz) in a colour space
    // (ENUM_SIG_COLOR_SPACE, by its chroma sampling) at bits per component.
    unsigned long long DISPLAYPORT_GetSignalBandwidth(unsigned long long PixelClock, int ColorSpace, int Bits) const;
    // Bits per component of a colour-space choice (ENUM_OUTPUT_SIG_COLORSPACE).
    int GetWantedColorDepth(int Choice) const;
    // The ENUM_SIG_COLOR_SPACE reported for a choice on an output or a monitoring output.
    int GetWantedColorSpace(int Choice, int Output, bool Monitoring) const;
    // Depth, HDMI mode, DisplayPort link and colour-space status of one plug.
    void UpdateParameters(int Output, int Plug);
    void UpdateParametersMTVW(int Output, int Plug);
    // Colour spaces plug 0 of an output (monitoring output) can carry with its format.
    void UpdateSigValidity(int Output, bool Monitoring);
    void SLOT_UpdateSignalParameters(CLASS_VARS *Var, QStringList const &Sources, int PlugIndex, QVariant const &Value);
    void SLOT_UpdateSignalParametersMTVW(CLASS_VARS *Var, QStringList const &Sources, int PlugIndex,
                                         QVariant const &Value);
    void SLOT_UpdateHdcpOut(CLASS_VARS *Var, QStringList const &Sources, int PlugIndex, QVariant const &Value);
    void SLOT_UpdateHdcpMtvw(CLASS_VARS *Var, QStringList const &Sources, int PlugIndex, QVariant const &Value);

    // ENUM_HDCP_STATUS of an ENUM_HDCP_POLICY.
    static int HdcpStatusOfPolicy(int Policy);

private:
    int ColorDepth; // ENUM_SIG_COLOR_DEPTH last computed by UpdateParameters(MTVW)
};

#endif
