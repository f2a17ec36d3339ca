// --png without Qt in the generator: sample the view here, let
// brevolin-png-render paint it, and collect its PNG from a pipe.
#include "PngView.h"

#include "Random.h"
#include "Sampling.h"
#include "ViewSampling.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifndef _WIN32
extern char **environ;
#endif

namespace fs = std::filesystem;

namespace brevolin::cli {

// The renderer runs as a child process with pipes; the Windows build has no
// renderer and refuses --png.
#ifndef _WIN32
namespace {

struct Finished {
    int status = -1; // the wait status
    std::string out, err;
};

// A pipe whose ends are closed in the child unless dup2'd onto 0..2.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        if (::pipe2(fd, O_CLOEXEC) != 0)
            throw ExportError(std::string("--png: cannot make a pipe: ") + std::strerror(errno));
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int i) {
        if (fd[i] >= 0)
            ::close(fd[i]);
        fd[i] = -1;
    }
};

// A renderer that quits early must not kill the generator with SIGPIPE.
class IgnoreSigpipe {
  public:
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &saved_, nullptr); }

  private:
    struct sigaction saved_ {};
};

// Runs program with args, feeding input to its standard input while reading
// its standard output and error, so that neither side waits on a full pipe.
Finished runWithPipes(const fs::path &program, const std::vector<std::string> &args,
                      const std::string &input) {
    IgnoreSigpipe noSigpipe;
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    std::vector<char *> argv;
    std::string path = program.string();
    argv.push_back(path.data());
    std::vector<std::string> copies(args);
    for (std::string &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw ExportError("--png: cannot start " + path + ": " + std::strerror(spawned));
    in.closeEnd(0);
    out.closeEnd(1);
    err.closeEnd(1);
    ::fcntl(in.fd[1], F_SETFL, ::fcntl(in.fd[1], F_GETFL) | O_NONBLOCK);

    Finished f;
    std::size_t written = 0;
    if (input.empty())
        in.closeEnd(1);
    std::array<char, 65536> buffer;
    while (in.fd[1] >= 0 || out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3] = {{in.fd[1], POLLOUT, 0}, {out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents) {
            const ssize_t n = ::write(in.fd[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            // A renderer that stopped reading has failed; its status says so.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                in.closeEnd(1);
        }
        for (int i : {1, 2}) {
            if (!fds[i].revents)
                continue;
            Pipe &p = i == 1 ? out : err;
            const ssize_t n = ::read(p.fd[0], buffer.data(), buffer.size());
            if (n > 0)
                (i == 1 ? f.out : f.err).append(buffer.data(), static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                p.closeEnd(0);
        }
    }
    while (::waitpid(pid, &f.status, 0) < 0 && errno == EINTR) {
    }
    return f;
}

fs::path findPngRenderer() {
    const std::vector<fs::path> places = pngRendererCandidates();
    for (const fs::path &p : places)
        if (::access(p.c_str(), X_OK) == 0)
            return p;
    std::string where;
    for (const fs::path &p : places)
        where += (where.empty() ? "" : " or ") + p.parent_path().string();
    throw ExportError(std::string("--png needs the renderer ") + kPngRendererName +
                      ", which is not installed (looked in " +
                      (where.empty() ? "no folder" : where) + ")");
}

} // namespace
#endif

std::vector<fs::path> pngRendererCandidates() {
#ifdef _WIN32
    return {};
#else
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    const fs::path bin = self.parent_path();
    return {bin / kPngRendererName,
            (bin / BREVOLIN_LIBEXEC_FROM_BIN / kPngRendererName).lexically_normal()};
#endif
}

std::string encodeSamples(const std::vector<long double> &values) {
    std::string text;
    char line[64];
    for (long double v : values) {
        const int n = std::snprintf(line, sizeof line, "%La\n", v);
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

#ifdef _WIN32
std::string renderPng(const CliOptions &) {
    throw ExportError(std::string("--png needs the renderer ") + kPngRendererName +
                      ", which the Windows build does not have");
}
#else
std::string renderPng(const CliOptions &options) {
    const fs::path renderer = findPngRenderer();
    // The editor samples the mix at the view's size. Its noise starts from
    // the design's seed, as the editor's view of that design does.
    const int w = options.pngWidth, h = options.pngHeight;
    std::array<SampleArray, kSlotCount> slotTables;
    SampleArray masterTable;
    if (options.design.seed)
        programRandom().useDeterministicClock(*options.design.seed);
    const ViewSampling view = viewSampling(w, h);
    sampleMix(view.points, view.low, view.high, options.design.slots, options.design.mixed,
              slotTables, masterTable, programRandom());

    const Finished f = runWithPipes(renderer, {std::to_string(w), std::to_string(h)},
                                    encodeSamples(masterTable.values()));
    if (WIFEXITED(f.status) && WEXITSTATUS(f.status) == 0) {
        if (!f.err.empty())
            std::fwrite(f.err.data(), 1, f.err.size(), stderr);
        return f.out;
    }
    // The renderer's last line of error output is its message.
    std::string message = f.err;
    while (!message.empty() && (message.back() == '\n' || message.back() == '.'))
        message.pop_back();
    message.erase(0, message.find_last_of('\n') + 1);
    if (message.empty())
        message =
            renderer.string() +
            (WIFEXITED(f.status) ? " failed with status " + std::to_string(WEXITSTATUS(f.status))
                                 : std::string(" was stopped by a signal"));
    throw ExportError(message);
}

#endif

} // namespace brevolin::cli
