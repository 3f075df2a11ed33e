#include "mc_fixture.h"

#include "drxcatalogue.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QFile>

void McFixture_Catalogue()
{
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Internal);
}

void McFixture_Reset()
{
    for (QList<CLASS_VARS *> const *List : {&VAR_EXT_Desc_List, &VAR_INTERNAL_Desc_List})
        for (CLASS_VARS *Var : *List)
            Var->ResetVar(VAR_EVT_SRC_FACTORY);
}

QVariant McFixture_Get(CLASS_VARS *Var, std::vector<int> const &Index)
{
    return Var->Get(VAR_EVT_SRC_INTERNAL, Index);
}

McSession::McSession(QByteArray const &Settings) : Previous(QDir::currentPath())
{
    QDir::setCurrent(Dir.path());
    if (!Settings.isNull())
    {
        QFile File(QStringLiteral("settings.ini"));
        if (File.open(QIODevice::WriteOnly))
            File.write(Settings);
    }
}

McSession::~McSession()
{
    QDir::setCurrent(Previous);
}
