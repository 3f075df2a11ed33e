#ifndef INPUT_CLASSINPUTNAME_H
#define INPUT_CLASSINPUTNAME_H

// Names the format of the signal detected on an input plug: the closest
// row of the standard format tables, a custom output format, or a CVT or
// GTF timing, published as an ENUM_IFORMAT_NAME value and a readable name.

#include <QObject>
#include <QString>

struct _FORMAT_PARAMETERS;

class CLASS_INPUT_NAME : public QObject
{
    Q_OBJECT
public:
    // The measured timing of one input plug.
    struct T_INPUT_SIGNAL_INFO
    {
        quint32 verticalFreq = 0; // mHz
        quint32 horizontalFreq = 0; // Hz
        qint32 totalPixelsPerLine = 0;
        qint32 totalLines = 0;
        qint32 vSync = 0;
        qint32 activeLines = 0;
        qint32 hSync = 0;
        qint32 activePixelsPerLine = 0;
        qint32 scanType = 0; // ENUM_FORMAT_SCAN_TYPE; every value but 0 is interlaced
        qint32 formatType = 0; // ENUM_FORMAT_KIND
        bool vSyncPol = false; // true positive
        bool hSyncPol = false;
        qint32 pixelRepeatCoeff = 0;
        qint32 vic = 0; // no variable carries it
    };
    struct T_IN_FORMAT_DETECTED_INFO
    {
        qint32 iformatName = 0; // ENUM_IFORMAT_NAME
        QString name;
    };

    explicit CLASS_INPUT_NAME(QObject *Parent = nullptr);

    // Names the signal of the input plug and publishes it (the no-signal
    // values when there is no complete, present and valid signal).
    void RequestGuessingName(int inputPlugIndex);
    void SetNoSignalInputFormatVar(int inputPlugIndex);
    void GuessFormat(T_INPUT_SIGNAL_INFO &info, int inputPlugIndex);
    void SetInputFormatVar(T_IN_FORMAT_DETECTED_INFO result, int inputPlugIndex);

    // The search alone: the value and name GuessFormat publishes for info.
    static T_IN_FORMAT_DETECTED_INFO Guess(T_INPUT_SIGNAL_INFO const &info);
};

#endif
