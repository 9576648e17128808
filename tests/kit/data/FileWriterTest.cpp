/*
 * Checks FileWriter, which queues writes, performs them one after another and reports each result
 * to a callback while the engine runs frames. Tests therefore queue work, step frames until the
 * callbacks have come, and then read the files back. An error travels as an exception_ptr, null on
 * success, and does not stop the queue. The last tests cover how SaveDataPathUtil builds paths
 * inside the data folder.
 */
#include <gtest/gtest.h>

#include <system_error>
#include <thread>

#include "kit/data/FileWriter.h"
#include "kit/data/KitTestSupport.h"
#include "kit/data/SaveDataPathUtil.h"

namespace {
using namespace Vexlo::HyperCasual;
namespace fs = std::filesystem;
using kittest::KitEngine;
using kittest::ReadFile;

// Rethrows the stored exception to get at its text. A null pointer gives an empty string, and an
// exception not derived from std::exception would pass through to the caller.
std::string Message(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

class FileWriterTest : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) { return kit.dir.path() / name; }
  KitEngine kit{false};
  kittest::LogCapture log;
};

TEST_F(FileWriterTest, WritesOneFileAtATimeInCallOrder) {
  FileWriter writer;
  std::vector<std::string> order;
  // Starts with the wrong value, so only the first callback can make the later check succeed.
  bool secondExistedAtFirstCallback = true;
  writer.SaveAsync(Path("first.txt"), "one", [&](std::exception_ptr error) {
    EXPECT_FALSE(error);
    order.push_back("first");
    // The second write may not begin until the first completion has run, so its file must not
    // exist yet.
    secondExistedAtFirstCallback = fs::exists(Path("second.txt"));
  });
  writer.SaveAsync(Path("second.txt"), FileWriter::Bytes{'t', 'w', 'o'}, [&](std::exception_ptr error) {
    EXPECT_FALSE(error);
    order.push_back("second");
  });
  // A write counts until it has completed, so the one at the head of the queue is included.
  EXPECT_EQ(writer.QueuedCount(), 2u);
  // Completions are never delivered inside the call.
  EXPECT_TRUE(order.empty());

  ASSERT_TRUE(kit.FramesUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(secondExistedAtFirstCallback);
  EXPECT_EQ(ReadFile(Path("first.txt")), "one");
  EXPECT_EQ(ReadFile(Path("second.txt")), "two");
  EXPECT_EQ(writer.QueuedCount(), 0u);
}

TEST_F(FileWriterTest, CompletionsArriveOnTheMainThread) {
  FileWriter writer;
  std::thread::id seen;
  bool done = false;
  writer.SaveAsync(Path("a.txt"), "x", [&](std::exception_ptr) {
    seen = std::this_thread::get_id();
    done = true;
  });
  // The frames run on this thread and deliver the callback, so a caller needs no lock for the
  // state its callback touches.
  ASSERT_TRUE(kit.FramesUntil([&] { return done; }));
  EXPECT_EQ(seen, std::this_thread::get_id());
}

TEST_F(FileWriterTest, AWriteQueuedFromACompletionRunsAfterIt) {
  FileWriter writer;
  std::vector<std::string> order;
  writer.SaveAsync(Path("a.txt"), "a", [&](std::exception_ptr) {
    order.push_back("a");
    // Queued while b is already waiting, so it joins the end of the queue and the order is a, b,
    // c, not a, c, b.
    writer.SaveAsync(Path("c.txt"), "c", [&](std::exception_ptr) { order.push_back("c"); });
  });
  writer.SaveAsync(Path("b.txt"), "b", [&](std::exception_ptr) { order.push_back("b"); });
  ASSERT_TRUE(kit.FramesUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FileWriterTest, AFailureGoesToItsCallbackAndTheQueueGoesOn) {
  FileWriter writer;
  std::exception_ptr failure;
  // Starts as an error, so the null check below shows that the callback really passed null.
  std::exception_ptr success = std::make_exception_ptr(std::runtime_error("not called"));
  int calls = 0;
  // The folder does not exist and the writer does not create it, so this write fails.
  writer.SaveAsync(Path("missing-folder/x.txt"), "lost", [&](std::exception_ptr error) {
    failure = error;
    ++calls;
  });
  writer.SaveAsync(Path("ok.txt"), "kept", [&](std::exception_ptr error) {
    success = error;
    ++calls;
  });
  ASSERT_TRUE(kit.FramesUntil([&] { return calls == 2; }));
  ASSERT_TRUE(failure);
  EXPECT_NE(Message(failure).find("missing-folder/x.txt"), std::string::npos);
  EXPECT_FALSE(success);
  EXPECT_EQ(ReadFile(Path("ok.txt")), "kept");
}

TEST_F(FileWriterTest, OverwritingLeavesOnlyTheNewContent) {
  FileWriter writer;
  // The temporary stream closes at the end of the statement, so the long content is on disk before
  // the new write is queued.
  std::ofstream(Path("data.bin")) << "an old and much longer content";
  bool done = false;
  writer.SaveAsync(Path("data.bin"), "new", [&](std::exception_ptr) { done = true; });
  ASSERT_TRUE(kit.FramesUntil([&] { return done; }));
  EXPECT_EQ(ReadFile(Path("data.bin")), "new");
  // No temporary file is left beside it.
  int files = 0;
  // Counts the files other than the engine's own preferences.json. Each comparison adds 0 or 1.
  for (auto& entry : fs::directory_iterator(kit.dir.path())) files += entry.path().filename() != "preferences.json";
  EXPECT_EQ(files, 1);
}

TEST_F(FileWriterTest, AWriterThatGoesAwayStillWritesButCallsNoOne) {
  bool called = false;
  {
    // The inner scope destroys the writer right after queuing, before any frame could deliver a
    // completion.
    FileWriter writer;
    writer.SaveAsync(Path("one.txt"), "1", [&](std::exception_ptr) { called = true; });
    writer.SaveAsync(Path("two.txt"), "2", [&](std::exception_ptr) { called = true; });
  }
  // Writes keep their order, so once the second file exists the first has been written too.
  ASSERT_TRUE(kit.FramesUntil([&] { return fs::exists(Path("two.txt")); }));
  // Gives a late callback the chance to arrive, since it would only be delivered by a frame.
  kit.Frames(3);
  EXPECT_FALSE(called);
  EXPECT_EQ(ReadFile(Path("one.txt")), "1");
  EXPECT_EQ(ReadFile(Path("two.txt")), "2");
}

TEST_F(FileWriterTest, LoadsWhatWasWrittenAndReportsAMissingFile) {
  // The length is given because the text contains a zero byte. Without it the string would end
  // after "bin".
  std::string content("bin\0ary\xff", 8);
  std::ofstream(Path("blob"), std::ios::binary) << content;
  // The second value starts filled, so finding it empty later shows that the callback delivered no
  // bytes.
  std::optional<FileWriter::Bytes> loaded, missing = FileWriter::Bytes{1};
  std::exception_ptr loadError, missingError;
  int calls = 0;
  FileWriter::LoadBinaryAsync(Path("blob"), [&](std::optional<FileWriter::Bytes> bytes, std::exception_ptr error) {
    loaded = std::move(bytes);
    loadError = error;
    ++calls;
  });
  FileWriter::LoadBinaryAsync(Path("nothing"), [&](std::optional<FileWriter::Bytes> bytes, std::exception_ptr error) {
    missing = std::move(bytes);
    missingError = error;
    ++calls;
  });
  // Waits for both loads by count, since nothing here relies on which one finishes first.
  ASSERT_TRUE(kit.FramesUntil([&] { return calls == 2; }));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(std::string(loaded->begin(), loaded->end()), content);
  EXPECT_FALSE(loadError);
  EXPECT_FALSE(missing);
  EXPECT_TRUE(missingError);
}

// --- paths

TEST(SaveDataPathUtil, IsTheEnginesDataFolder) {
  KitEngine kit(false);
  EXPECT_EQ(SaveDataPathUtil::GetFolderPath(), kit.dir.path());
  EXPECT_EQ(SaveDataPathUtil::MakeFullPath("saves/slot1.json"), kit.dir.path() / "saves" / "slot1.json");
  // A path that steps back but stays inside is accepted and returned as given, without being
  // shortened to b.json.
  EXPECT_EQ(SaveDataPathUtil::MakeFullPath("a/../b.json"), kit.dir.path() / "a/../b.json");
}

TEST(SaveDataPathUtil, RefusesPathsThatLeaveTheFolder) {
  KitEngine kit(false);
  // An absolute path, a direct step out, a step out after going in, and the parent folder itself.
  // In the third, "a/.." is back at the data folder and the next ".." leaves it.
  for (const char* path : {"/etc/passwd", "../outside.json", "a/../../outside.json", ".."}) {
    EXPECT_THROW(SaveDataPathUtil::MakeFullPath(path), std::invalid_argument) << path;
  }
}

}  // namespace
