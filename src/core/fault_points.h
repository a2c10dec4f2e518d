// Test seam for the steps of a journalled save: a test makes one step fail
// as if its system call had (EIO), to show what each failure leaves behind.
// Off (null) outside the tests.
#pragma once

enum class SaveStep {
  JournalWrite,
  JournalSync,
  DirectorySync,
  FileWrite,
  FileTruncate,
  FileSync,
  JournalUnlink,
};

// True: that step fails.
inline bool (*saveStepFails)(SaveStep) = nullptr;

inline bool SaveStepFails(SaveStep step) { return saveStepFails && saveStepFails(step); }
