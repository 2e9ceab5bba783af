// A throttled folder: a FUSE file system that passes everything through to a backing folder,
// but makes each fsync (of a file or of a folder) and each write wait, as a slow phone's flash
// does. For measuring what a settings flush costs a frame; not used by any test.
//
//   slow_folder BACKING MOUNTPOINT [--fsync-ms N] [--write-ms N] [fuse options, e.g. -f]
//   fusermount3 -u MOUNTPOINT

#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

// Absolute, because FUSE changes the working folder to the root when it goes into the background.
// main() sets this and both delays before the handlers run; they only read them.
static char g_backing[PATH_MAX];
static long g_fsync_ms = 25;
static long g_write_ms = 1;

// An interrupted nanosleep() stores the remaining time in `t`, so the loop sleeps just the rest.
// 1500 ms becomes 1 s and 500,000,000 ns.
static void wait_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// FUSE paths start with a slash, so "/data" and "/a.txt" join to "/data/a.txt". snprintf() returns
// the length it wanted, so PATH_MAX or more means the path was cut.
static int full(char out[PATH_MAX], const char* path) {
    const int n = snprintf(out, PATH_MAX, "%s%s", g_backing, path);
    return n >= 0 && n < PATH_MAX ? 0 : -ENAMETOOLONG;
}

// Declares the buffer in the handler's own scope and returns from the handler if the path is too
// long. Two uses in one function need different names.
#define FULL(var, path)                 \
    char var[PATH_MAX];                 \
    do {                                \
        const int e_ = full(var, path); \
        if (e_ != 0) return e_;         \
    } while (0)

// An open handle still works after the file is renamed or unlinked. By path, lstat() describes a
// symbolic link itself. As in the other handlers, failure is a negative errno.
static int sf_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    if (fi != NULL) return fstat((int)fi->fh, st) == 0 ? 0 : -errno;
    FULL(p, path);
    return lstat(p, st) == 0 ? 0 : -errno;
}

static int sf_access(const char* path, int mask) {
    FULL(p, path);
    return access(p, mask) == 0 ? 0 : -errno;
}

static int sf_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset;
    (void)fi;
    (void)flags;
    FULL(p, path);
    DIR* d = opendir(p);
    if (d == NULL) return -errno;
    for (struct dirent* e; (e = readdir(d)) != NULL;) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        // Directory entry types are the file type bits of a mode shifted down by 12: a folder's 4
        // becomes 0040000.
        st.st_mode = (mode_t)(e->d_type << 12);
        // Offset 0 tells FUSE that the whole listing comes in one call, which is why the offset
        // parameter can be ignored.
        if (fill(buf, e->d_name, &st, 0, 0) != 0) break;
    }
    closedir(d);
    return 0;
}

static int sf_mkdir(const char* path, mode_t mode) {
    FULL(p, path);
    return mkdir(p, mode) == 0 ? 0 : -errno;
}

static int sf_unlink(const char* path) {
    FULL(p, path);
    return unlink(p) == 0 ? 0 : -errno;
}

static int sf_rmdir(const char* path) {
    FULL(p, path);
    return rmdir(p) == 0 ? 0 : -errno;
}

static int sf_rename(const char* from, const char* to, unsigned int flags) {
    // Plain rename() cannot honour flags such as "do not replace", so these are refused before
    // anything changes.
    if (flags != 0) return -EINVAL;
    FULL(a, from);
    FULL(b, to);
    return rename(a, b) == 0 ? 0 : -errno;
}

static int sf_chmod(const char* path, mode_t mode, struct fuse_file_info* fi) {
    (void)fi;
    FULL(p, path);
    return chmod(p, mode) == 0 ? 0 : -errno;
}

static int sf_truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    if (fi != NULL) return ftruncate((int)fi->fh, size) == 0 ? 0 : -errno;
    FULL(p, path);
    return truncate(p, size) == 0 ? 0 : -errno;
}

