#pragma once
// The capture reader in the window: one object for the whole run, reading one source at a time
// into the shared state and the tree, with the status texts and messages of a reading.

#include "library/MainParts.h"

namespace mirview {

class LogLoader {
public:
    explicit LogLoader(MainParts& parts);
    ~LogLoader();
    // Reads one source; returns when the reading is over.
    void ReadLog(LoadMode mode);

private:
    MainParts& parts_;
};

}  // namespace mirview
