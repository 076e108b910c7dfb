#pragma once
// Every call's capture is kept: after the call it moves to the folder "Calls" of the program
// directory, named by the call's local date and time, so the names sort in call order and the
// board's words are never lost, whatever the reader made of them.

#include <ctime>
#include <string>

namespace mirview {

inline constexpr const char* kCallsDirName = "Calls";

// The name of a call's capture in Calls/: "YYYYMMDD-HHMMSS.log" of `when` in local time, with
// "_2", "_3" ... before ".log" for the `nth` call of the same second (from 1), which sort after
// the first as names do.
std::string keptCallName(std::time_t when, int nth = 1);

// Moves the capture at `capturePath` into Calls/ of `programDir` (made, private, when missing)
// under the first free name for `when`, and gives its new path. A capture on another file
// system is copied and then removed. Throws FileError naming the path that failed; the
// capture then stays where it was.
std::string keepCallCapture(const std::string& capturePath, const std::string& programDir, std::time_t when);

}  // namespace mirview