static int sf_utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi) {
    (void)fi;
    FULL(p, path);
    // Sets the times of a symbolic link itself, matching the lstat() in sf_getattr().
    return utimensat(AT_FDCWD, p, tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int sf_open(const char* path, struct fuse_file_info* fi) {
    FULL(p, path);
    const int fd = open(p, fi->flags);
    if (fd < 0) return -errno;
    // Reads, writes and syncs use this descriptor instead of the path, and sf_release() closes it;
    // sf_create() does the same.
    fi->fh = (uint64_t)fd;
    return 0;
}

static int sf_create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    FULL(p, path);
    const int fd = open(p, fi->flags, mode);
    if (fd < 0) return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int sf_read(const char* path, char* buf, size_t size, off_t offset,
                   struct fuse_file_info* fi) {
    (void)path;
    // The explicit offset leaves no shared file position, so parallel reads on one handle do not
    // disturb each other.
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int sf_write(const char* path, const char* buf, size_t size, off_t offset,
                    struct fuse_file_info* fi) {
    (void)path;
    // The wait is per request, not per byte: three requests at 1 ms add at least 3 ms.
    wait_ms(g_write_ms);
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int sf_statfs(const char* path, struct statvfs* st) {
    FULL(p, path);
    return statvfs(p, st) == 0 ? 0 : -errno;
}

static int sf_release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int sf_fsync(const char* path, int datasync, struct fuse_file_info* fi) {
    (void)path;
    // Added on top of what the real sync below takes.
    wait_ms(g_fsync_ms);
    const int r = datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh);
    return r == 0 ? 0 : -errno;
}

// The table has no opendir handler and so no stored handle; the folder is opened by path just for
// the sync. At 25 ms, syncing a file and then its folder waits at least 50 ms.
static int sf_fsyncdir(const char* path, int datasync, struct fuse_file_info* fi) {
    (void)datasync;
    (void)fi;
    wait_ms(g_fsync_ms);
    FULL(p, path);
    const int fd = open(p, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -errno;
    const int r = fsync(fd);
    close(fd);
    return r == 0 ? 0 : -errno;
}

static const struct fuse_operations kOperations = {
    .getattr = sf_getattr,
    .mkdir = sf_mkdir,
    .unlink = sf_unlink,
    .rmdir = sf_rmdir,
    .rename = sf_rename,
    .chmod = sf_chmod,
    .truncate = sf_truncate,
    .open = sf_open,
    .read = sf_read,
    .write = sf_write,
    .statfs = sf_statfs,
    .release = sf_release,
    .fsync = sf_fsync,
    .readdir = sf_readdir,
    .fsyncdir = sf_fsyncdir,
    .access = sf_access,
    .create = sf_create,
    .utimens = sf_utimens,
};

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr,
                "usage: %s BACKING MOUNTPOINT [--fsync-ms N] [--write-ms N] [fuse options]\n",
                argv[0]);
        return 2;
    }
    if (realpath(argv[1], g_backing) == NULL) {
        perror(argv[1]);
        return 1;
    }
    // Our options out, FUSE's (and the mount point) on.
    char** rest = calloc((size_t)argc + 1, sizeof *rest);
    // "slow_folder /data /mnt --fsync-ms 40 -f" leaves "slow_folder /mnt -f", so `n` ends at 3.
    // The extra zeroed slot keeps the list null-terminated.
    int n = 0;
    rest[n++] = argv[0];
    for (int i = 2; i < argc; ++i) {
        // A delay option in last place has no value and is passed on to FUSE as it stands.
        if (strcmp(argv[i], "--fsync-ms") == 0 && i + 1 < argc) {
            g_fsync_ms = atol(argv[++i]);
        } else if (strcmp(argv[i], "--write-ms") == 0 && i + 1 < argc) {
            g_write_ms = atol(argv[++i]);
        } else {
            rest[n++] = argv[i];
        }
    }
    // Serves requests until the folder is unmounted, unless FUSE moves to the background, where a
    // child process goes on serving.
    const int r = fuse_main(n, rest, &kOperations, NULL);
    free(rest);
    return r;
}
