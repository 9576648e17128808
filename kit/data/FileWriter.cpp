/*
 * Saves and loads whole files, on a worker thread where there are threads, and hands results back
 * through MainThreadDispatcher. SaveAsync puts an item on a queue; ProcessHead gives the head to a
 * worker, which writes it and posts CompleteHead, and that runs the callback, drops the item and
 * starts the next. The queue belongs to the main thread: the worker gets its own copy of the path
 * and a shared pointer to the bytes. Loads skip the queue, so they have no fixed order relative to
 * saves.
 */
#include "kit/data/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "engine/core/ErrorBoundary.h"
#include "kit/sdk/MainThreadDispatcher.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/Browser.h"
#endif

namespace Vexlo::HyperCasual {
namespace fs = std::filesystem;

// Workers and posted completions hold this by shared_ptr, so queued writes can finish after the
// FileWriter is gone.
struct FileWriter::State {
  struct Item {
    fs::path path;
    std::shared_ptr<const Bytes> bytes;
    SaveCallback onComplete;
  };
  std::deque<Item> queue;  // main thread only
  bool ownerAlive = true;
};

namespace {

// Several FileWriters can write at the same time, so the number must be unique across threads; the
// process id in the file name does the same across processes.
std::atomic<std::uint64_t> tempCounter{0};

[[noreturn]] void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// The bytes go to a fresh file beside the target, which then replaces the
// target in one rename: a crash mid-write leaves the old file whole instead
// of a torn one.
void WriteWholeFile(const fs::path& path, const FileWriter::Bytes& bytes) {
  fs::path temp = path;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter.fetch_add(1));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) ThrowErrno("FileWriter: cannot create " + path.string());
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  // write() may take fewer bytes than asked: of 10 bytes it may take 6, and the next round sends
  // the last 4. Empty input skips the loop and leaves an empty file.
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close() and unlink() may change errno, so it is saved here and put back for ThrowErrno to
      // read.
      int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = error;
      ThrowErrno("FileWriter: cannot write " + path.string());
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // The bytes must be on disk before the rename; otherwise a crash could leave the target's name
  // on an incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    ThrowErrno("FileWriter: cannot flush " + path.string());
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    ThrowErrno("FileWriter: cannot replace " + path.string());
  }
#ifdef __EMSCRIPTEN__
  engine::web::PersistStorage();
#endif
}

std::optional<FileWriter::Bytes> ReadWholeFile(const fs::path& path, std::exception_ptr& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::make_exception_ptr(
        std::system_error(errno, std::generic_category(), "FileWriter: cannot open " + path.string()));
    return std::nullopt;
  }
  std::optional<FileWriter::Bytes> buffer;
  try {
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowErrno("FileWriter: cannot read " + path.string());
    if (info.st_size > std::numeric_limits<std::int32_t>::max()) {
      throw std::overflow_error("FileWriter: " + path.string() + " is longer than 2147483647 bytes");
    }
    // The size is fixed here: bytes appended to the file during the read are not picked up.
    buffer.emplace(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < buffer->size()) {
      ssize_t n = ::read(fd, buffer->data() + done, buffer->size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("FileWriter: cannot read " + path.string());
      }
      if (n == 0) break;  // the file shrank under us: hand back what is there
      done += static_cast<std::size_t>(n);
    }
    buffer->resize(done);
  } catch (...) {
    error = std::current_exception();
  }
  ::close(fd);
  return buffer;
}

void ProcessHead(const std::shared_ptr<FileWriter::State>& state);

void CompleteHead(const std::shared_ptr<FileWriter::State>& state, std::exception_ptr error) {
  if (state->queue.empty()) return;
  {
    // Copied out: the callback may queue more writes, which moves the deque.
    auto onComplete = state->queue.front().onComplete;
    if (state->ownerAlive && onComplete) {
      engine::Guarded(nullptr, "FileWriter completion", [&] { onComplete(error); });
    }
  }
  // The item stays at the head while its callback runs: a SaveAsync from inside then sees a size
  // of 2 or more and starts nothing, and the new write gets its turn after this pop.
  state->queue.pop_front();
  if (!state->queue.empty()) ProcessHead(state);
}

// The browser build has no threads: the work is done at once on the main
// thread, and the completion still comes on a later frame as it does here.
template <class Work>
void RunOffMainThread(Work work) {
#ifdef __EMSCRIPTEN__
  work();
#else
  std::thread(std::move(work)).detach();
#endif
}

void ProcessHead(const std::shared_ptr<FileWriter::State>& state) {
  MainThreadDispatcher::EnsureInstalled();
  const auto& head = state->queue.front();
  RunOffMainThread([state, path = head.path, bytes = head.bytes] {
    std::exception_ptr error;
    // An exception leaving a thread's function would end the process, so it travels to the main
    // thread as a pointer.
    try {
      WriteWholeFile(path, *bytes);
    } catch (...) {
      error = std::current_exception();
    }
    MainThreadDispatcher::Post([state, error] { CompleteHead(state, error); });
  });
}

}  // namespace

FileWriter::FileWriter() : state_(std::make_shared<State>()) {}

FileWriter::~FileWriter() { state_->ownerAlive = false; }

void FileWriter::SaveAsync(const fs::path& path, std::string_view text, SaveCallback onComplete) {
  SaveAsync(path, Bytes(text.begin(), text.end()), std::move(onComplete));
}

void FileWriter::SaveAsync(const fs::path& path, Bytes bytes, SaveCallback onComplete) {
  state_->queue.push_back({path, std::make_shared<const Bytes>(std::move(bytes)), std::move(onComplete)});
  // Only a push onto an empty queue starts work; otherwise CompleteHead gets to the item later.
  if (state_->queue.size() == 1) ProcessHead(state_);
}

void FileWriter::LoadBinaryAsync(const fs::path& path, LoadCallback onComplete) {
  MainThreadDispatcher::EnsureInstalled();
  RunOffMainThread([path, onComplete = std::move(onComplete)]() mutable {
    std::exception_ptr error;
    auto bytes = ReadWholeFile(path, error);
    MainThreadDispatcher::Post([onComplete = std::move(onComplete), bytes = std::move(bytes), error]() mutable {
      if (onComplete) onComplete(std::move(bytes), error);
    });
  });
}

std::size_t FileWriter::QueuedCount() const { return state_->queue.size(); }

}  // namespace Vexlo::HyperCasual
