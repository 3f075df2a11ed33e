/*
 * Builds the public variables once and gives tests the data file, a lookup by name and the trace
 * messages raised since they last asked. Tracing starts before the build, and messages from the
 * build are taken out at its end. The rows are read on first use and need no build, whereas the
 * name lookup does.
 */
#include "public_fixture.h"

#include "drxcatalogue.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/CATALOGUE_PublicDesc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{
bool s_Built = false;
bool s_EmptyBefore = false;
int s_Seen = 0;
} // namespace

void PublicFixture::Build()
{
    if (s_Built)
        return;
    DrxTest::StartTracesInPlace();
    s_EmptyBefore =
        VAR_PUBLIC_Desc_List.isEmpty() && uDEV_PLATFORM_Desc == nullptr && uIN_PLUG_IP_NDI_VIDEO_BUFFER_Desc == nullptr;
    DrxCatalogue::Build(DrxCatalogue::Public);
    s_Built = true;
    // The result is dropped, so that messages of the build do not turn up in a test's own
    // TakeErrors().
    TakeErrors();
}

bool PublicFixture::WasEmptyBeforeBuild()
{
    return s_EmptyBefore;
}

QVector<QHash<QString, QString>> const &PublicFixture::Rows()
{
    static QVector<QHash<QString, QString>> Rows;
    if (!Rows.isEmpty())
        return Rows;
    QFile File(QStringLiteral(DRX_SOURCE_DIR "/catalogue/data/public.tsv"));
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Rows;
    QStringList const Lines = QString::fromUtf8(File.readAll()).split('\n', Qt::SkipEmptyParts);
    // value(0) gives an empty string for an empty file, where an index operator would be out of
    // range.
    QStringList const Header = Lines.value(0).split('\t');
    for (int Line = 1; Line < Lines.size(); ++Line)
    {
        QStringList const Cells = Lines[Line].split('\t');
        QHash<QString, QString> Row;
        // The header sets the width: a missing cell becomes an empty string, and cells beyond the
        // header are ignored.
        for (int Column = 0; Column < Header.size(); ++Column)
            Row.insert(Header[Column], Cells.value(Column));
        Rows.append(Row);
    }
    return Rows;
}

CLASS_VARS *PublicFixture::Find(QString const &Name)
{
    for (CLASS_VARS *Var : VAR_PUBLIC_Desc_List)
        if (Var->GetVarName() == Name)
            return Var;
    return nullptr;
}

QStringList PublicFixture::TakeErrors()
{
    // Delivers queued events first, so that messages still waiting in the queue are included.
    QCoreApplication::sendPostedEvents();
    QStringList Result;
    static QRegularExpression const Prefix("^(\\S+) (\\w+)\\(\\) Line \\d+ ");
    for (QString Message : DrxTest::FreshTraceMessages(true, s_Seen))
    {
        QRegularExpressionMatch const Match = Prefix.match(Message);
        if (Match.hasMatch())
            Message = Match.captured(2) + " " + Message.mid(Match.capturedLength());
        Result << Message;
    }
    return Result;
}
