#ifndef COMDRIVER_HTTPREQUESTGUARD_H
#define COMDRIVER_HTTPREQUESTGUARD_H

// Tells a connection that a web page opened from a control client: any page
// a browser shows can send an HTTP request to a control port, whose header
// lines the port would refuse and whose body lines it would run. Such a
// connection starts with an HTTP request line (an upper-case method, one
// space, then "/", "*" or an absolute URL) or has a line starting with
// "Host:"; no control client sends either.

#include <QByteArray>

class CLASS_HTTP_REQUEST_GUARD
{
public:
    enum T_VERDICT
    {
        // Data (with what was held before it) goes on.
        PASS,
        // The connection may still start with a request line: keep Data.
        HOLD,
        // An HTTP request: close the connection, run nothing of it.
        REFUSE
    };

    // The verdict on the connection with Data added. On PASS, Data becomes
    // the bytes to hand on: those held so far and Data.
    T_VERDICT Push(QByteArray &Data);

private:
    QByteArray Start;
    bool Decided = false;
    // The end of what came before, so that a line start is seen across
    // pieces (a connection starts as a line does).
    char Tail[5] = {'\n'};
    int TailSize = 1;
};

#endif
