#ifndef SCREEN_CLASSCANVASSCREENMANAGER_H
#define SCREEN_CLASSCANVASSCREENMANAGER_H

// Places the outputs on the canvases of the 48 screens and auxiliary screens:
// an in-memory model of every output (with its four slices) and every screen,
// refreshed by the request handlers, and the sizes, areas of interest and
// covering warnings computed from it and published as status variables.

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <vector>

class CLASS_VARS;
class CLASS_VARS_INDEX;

class CLASS_CANVAS_SCREEN_MANAGER : public QObject
{
public:
    struct T_CONFIG_SLICE
    {
        int aoiMode = 0;
        int overscanComp = 0;
        // Fractions of the slice size in 1/100000; pixels while fitted.
        int aoiCustomWidthH = 0;
        int aoiCustomWidthV = 0;
        int aoiCustomPosH = 0;
        int aoiCustomPosV = 0;
        int sliceMode = 0;
        int sliceCustomPosH = 0;
        int sliceCustomPosV = 0;
        int statusPosH = 0;
        int statusPosV = 0;
        int statusSizeH = 0;
        int statusSizeV = 0;
        int statusOutputPosH = 0;
        int statusOutputPosV = 0;
    };

    struct T_CONFIG_OUTPUT
    {
        int rotation = 0;
        int globalStatus = 0;
        int dpBoxMode = 0;
        int group = 0;
        int plugMode = 0;
        int capability = 0;
        int screenAuxSelect = 0;
        bool rotationEnable = false;
        bool auxAdvanced = false;
        int screenPosH = 0;
        int screenPosV = 0;
        int pitchRatioH = 1000;
        int pitchRatioV = 1000;
        std::vector<T_CONFIG_SLICE> slices;
        int outputSizeH = 0;
        int outputSizeV = 0;
        int statusRotation = 0;
        int sliceCount = 1;
        int sliceMaxSizeH = 0;
        int sliceMaxSizeV = 0;
        int maxSizeH = 0;
        int maxSizeV = 0;
        int aoiPosH = 0;
        int aoiPosV = 0;
        int aoiSizeH = 0;
        int aoiSizeV = 0;
        int clampedSizeH = 0;
        int clampedSizeV = 0;
        int pitchedSizeH = 0;
        int pitchedSizeV = 0;
        int screenPosStatusH = 0;
        int screenPosStatusV = 0;
        bool available = true;
        int outputIndex = 0;
        bool modified = false;
        T_CONFIG_OUTPUT *prevOnScreen = nullptr;
        T_CONFIG_OUTPUT *nextOnScreen = nullptr;
        // Screen whose output list holds the entry, -1 for none.
        int linkedScreen = -1;
    };

    struct T_CONFIG_SCREEN
    {
        int mode = 0;
        bool isSeamless = false;
        bool is4kPurple = false;
        bool isPerspective = false;
        bool isStacked = false;
        int sizeMode = 0;
        int customSizeH = 0;
        int customSizeV = 0;
        int maxSizeH = 0;
        int maxSizeV = 0;
        T_CONFIG_OUTPUT *firstOutput = nullptr;
        int appliedMode = 0;
        int sizeH = 0;
        int sizeV = 0;
        QBitArray coveringWarning;
        bool outputsPresent = false;
        int screenIndex = 0;
        T_CONFIG_SCREEN *prevScreen = nullptr;
        T_CONFIG_SCREEN *nextScreen = nullptr;
    };

    // Where the values of one output, slice or screen sit in the variables
    // on Index: the linear index of (First[, Second]), found once.
    struct T_POSITION
    {
        CLASS_VARS_INDEX const *Index = nullptr;
        int Linear = -1;
        int First = 0;
        int Second = -1;
    };

    explicit CLASS_CANVAS_SCREEN_MANAGER(QObject *Parent = nullptr);
    ~CLASS_CANVAS_SCREEN_MANAGER() override;

    void ScreenManagerInit();

    // Request handlers.
    void ScreenManagerSetScreenParameters(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                          QVariant const &Value);
    void ScreenManagerNewOutputScreenPreConfig(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                               QVariant const &Value);
    void UpdateScreenSizeCustom(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void UpdateAOIForOutput(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void UpdateSlice(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void UpdateGrid(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void NewOutputFormat(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void UpdateScreen();
    void UpdateOutputAOI(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    // Size pipeline.
    void UpdateOutput(int Output);
    void UpdateScreenInfo(int Screen);
    void GetScreenMaxSize(int Screen);
    void ComputeScreenSize(int Screen);
    void UpdateOutScreenSize(int Output, int PosH, int PosV, int MaxH, int MaxV, bool WithoutPitch);
    void AddOutputToScreen(int Screen, int Output);
    void RemoveOutputFromScreen(int Screen, T_CONFIG_OUTPUT *Entry);
    void UpdateScreenVars(int Screen);
    void UpdateOutputScreenVars(int Output);
    void UpdateModifiedOutputScreen();
    void UpdateDirectOutScreenInfo(int Output);

    // Areas of interest, overscan compensation and covering.
    void ComputeAOI(int Output);
    void ComputeOverscanCompensation(int Output, int Slice);
    void ComputeCoveringWarning(int Screen);

    T_CONFIG_OUTPUT const &GetConfigOutput(int Output) const { return configOutputs.at(Output); }
    T_CONFIG_SCREEN const &GetConfigScreen(int Screen) const { return configScreens.at(Screen); }
    int GetOutputCount() const { return int(configOutputs.size()); }
    int GetScreenCount() const { return int(configScreens.size()); }

private:
    // Sizing of an output that shows no screen.
    void UpdateAloneOutput(int Output);
    void ReadScreen(int Screen, bool WithFlags, CLASS_VARS *SizeModeVar);
    void ReadSlices(int Output);
    void UnlinkOutput(T_CONFIG_OUTPUT &Entry);
    T_POSITION const &SliceAt(int Output, int Slice) const;
    // Counts a change of a variable an output refresh reads or writes.
    void NoteChange(CLASS_VARS *Var, int LinearIndex);
    bool OthersModified(int Output) const;

    // Built once by ScreenManagerInit and never resized: the entries point at
    // one another, so they must keep their addresses.
    std::vector<T_CONFIG_OUTPUT> configOutputs;
    std::vector<T_CONFIG_SCREEN> configScreens;
    QList<int> outputList;
    std::vector<T_POSITION> outputAt;
    std::vector<T_POSITION> sliceAt;
    std::vector<T_POSITION> screenAt;

    // The last refresh of an output without a screen that changed nothing:
    // the output's change count before it and its entry after it. A refresh
    // that finds the same count and the same entry would do the same again,
    // and is left out. Main thread only, like the whole model.
    struct T_PASS
    {
        bool Valid = false;
        unsigned int Changes = 0;
        unsigned int Others = 0;
        T_CONFIG_OUTPUT State;
    };
    std::vector<T_PASS> passes;
    // Changes of the refresh variables per output, counted by the thread that
    // makes them; changes at a position outside the outputs count in others.
    std::vector<std::atomic<unsigned int>> changeCounts;
    std::atomic<unsigned int> otherChanges{0};
    std::vector<int> outputOfLinear;
    std::vector<int> outputOfSliceLinear;
};

#endif
