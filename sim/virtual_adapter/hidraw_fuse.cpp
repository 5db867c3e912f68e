// Serves the adapter's hidraw node through the libfuse low-level API: a root directory holding one
// regular file, whose open, read, write, poll, ioctl and access requests go to the attached
// AdapterCore together with the request itself. This lets the core answer later through the
// Replies overrides at the end. mount() builds the session from a fixed option string, mounts it
// and runs serve() on its own thread. stop() exits and unmounts the session, waits for the loop,
// and aborts the kernel connection if an open file keeps it alive. The session is destroyed only
// after the loop thread is joined.
#define FUSE_USE_VERSION 312
#include "sim/virtual_adapter/hidraw_fuse.h"

#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

namespace torvik::sim {

namespace {

// The root is FUSE's fixed root inode and the node takes the next number; lookups and getattr
// answer ENOENT for any other inode.
constexpr fuse_ino_t kRootInode = FUSE_ROOT_ID;
constexpr fuse_ino_t kNodeInode = 2;
// Seconds the kernel may cache both attributes and name lookups.
constexpr double kAttrTimeout = 1.0;
// How long stop() waits for the serving thread before it aborts the connection.
constexpr auto kStopWait = std::chrono::seconds(1);

// Recovers the HidrawFuse given as userdata to fuse_session_new in mount().
HidrawFuse& fs(fuse_req_t req) {
    return *static_cast<HidrawFuse*>(fuse_req_userdata(req));
}

// Attributes are fixed and root-owned: a directory for the root inode, and the node's regular file
// for any other inode.
struct stat attributes(fuse_ino_t ino) {
    struct stat st {};
    st.st_ino = ino;
    st.st_uid = 0;
    st.st_gid = 0;
    if (ino == kRootInode) {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    } else {
        // A node only root may open, as hidraw's default; the uaccess rule would add the user.
        st.st_mode = S_IFREG | 0600;
        st.st_nlink = 1;
    }
    return st;
}

void opLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    if (parent != kRootInode || std::strcmp(name, HidrawFuse::kNodeName) != 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    fuse_entry_param entry{};
    entry.ino = kNodeInode;
    entry.attr = attributes(kNodeInode);
    entry.attr_timeout = kAttrTimeout;
    entry.entry_timeout = kAttrTimeout;
    fuse_reply_entry(req, &entry);
}

void opGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    if (ino != kRootInode && ino != kNodeInode) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const struct stat st = attributes(ino);
    fuse_reply_attr(req, &st, kAttrTimeout);
}

// Opening with O_TRUNC asks for a size change; a device node has no size to change.
void opSetattr(fuse_req_t req, fuse_ino_t ino, struct stat*, int, fuse_file_info* fi) {
    // Requested changes are ignored and the fixed attributes returned, so such an open still
    // succeeds.
    opGetattr(req, ino, fi);
}

void opOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    if (ino != kNodeInode) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    uint64_t handle = 0;
    // The core picks the handle, or refuses with a negative errno that is passed on as positive.
    const int result = fs(req).core().open(handle);
    if (result < 0) {
        fuse_reply_err(req, -result);
        return;
    }
    fi->fh = handle;
    // Every read and write reaches us whole, and there is no file position.
    fi->direct_io = 1;
    fi->nonseekable = 1;
    fi->keep_cache = 0;
    if (fuse_reply_open(req, fi) != 0) {
        // The opener went away before it got the file.
        fs(req).core().release(handle);
    }
}

void opRelease(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    fs(req).core().release(fi->fh);
    fuse_reply_err(req, 0);
}

// There is nothing to flush, since the core answers every write itself.
void opFlush(fuse_req_t req, fuse_ino_t, fuse_file_info*) {
    fuse_reply_err(req, 0);
}

void onInterrupt(fuse_req_t req, void* data) {
    static_cast<HidrawFuse*>(data)->core().interrupt(req);
}

// Not answered here: the core replies later through data() or error(), possibly from another
// thread. O_NONBLOCK is passed on so that the core can answer at once instead of waiting.
void opRead(fuse_req_t req, fuse_ino_t, size_t size, off_t, fuse_file_info* fi) {
    HidrawFuse& self = fs(req);
    // Registered before anybody else knows the request, so an answer cannot overtake it.
    fuse_req_interrupt_func(req, onInterrupt, &self);
    self.core().read(req, fi->fh, size, (fi->flags & O_NONBLOCK) != 0);
}

void opWrite(fuse_req_t req, fuse_ino_t, const char* buf, size_t size, off_t, fuse_file_info* fi) {
    fs(req).core().write(req, fi->fh, reinterpret_cast<const uint8_t*>(buf), size);
}

// The poll handle passes to the core, which later hands it to pollReady or dropPoll, where it is
// destroyed.
void opPoll(fuse_req_t req, fuse_ino_t, fuse_file_info* fi, fuse_pollhandle* ph) {
    const unsigned events = fs(req).core().poll(fi->fh, ph);
    fuse_reply_poll(req, events);
}

