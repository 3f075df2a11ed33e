/*
 * Reads the tab-separated catalogue data once and builds the internal variables once per process,
 * so that tests can compare the two. The row and column lookups share the table that Load() fills
 * on first use, while the variable lookup works on the built list and so needs Build() first.
 */
#include "internal_fixture.h"

#include "drxcatalogue.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace
{
QStringList s_Header;
QVector<QStringList> s_Rows;
bool s_EmptyBefore = false;

void Load()
{
    // A failed open leaves the header empty: Rows() is then empty, Column() gives -1, and the next
    // call tries again.
    if (!s_Header.isEmpty())
        return;
    QFile File(QStringLiteral(DRX_SOURCE_DIR "/catalogue/data/internal.tsv"));
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream Stream(&File);
    Stream.setCodec("UTF-8");
    s_Header = Stream.readLine().split('\t');
    while (!Stream.atEnd())
    {
        QString const Line = Stream.readLine();
        if (!Line.isEmpty())
            s_Rows.append(Line.split('\t'));
    }
}
}

void InternalFixture::Build()
{
    static bool Built = false;
    if (Built)
        return;
    Built = true;
    // Sampled before the build below, which fills the list and the descriptor globals.
    s_EmptyBefore =
        VAR_INTERNAL_Desc_List.isEmpty() && nVARSYNC_MOC_READY_Desc == nullptr && nPROCESSING_MODE_Desc == nullptr;
    DrxCatalogue::Build(DrxCatalogue::External | DrxCatalogue::Internal);
}

QVector<QStringList> InternalFixture::Rows()
{
    Load();
    return s_Rows;
}

int InternalFixture::Column(QString const &Name)
{
    Load();
    return s_Header.indexOf(Name);
}

CLASS_VARS *InternalFixture::Var(QString const &Name)
{
    static QHash<QString, CLASS_VARS *> ByName;
    // Filled at the first call that finds variables and not refreshed later.
    if (ByName.isEmpty())
        for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
            ByName.insert(Var->GetVarName(), Var);
    return ByName.value(Name, nullptr);
}

bool InternalFixture::WasEmptyBeforeBuild()
{
    return s_EmptyBefore;
}
