/*
 * Creates the key and certificate files of the TLS tests by running the openssl command line tool,
 * once per process, on the first call of Instance. The constructor checks for the tool and the
 * folder, then Make runs the chain of commands through Write and Run, and the first failing
 * command leaves its output as the reason. TLS_FIXTURE_OR_SKIP belongs at the top of a test and
 * turns that outcome into a skip, a missing-tool result or a failure. Tests then get at the files
 * by name through Path.
 */
#ifndef TLS_FIXTURE_H
#define TLS_FIXTURE_H

// Keys and certificates made with openssl in a temporary folder, shared by
// the TLS tests of one run.

#include "drxtool.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

class TlsFixture
{
public:
    static TlsFixture &Instance()
    {
        // A function-local static is built on first use and destroyed at exit, which also removes
        // the folder. A failed setup isn't tried again: later callers see the same result and
        // reason.
        static TlsFixture fixture;
        return fixture;
    }

    bool Ready() const { return Made; }
    // Separate from Ready, so that a machine without openssl can be told apart from an openssl
    // command that failed.
    bool HasTool() const { return Tool; }
    QString Why() const { return Reason; }
    QString Path(const QString &name) const { return Dir.filePath(name); }
    static QByteArray PassPhrase() { return "port-secret"; }

private:
    TlsFixture()
    {
        if (QStandardPaths::findExecutable("openssl").isEmpty())
        {
            Reason = "openssl is not installed";
            return;
        }
        Tool = true;
        if (!Dir.isValid())
        {
            Reason = "no temporary folder";
            return;
        }
        Made = Make();
    }

    bool Write(const QString &name, const QByteArray &text)
    {
        QFile file(Path(name));
        // The byte count must match, so a short write fails. Empty text passes, as 0 bytes written
        // equals size 0; empty.pem relies on that.
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    bool Run(const QStringList &arguments)
    {
        QProcess process;
        // Commands name their files without a folder, so they have to run inside the temporary
        // one.
        process.setWorkingDirectory(Dir.path());
        // openssl reports errors on stderr; merging the channels brings them into the readAll that
        // fills Reason.
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The pass phrase travels in the environment, never on the command line.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PORT_TEST_PASS", QString::fromLatin1(PassPhrase()));
        process.setProcessEnvironment(environment);
        process.start("openssl", arguments);
        // waitForFinished is false when the program didn't start or is still running after 60 s.
        // The exit code means something only after a normal exit, hence the check before it.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        {
            Reason = "openssl " + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    bool Authority(const QString &name, const QString &subject)
    {
        // Writes name.key and name.pem, the pair Signed later looks up by the same name. -nodes
        // leaves the key unencrypted, so signing with it asks for no pass phrase.
        return Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".pem",
                    "-days", "3650", "-subj", "/CN=" + subject, "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    }

    bool Signed(const QString &csr, const QString &ca, const QString &ext, const QString &out, const QString &serial,
                const QString &days = "3650")
    {
        // Subject and public key come from the request, the extensions from the ext file. An
        // explicit serial keeps openssl from needing a serial file; certificates of one authority
        // must not share a number, so Make counts up.
        return Run({"x509", "-req", "-in", csr, "-CA", ca + ".pem", "-CAkey", ca + ".key", "-set_serial", serial,
                    "-days", days, "-extfile", ext, "-out", out});
    }

    bool SelfSigned(const QString &csr, const QString &key, const QString &ext, const QString &out,
                    const QString &days = "3650")
    {
        // Signed with the certificate's own key, so no authority vouches for it. Days may be
        // negative: "-1" puts the end of validity one day back, which gives the expired
        // certificate.
        return Run({"x509", "-req", "-in", csr, "-signkey", key, "-days", days, "-extfile", ext, "-out", out});
    }

    bool Make()
    {
        // Tells openssl to read the pass phrase from an environment variable; the name must match
        // the one Run sets.
        const QString pass = "env:PORT_TEST_PASS";
        // The && chain stops at the first failure, and its order matters: extension files and
        // authorities come first, then a key, its request, and the certificates signed from that
        // request. The server certificates made from server.csr share server.key, so they differ
        // in name, issuer or validity but not in key. The client certificates use that key too.
        return Write("san-ip.cnf", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n") &&
               Write("san-wrong.cnf", "subjectAltName=DNS:elsewhere.invalid\nbasicConstraints=CA:FALSE\n") &&
               Write("client.cnf", "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n") &&
               Authority("ca", "Port Test CA") && Authority("other-ca", "Other Test CA") &&
               Run({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "server.key"}) &&
               Run({"req", "-new", "-key", "server.key", "-subj", "/CN=port-test-server", "-out", "server.csr"}) &&
               Signed("server.csr", "ca", "san-ip.cnf", "server.pem", "1") &&
               Signed("server.csr", "ca", "san-wrong.cnf", "wrongname.pem", "2") &&
               SelfSigned("server.csr", "server.key", "san-ip.cnf", "selfsigned.pem") &&
               SelfSigned("server.csr", "server.key", "san-wrong.cnf", "selfsigned-wrongname.pem") &&
               SelfSigned("server.csr", "server.key", "san-ip.cnf", "expired-selfsigned.pem", "-1") &&
               Run({"req", "-new", "-key", "server.key", "-subj", "/CN=port-test-client", "-out", "client.csr"}) &&
               Signed("client.csr", "ca", "client.cnf", "client.pem", "3") &&
               Signed("client.csr", "other-ca", "client.cnf", "other-client.pem", "4") &&
               Run({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-aes-128-cbc", "-pass", pass,
                    "-out", "protected.key"}) &&
               Run({"req", "-new", "-key", "protected.key", "-passin", pass, "-subj", "/CN=port-test-server", "-out",
                    "protected.csr"}) &&
               Signed("protected.csr", "ca", "san-ip.cnf", "protected.pem", "5") &&
               Run({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "ec.key"}) &&
               Run({"pkey", "-in", "server.key", "-outform", "DER", "-out", "server.der"}) &&
               Write("empty.pem", QByteArray());
    }

    // Deletes the folder with its contents when the fixture is destroyed, so paths must not be
    // used after that.
    QTemporaryDir Dir;
    bool Made = false;
    bool Tool = false;
    QString Reason;
};

// A macro and not a function, because QSKIP and QFAIL return from the function they stand in,
// which has to be the test itself. TLS support is asked first: without it the fixture isn't built
// at all. The do/while makes it one statement.
#define TLS_FIXTURE_OR_SKIP()                                                      \
    do                                                                             \
    {                                                                              \
        if (!QSslSocket::supportsSsl())                                            \
            QSKIP("no TLS support in this Qt build");                              \
        if (!TlsFixture::Instance().HasTool())                                     \
            DRX_MISSING_TOOL("openssl", qPrintable(TlsFixture::Instance().Why())); \
        if (!TlsFixture::Instance().Ready())                                       \
            QFAIL(qPrintable(TlsFixture::Instance().Why()));                       \
    } while (false)

#endif