// A negative result becomes an errno reply; otherwise it is the ioctl's return value, with out
// copied back to the caller.
void opIoctl(fuse_req_t req, fuse_ino_t, unsigned int cmd, void*, fuse_file_info* fi, unsigned,
             const void* in, size_t inSize, size_t outSize) {
    std::vector<uint8_t> out;
    const int result =
        fs(req).core().ioctl(fi->fh, cmd, static_cast<const uint8_t*>(in), inSize, outSize, out);
    if (result < 0) {
        fuse_reply_err(req, -result);
        return;
    }
    fuse_reply_ioctl(req, result, out.empty() ? nullptr : out.data(), out.size());
}

void opAccess(fuse_req_t req, fuse_ino_t ino, int mask) {
    // Only the node's access is decided by the core, which returns zero or a negative errno; the
    // root always passes.
    fuse_reply_err(req, ino == kNodeInode ? -fs(req).core().access(mask) : 0);
}

// Built once from a zeroed struct, so operations not listed stay null.
const fuse_lowlevel_ops kOperations = [] {
    fuse_lowlevel_ops ops{};
    ops.lookup = opLookup;
    ops.getattr = opGetattr;
    ops.setattr = opSetattr;
    ops.open = opOpen;
    ops.release = opRelease;
    ops.flush = opFlush;
    ops.read = opRead;
    ops.write = opWrite;
    ops.poll = opPoll;
    ops.ioctl = opIoctl;
    ops.access = opAccess;
    return ops;
}();

}  // namespace

HidrawFuse::~HidrawFuse() {
    stop();
}

bool HidrawFuse::mount(const std::string& dir, std::string& error) {
    if (!core_) {
        error = "no adapter attached";
        return false;
    }
    std::vector<std::string> argStrings = {
        "torvik-virtual-adapter", "-o",
        // Any user may open the node (the command may not run as root); opens are decided by
        // the adapter, not by file modes.
        "allow_other,fsname=torvik-virtual-adapter,subtype=hidraw"};
    // fuse_args needs mutable char pointers, so they point into argStrings, which outlives the
    // call.
    std::vector<char*> argv;
    for (auto& s : argStrings)
        argv.push_back(s.data());
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(argv.size()), argv.data());
    session_ = fuse_session_new(&args, &kOperations, sizeof kOperations, this);
    // Parsing may have copied the arguments.
    fuse_opt_free_args(&args);
    if (!session_) {
        error = "fuse_session_new failed";
        return false;
    }
    if (fuse_session_mount(session_, dir.c_str()) != 0) {
        error = "fuse_session_mount " + dir + " failed";
        // A failed mount clears session_, which leaves stop() a no-op.
        fuse_session_destroy(session_);
        session_ = nullptr;
        return false;
    }
    dir_ = dir;
    loopEnded_ = false;
    loop_ = std::thread([this] { serve(); });
    return true;
}

// Blocks until the session exits or the connection ends, then tells stop() under the mutex.
void HidrawFuse::serve() {
    fuse_session_loop(session_);
    std::lock_guard lock(mutex_);
    loopEnded_ = true;
    ended_.notify_all();
}

void HidrawFuse::stop() {
    if (!session_)
        return;
    // The device number is read before unmounting, while the path still leads to the FUSE mount;
    // its minor number names the kernel's connection entry used below.
    struct stat st {};
    const bool haveDev = ::stat(dir_.c_str(), &st) == 0;
    fuse_session_exit(session_);
    fuse_session_unmount(session_);
    std::unique_lock lock(mutex_);
    if (!ended_.wait_for(lock, kStopWait, [this] { return loopEnded_; }) && haveDev) {
        // Somebody still holds the node open, which keeps the connection up: cut it.
        std::ofstream("/sys/fs/fuse/connections/" + std::to_string(minor(st.st_dev)) + "/abort")
            << "1";
        ended_.wait_for(lock, kStopWait, [this] { return loopEnded_; });
    }
    const bool ended = loopEnded_;
    lock.unlock();
    // If the loop never ended, the thread is detached and the session kept, because the loop may
    // still be using it.
    if (ended) {
        loop_.join();
        fuse_session_destroy(session_);
    } else {
        loop_.detach();
    }
    session_ = nullptr;
}

void HidrawFuse::data(AdapterCore::Request request, const uint8_t* bytes, size_t size) {
    // Each reply completes its request, so the core must send exactly one per request.
    fuse_reply_buf(static_cast<fuse_req_t>(request), reinterpret_cast<const char*>(bytes), size);
}

void HidrawFuse::written(AdapterCore::Request request, size_t size) {
    fuse_reply_write(static_cast<fuse_req_t>(request), size);
}

void HidrawFuse::error(AdapterCore::Request request, int errnum) {
    fuse_reply_err(static_cast<fuse_req_t>(request), errnum);
}

bool HidrawFuse::interrupted(AdapterCore::Request request) {
    return fuse_req_interrupted(static_cast<fuse_req_t>(request)) != 0;
}

// Notifies the waiting poll and then destroys the handle, so each handle serves one notification.
void HidrawFuse::pollReady(AdapterCore::PollHandle handle) {
    auto* ph = static_cast<fuse_pollhandle*>(handle);
    fuse_lowlevel_notify_poll(ph);
    fuse_pollhandle_destroy(ph);
}

void HidrawFuse::dropPoll(AdapterCore::PollHandle handle) {
    fuse_pollhandle_destroy(static_cast<fuse_pollhandle*>(handle));
}

}  // namespace torvik::sim
