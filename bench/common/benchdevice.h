#ifndef BENCHDEVICE_H
#define BENCHDEVICE_H

// What the benchmarks that drive a real draxim share: the device started
// from a given executable on a session, and a second client that measures
// how long the device makes it wait.

#include "drxdevice.h"

#include <QString>
#include <QThread>

#include <atomic>

namespace DrxBench
{
// The draxim to measure: the program's first argument, else Built.
QString Draxim(int argc, char **argv, QString const &Built);
// Starts Draxim on Session, connects Device's QVP client (30 s at most) and
// waits for the end of the start-up synchronisation; false, with a line on
// stdout, when any step fails.
bool Start(DrxTest::Device &Device, DrxTest::Session const &Session, QString const &Draxim);

// A QVP client on its own thread that asks "SYrdy" every 10 ms and keeps the
// longest time it waited for the answer.
class Prober : public QThread
{
public:
    explicit Prober(quint16 Port) : Port(Port) {}
    ~Prober() override;
    // Stops the client and waits for its thread.
    void Finish();

    std::atomic<bool> Stop{false};
    std::atomic<qint64> LongestMs{0};

protected:
    void run() override;

private:
    quint16 Port;
};
} // namespace DrxBench

#endif
