#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Vexlo::HyperCasual {

/// Whole-file writes off the frame loop, one at a time in call order.
/// Completions arrive on the main thread (through MainThreadDispatcher), and
/// the next queued write starts only after the previous completion returned.
class FileWriter {
 public:
  using Bytes = std::vector<std::uint8_t>;
  /// Receives the error that ended the write, or null on success.
  using SaveCallback = std::function<void(std::exception_ptr error)>;
  /// Receives the file's bytes (absent when it could not be read) and the error, or null.
  using LoadCallback = std::function<void(std::optional<Bytes> bytes, std::exception_ptr error)>;

  FileWriter();
  /// Writes still queued are carried out (their data is not lost), but their
  /// callbacks are not called: they belong to the owner that is going away.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  /// `text` is UTF-8 already; it is written as its bytes.
  void SaveAsync(const std::filesystem::path& path, std::string_view text, SaveCallback onComplete);
  void SaveAsync(const std::filesystem::path& path, Bytes bytes, SaveCallback onComplete);
  /// Reads a whole file; `onComplete` is called once, on the main thread.
  static void LoadBinaryAsync(const std::filesystem::path& path, LoadCallback onComplete);

  /// Items waiting or being written.
  std::size_t QueuedCount() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Vexlo::HyperCasual
