/* The least a program does to replace a file durably with the bytes of
 * another: read SOURCE, write them to a temporary in TARGET's folder, flush
 * it, rename it over TARGET, flush the folder. The peer of korvane-cli's
 * saves in bench/compare: the same bytes, the same flushes, no more. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int fail(const char* what)
{
    perror(what);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: korvane-bench-durable-write SOURCE TARGET\n");
        return 2;
    }
    int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0)
        return fail(argv[1]);
    char* bytes = malloc((size_t)st.st_size + 1);
    ssize_t size = 0, got;
    while (bytes && (got = read(in, bytes + size, (size_t)st.st_size + 1 - (size_t)size)) > 0)
        size += got;
    if (!bytes || got < 0)
        return fail(argv[1]);
    close(in);

    /* dirname may return a string of its own ("." for a bare name), so
     * the folder is what it returns, not the buffer it was given. */
    char copy[4096], folder[4096], temporary[4096 + 32];
    snprintf(copy, sizeof copy, "%s", argv[2]);
    snprintf(folder, sizeof folder, "%s", dirname(copy));
    snprintf(temporary, sizeof temporary, "%s/.durable-XXXXXX", folder);
    int out = mkostemp(temporary, O_CLOEXEC);
    if (out < 0)
        return fail(temporary);
    for (ssize_t done = 0; done < size; done += got)
        if ((got = write(out, bytes + done, (size_t)(size - done))) < 0)
            return fail(temporary);
    if (fsync(out) != 0 || close(out) != 0)
        return fail(temporary);
    if (rename(temporary, argv[2]) != 0)
        return fail(argv[2]);
    int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0)
        return fail(folder);
    close(dir);
    free(bytes);
    return 0;
}
