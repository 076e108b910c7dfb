#pragma once
// rbbs-sim as a software TNC that offers the AGW protocol on the loopback address: it takes a
// callsign's registration, a connect (also through digipeaters) to the board's callsign, the
// session's data and the disconnect, with the same simulated board behind it as on the
// pseudo-terminal. Faults of a real server and radio can be asked for.

#include <string>

#include "tools/rbbs-sim/Board.h"

namespace rbbs {

struct AgwOptions {
    int port = 0;                 // 0: any free port
    bool refuseRegister = false;  // every registration is refused, as for a callsign in use
    bool refuseConnect = false;   // every connect is answered with a disconnect at once
    int retryOutMs = -1;          // >= 0: a connect ends in a retry-out after this long
    bool silent = false;          // connects, and the board says nothing
    long dropAfterBytes = -1;     // >= 0: the socket closes once this many session bytes went out
};

// Prints "agw 127.0.0.1:N" once it listens, one line "connect FROM TO [via A,B...]" for each
// connect it takes, and serves one client after another until SIGINT or SIGTERM. Returns the
// exit status: 0 after a signal, 1 when waiting failed, 2 when the port cannot be listened on.
int serveAgw(const Options& board, const AgwOptions& agw);

}  // namespace rbbs
