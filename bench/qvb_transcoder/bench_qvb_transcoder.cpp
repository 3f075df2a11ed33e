// Time of the binary transcoder: encoding write events, decoding a full
// reception buffer of small frames in one Decode call, and resynchronising
// over a full buffer of noise.

#include "QT_VARSMANAGER/TRANSCODER/QVB/VARSMANAGER_ClassQvbTranscoder.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    CLASS_VARS_SIGNED<int> Var(10000, 10000, "T", "G", "S", "xINT", 0, -100, 100, 0, true, nullptr, nullptr, "", "", 0,
                               0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD");
    QList<CLASS_VARS *> List{&Var};
    QList<QList<CLASS_VARS *> *> Lists{&List};
    CLASS_QVB_TRANSCODER Qvb(Lists, false, true, false, true);

    CLASS_VARS_TRANSCODER::T_EVT_INFO Evt;
    Evt.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
    Evt.VarDesc = &Var;
    Evt.Value = QVariant(-2);
    int const Encodes = 200000;
    QElapsedTimer Timer;
    Timer.start();
    qint64 Bytes = 0;
    for (int i = 0; i < Encodes; ++i)
    {
        QByteArray Out;
        Evt.LinearIndex = i & 0xFF;
        Qvb.Encode(Evt, Out);
        Bytes += Out.size();
    }
    qint64 const EncodeTime = Timer.nsecsElapsed();
    std::printf("encode %d write events (%lld bytes): %8.3f ms, %6.1f ns/event\n", Encodes,
                static_cast<long long>(Bytes), EncodeTime / 1e6, double(EncodeTime) / Encodes);

    // A full buffer of 14-byte read frames, decoded by one Decode call.
    Evt.EvtType = CLASS_VARS_TRANSCODER::READ_IDX;
    Evt.LinearIndex = 5;
    QByteArray One;
    Qvb.Encode(Evt, One);
    QByteArray Block;
    while (Block.size() + One.size() <= CLASS_QVB_TRANSCODER::BUFFER_CAPACITY)
        Block.append(One);
    int const Rounds = 20;
    qint64 DecodeTime = 0;
    int Events = 0;
    Qvb.RegisterBufferKey("peer");
    for (int r = 0; r < Rounds; ++r)
    {
        QByteArray Answer;
        QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> List;
        Qvb.NewDataReceived(Block, Answer, "peer");
        Timer.restart();
        Qvb.Decode(List, Answer, "peer");
        DecodeTime += Timer.nsecsElapsed();
        Events += List.size();
    }
    std::printf("decode %d buffers of %d bytes (%d frames): %8.3f ms per buffer, %6.1f ns/frame\n", Rounds,
                Block.size(), Events / Rounds, DecodeTime / 1e6 / Rounds, double(DecodeTime) / Events);

    // A full buffer of noise without a synchronisation word.
    QByteArray Noise(CLASS_QVB_TRANSCODER::BUFFER_CAPACITY, '\x55');
    qint64 NoiseTime = 0;
    for (int r = 0; r < Rounds; ++r)
    {
        QByteArray Answer;
        QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> List;
        Qvb.RegisterBufferKey("peer");
        Qvb.NewDataReceived(Noise, Answer, "peer");
        Timer.restart();
        Qvb.Decode(List, Answer, "peer");
        NoiseTime += Timer.nsecsElapsed();
    }
    std::printf("resynchronise over %d bytes of noise: %8.3f ms per buffer\n", Noise.size(), NoiseTime / 1e6 / Rounds);
    return 0;
}
