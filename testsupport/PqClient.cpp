/*
 * Sends libpq requests to a child process over two pipes and reads the answers back. AskLibPq
 * hands each request to one static Helper, whose constructor spawns the child and whose destructor
 * ends it. Both sides must keep the same field order, since the stream carries no tags.
 */
#include "PqClient.h"

#include "PqWire.h"

#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

using namespace pqwire;

namespace {

// One helper per test process, started on first use and ended by the end of its input.
class Helper {
public:
    Helper()
    {
        // A helper that died must fail the request, not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        // Close-on-exec: a server started later by the test must not hold the helper's input open.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pq_client: no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        char* argv[] = {const_cast<char*>(QUARNEL_PQ_CLIENT), nullptr};
        const int error = posix_spawn(&pid_, QUARNEL_PQ_CLIENT, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends; if it kept out[1], a dead child would not show as end
        // of file on from_.
        close(in[0]);
        close(out[1]);
        if (error != 0)
            throw std::runtime_error(std::string("pq_client could not be started: ") + QUARNEL_PQ_CLIENT);
        to_ = in[1];
        from_ = out[0];
    }
    ~Helper()
    {
        // Closing the child's input ends its request loop, so this must come before waitpid, which
        // would otherwise keep waiting.
        close(to_);
        close(from_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    PqReply Ask(const ConnectionPairList& pairs, const std::string* sql)
    {
        // A request and its answer belong together on the shared pipes; interleaved threads would
        // read each other's replies.
        const std::lock_guard<std::mutex> lock(mutex_);
        bool ok = PutNumber(to_, static_cast<uint32_t>(pairs.size()));
        for (const auto& [key, value] : pairs)
            ok = ok && PutText(to_, key) && PutText(to_, value);
        // The flag tells an absent statement from an empty one; the text is sent either way
        // because the child reads it either way.
        ok = ok && PutNumber(to_, sql ? 1 : 0) && PutText(to_, sql ? *sql : std::string());

        PqReply reply;
        uint32_t flag = 0;
        ok = ok && GetNumber(from_, flag) && GetText(from_, reply.connectError);
        reply.connected = flag != 0;
        // The child sends a result part only when it connected and had a statement, so reading one
        // in other cases would block.
        if (ok && reply.connected && sql) {
            uint32_t rows = 0, columns = 0;
            ok = GetNumber(from_, flag) && GetText(from_, reply.execError) && GetNumber(from_, rows) &&
                 GetNumber(from_, columns);
            reply.succeeded = flag != 0;
            for (uint32_t r = 0; ok && r < rows; ++r) {
                std::vector<std::string>& row = reply.rows.emplace_back(columns);
                for (uint32_t c = 0; ok && c < columns; ++c)
                    ok = GetText(from_, row[c]);
            }
        }
        if (!ok)
            throw std::runtime_error("pq_client stopped answering");
        return reply;
    }

private:
    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
    std::mutex mutex_;
};

} // namespace

PqReply AskLibPq(const ConnectionPairList& pairs, const std::string* sql)
{
    static Helper helper;
    return helper.Ask(pairs, sql);
}
