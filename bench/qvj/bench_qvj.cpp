// QVJ costs on a leaf of 50 x 48 x 2 x 129 = 619,200 positions below four
// dimension nodes: one get decoded and encoded, the encoding of every
// position, and the get and fetch forms of the whole collection.

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNode.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

static QMap<int, QString> Names(QString const &Prefix, int Count)
{
    QMap<int, QString> Map;
    for (int I = 0; I < Count; ++I)
        Map.insert(I, Prefix + QString::number(I));
    return Map;
}

static CLASS_VARS_TREE_ITEM_NODE_DIM *Collection(CLASS_VARS_TREE_ITEM *Parent, QString const &Name,
                                                 CLASS_VARS_DIM const *Dim)
{
    auto *Node = new CLASS_VARS_TREE_ITEM_NODE(Name, CLASS_VARS_TREE_ITEM::NODE, Parent);
    Parent->AppendChild(Node);
    auto *Items = new CLASS_VARS_TREE_ITEM_NODE_DIM("@items", Dim, Node);
    Node->AppendChild(Items);
    return Items;
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QMap<int, QString> LayerNames = Names("L", 129);
    LayerNames[0] = "NATIVE";
    QMap<int, QString> const ScreenNames = Names("S", 48);
    QMap<int, QString> const ModeNames{{0, "PROGRAM"}, {1, "PREVIEW"}};
    CLASS_VARS_ENUM ScreenEnum("ENUM_SCREENAUX", &ScreenNames, &ScreenNames, nullptr, 0);
    CLASS_VARS_ENUM ModeEnum("ENUM_PRESETMODE", &ModeNames, &ModeNames, nullptr, 0);
    CLASS_VARS_ENUM LayerEnum("ENUM_LAYER", &LayerNames, &LayerNames, nullptr, 0);
    CLASS_VARS_DIM Slot("DIM_LAYERMEM_BANK_SLOT", 1, 50, nullptr, 0);
    CLASS_VARS_DIM Screen("DIM_SCREENAUX", 0, 47, &ScreenEnum, 0);
    CLASS_VARS_DIM Mode("DIM_PRESETMODE", 0, 1, &ModeEnum, 0);
    CLASS_VARS_DIM Layer("DIM_LAYER", 0, 128, &LayerEnum, 0);
    CLASS_VARS_INDEX Index("IDX_RECALL_LAYERMEM", {&Slot, &Screen, &Mode, &Layer}, 0);
    CLASS_VARS_SIGNED<int> Var(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "xRECALL",
                               VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN, 0, 1000, 0, true, &Index, nullptr, "R",
                               "R", 1, 1, "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               "SDWORD");
    int const Positions = Index.GetNumberOfItems();
    QStringList const Src{"INTERNAL"};
    for (int I = 0; I < 100; ++I)
        Var.LinearSetVarSigned(Src, 1 + I, (I * 6151) % Positions);

    CLASS_VARS_TREE_ITEM_ROOT Root("DeviceObject");
    auto *Slots = Collection(&Root, "$slot", &Slot);
    auto *Screens = Collection(Slots, "$screen", &Screen);
    auto *Modes = Collection(Screens, "$mode", &Mode);
    auto *Layers = Collection(Modes, "$layer", &Layer);
    Layers->AppendChild(new CLASS_VARS_TREE_ITEM_LEAF("value", &Var, Layers));
    CLASS_QVJ_TRANSCODER_DEVICE Transcoder(&Root, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                           CLASS_QVJ_TRANSCODER::TERM_MODE_EOT);
    Transcoder.RegisterBufferKey("peer");
    std::printf("leaf positions: %d\n", Positions);

    // One get of the leaf decoded, and its value encoded.
    QByteArray const Get = "{\"op\":\"get\",\"path\":\"DeviceObject/$slot/@items/50/$screen/@items/S47/$mode/@items/"
                           "PREVIEW/$layer/@items/L128/value\"}\x04";
    int const Rounds = 20000;
    QElapsedTimer Timer;
    Timer.start();
    qint64 Bytes = 0;
    for (int I = 0; I < Rounds; ++I)
    {
        QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> Events;
        QByteArray Answer;
        Transcoder.NewDataReceived(Get, Answer, "peer");
        while (Transcoder.Decode(Events, Answer, "peer"))
        {
        }
        CLASS_VARS_TRANSCODER::T_EVT_INFO Reply{CLASS_VARS_TRANSCODER::WRITE_IDX, Events.at(0).VarDesc,
                                                Events.at(0).LinearIndex,
                                                Var.LinearGetValue(Src, Events.at(0).LinearIndex, QString())};
        QByteArray Out;
        Transcoder.Encode(Reply, Out);
        Bytes += Out.size();
    }
    std::printf("get of one position, decoded and encoded: %.2f us per request (%lld bytes sent)\n",
                double(Timer.nsecsElapsed()) / 1000.0 / Rounds, Bytes);

    // Every position encoded, as a read of the whole variable sends it.
    Timer.restart();
    Bytes = 0;
    for (int I = 0; I < Positions; ++I)
    {
        CLASS_VARS_TRANSCODER::T_EVT_INFO Event{CLASS_VARS_TRANSCODER::WRITE_IDX, &Var, I,
                                                Var.LinearGetValue(Src, I, QString())};
        QByteArray Out;
        Transcoder.Encode(Event, Out);
        Bytes += Out.size();
    }
    qint64 const EncodeAll = Timer.elapsed();
    std::printf("encoding all %d positions: %lld ms (%.2f us each, %lld bytes)\n", Positions, EncodeAll,
                double(EncodeAll) * 1000.0 / Positions, Bytes);

    // The forms of the whole collection.
    for (char const *Op : {"get", "fetch"})
    {
        QByteArray const Request = "{\"op\":\"" + QByteArray(Op) + "\",\"path\":\"DeviceObject/$slot/@items\"}\x04";
        QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> Events;
        QByteArray Answer;
        Timer.restart();
        Transcoder.NewDataReceived(Request, Answer, "peer");
        while (Transcoder.Decode(Events, Answer, "peer"))
        {
        }
        std::printf("%s of the whole collection: %lld ms, answer of %d bytes\n", Op, Timer.elapsed(),
                    Events.value(0).Value.toByteArray().size());
    }
    return 0;
}
