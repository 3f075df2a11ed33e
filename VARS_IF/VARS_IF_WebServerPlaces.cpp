#include "VARS_IF_WebServerPlaces.h"

#include <QRandomGenerator>

int VARS_IF_WebServerWorkers()
{
    bool Ok = false;
    int const Workers = qEnvironmentVariable("DRX_WEB_WORKERS").toInt(&Ok);
    return Ok && Workers >= 1 && Workers <= 4 ? Workers : 2;
}

QByteArray VARS_IF_WebServerToken()
{
    static QByteArray const Token = [] {
        quint32 Words[8];
        QRandomGenerator::system()->fillRange(Words);
        return QByteArray(reinterpret_cast<char const *>(Words), int(sizeof(Words))).toHex();
    }();
    return Token;
}

QByteArray VARS_IF_WebServerPass()
{
    return "{\"op\":\"token\",\"value\":\"" + VARS_IF_WebServerToken() + "\"}\x04";
}

QList<QByteArray> VARS_IF_WebServerEnvironment()
{
    return {"DRX_WEB_WORKERS=" + QByteArray::number(VARS_IF_WebServerWorkers()),
            "DRX_BRIDGE_TOKEN=" + VARS_IF_WebServerToken()};
}
