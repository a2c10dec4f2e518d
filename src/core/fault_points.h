// Test-only fault seam: a test installs a hook that answers true for the
// file-layer steps it wants to fail (as a broken disk or a foreign file
// system would, which permissions cannot fake for root); with no hook, the
// default and the only state the program itself ever uses, nothing fails.
#pragma once

#include <functional>

enum class FaultPoint {
  ReadDirectory,  // opening the current directory to list or search it
  // The steps of a journalled save, each failing as its call would (EIO).
  JournalWrite,
  JournalSync,
  DirectorySync,
  FileWrite,
  FileTruncate,
  FileSync,
  JournalUnlink,
  // The complete reset's transaction.
  BackupWrite,         // a copy into the reset's backup folder
  ResetJournalWrite,
  ResetSync,           // each flush of the file system
  ResetStep,           // each step's move, delete or rewrite
  ResetJournalUnlink,
};

using FaultHook = std::function<bool(FaultPoint)>;

void SetFaultHook(FaultHook hook);  // an empty hook removes it
bool FaultInjected(FaultPoint point);
