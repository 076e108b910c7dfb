// bench-upload FILE: one composition's write of the upload file FILE: a reply's command block
// put in front of it, as the compose commands do.

#include <cstdio>

#include "core/compose/UploadFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-upload FILE\n");
        return 2;
    }
    try {
        mirview::prependLinesToFile(
            argv[1], mirview::buildCommandBlock("SALON", "Re: bench", {">quoted", "reply"}, "de JA1+++"));
    } catch (const mirview::FileError& e) {
        std::fprintf(stderr, "bench-upload: %s\n", e.what());
        return 1;
    }
    return 0;
}
