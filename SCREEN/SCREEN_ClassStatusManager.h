#ifndef SCREEN_CLASSSTATUSMANAGER_H
#define SCREEN_CLASSSTATUSMANAGER_H

// On-program and on-preview flags of inputs and still slots, the GPO states
// (operator command or tally), GPIO availability and the plug LED blink.

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

class CLASS_VARS;
template <typename T> class CLASS_VARS_SIGNED;

class CLASS_STATUS_MANAGER : public QObject
{
public:
    explicit CLASS_STATUS_MANAGER(QObject *Parent = nullptr);

    void GPIOInit();
    void SLOT_InputTallyGPOCmd2State(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                     QVariant const &Value);
    void SLOT_InputTallySetGPOMode(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_InputTallyListTriggerChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                           QVariant const &Value);
    void SLOT_IsOnProgramOrPreview();
    void Gpo_IsOnProgramOrPreviewTaked(int Gpo);

    QBitArray const &GetInputPlugBlinking() const { return InputPlugBlinking; }
    QBitArray const &GetOutputPlugBlinking() const { return OutputPlugBlinking; }

private:
    // What one pass needs of a screen that takes part: its program and
    // preview buffers and their layer sources, read once.
    struct T_SCREEN_VIEW
    {
        int Screen;
        int Program;
        int Preview;
        bool InTransition;
        QVector<int> ProgramSources;
        QVector<int> PreviewSources;
    };
    QVector<T_SCREEN_VIEW> ReadScreens();
    void Tally(int Gpo, QVector<T_SCREEN_VIEW> const &Screens);
    void Blink(QBitArray &Blinking, CLASS_VARS_SIGNED<int> *Colour, int Plug, bool Output);

    QBitArray InputPlugBlinking;
    QBitArray OutputPlugBlinking;
};

#endif
