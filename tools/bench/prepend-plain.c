/* bench-prepend-plain FILE: the plain way to put a block in front of FILE, for comparison with
 * the program's: read it whole, write the block and the old bytes to a new file beside it,
 * flush that, rename it over the old one. */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kBlock[] = "W SALON\r\nRe: bench\r\n>quoted\r\nreply\r\nde JA1+++\r\n.\r\n";

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: bench-prepend-plain FILE\n");
        return 2;
    }
    char aside[4096];
    snprintf(aside, sizeof aside, "%s.plain", argv[1]);
    int in = open(argv[1], O_RDONLY);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0) return 1;
    char* old = malloc((size_t)st.st_size + 1);
    size_t used = 0;
    ssize_t n;
    while (old && (n = read(in, old + used, (size_t)st.st_size + 1 - used)) > 0) used += (size_t)n;
    close(in);
    int out = open(aside, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!old || out < 0 || write(out, kBlock, strlen(kBlock)) < 0 || write(out, old, used) != (ssize_t)used ||
        fsync(out) != 0 || close(out) != 0 || rename(aside, argv[1]) != 0) {
        perror(argv[1]);
        return 1;
    }
    free(old);
    return 0;
}
