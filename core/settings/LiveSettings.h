#pragma once
// The settings dialog's fields are the live store of a few settings: the composing commands and
// the board call read them at the moment of use instead of the settings file.

#include "core/text/TextFile.h"

namespace mirview {

struct CallFields {
    Bytes rbbsCall;  // board callsign
    Bytes allRead;   // read-new command
    Bytes waitst;    // board prompt
    Bytes n1;        // list-new command
    Bytes quit;      // quit command
    Bytes tmpDir;    // work directory, ending with "/"
};

class LiveSettings {
public:
    virtual ~LiveSettings() = default;
    virtual Bytes editorPath() const = 0;
    virtual Bytes tmpDir() const = 0;
    virtual Bytes sign() const = 0;
    virtual Bytes inyou() const = 0;
    virtual CallFields callFields() const = 0;
    // The call refreshes its six fields from the settings file before it uses them.
    virtual void setCallFields(const CallFields& fields) = 0;
};

}  // namespace mirview
