// SPDX-License-Identifier: MIT
// The files a program writes or reads at a path a user named: snapshots,
// screenshots, the settings file, recordings, the high-score table. One
// policy for all of them: a link is followed only when it is the user's own
// or root's (anyone who may write a shared folder may plant one), only a
// regular file is read or replaced, nothing waits on a FIFO or a device,
// and a file is replaced whole or not at all. The steps each system takes
// its own way are in pc/posix/ and pc/windows/; what is made of them, the
// same everywhere, in user_files.cpp.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// Where a path leads after the links the policy follows: the file's folder
// and its name there, and the file found (if any).
struct FileTarget {
  std::string folder;
  std::string name;
  bool exists = false;
  mode_t mode = 0;  // the permissions of the file found
};
// False with *error (a phrase) when a link of another user's stands on the
// way, a link cannot be read, or what stands at the end is not a regular
// file.
bool FindFileTarget(const std::string& path, FileTarget* target, std::string* error);

// Opens the regular file at path for reading, without waiting, through the
// links the policy follows. -1 with *error; *missing (if given) tells that
// nothing is at the path.
int OpenFileToRead(const std::string& path, std::string* error, bool* missing = nullptr);
// Reads at most `most` bytes of it whole: false with *error, also when it is
// longer; a missing file is empty when missing_is_empty.
bool ReadUserFile(const std::string& path, size_t most, bool missing_is_empty, std::string* text,
                  std::string* error);

// One read or write of at most count bytes (an interrupted one tried
// again): how many went, 0 at the end, -1 with errno.
long ReadSome(int fd, void* data, size_t count);
long WriteSome(int fd, const void* data, size_t count);
// Reads or writes until count bytes, the end or an error, whatever lengths
// the system's calls take at a time; returns how many bytes went.
size_t ReadFully(int fd, void* data, size_t count);
size_t WriteFully(int fd, const void* data, size_t count);

// Replaces the file at path with `bytes`: a new file in the target's folder,
// made durable, renamed over the old one, which keeps its permissions. A
// read-only file (no write permission, or one the user may not write) is
// left alone. Leftovers of earlier interrupted replacements of the same
// file are removed, and those of an older version's (RemoveLeftovers). False
// with *error when nothing was written.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error,
                 std::string_view older_prefix = "");
// The same, kept open for writing at its end: the file descriptor, or -1
// with *error. For a file written as it goes (a recording).
int ReplaceFileKeepOpen(const std::string& path, std::string_view bytes, std::string* error);
// The same for a name not yet taken: never replaces anything; *taken tells
// that something has the name already.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string* error, bool* taken);

// The steps, for a file with rules of its own (the high-score table).
//
// Opens the regular file FindFileTarget found (target.exists) for reading,
// without waiting; -1 with *error where it is something else by now.
int OpenTargetToRead(const FileTarget& target, std::string* error);
// A file that may not be written: no write permission at all, or one the
// user cannot open for writing.
bool ReadOnlyFile(int dir, const FileTarget& target);
// The new file beside the old one, renamed over it. *refused tells that the
// bytes were written but the rename was refused; *fd_out (if given) keeps
// the file open.
bool ReplaceInFolder(int dir, const FileTarget& target, std::string_view bytes, bool* refused,
                     int* fd_out = nullptr);
// For a folder that takes no new file: the old file rewritten where it is,
// all of `bytes` or, where a write falls short, the old bytes put back.
bool RewriteInPlace(int dir, const std::string& name, std::string_view bytes);
// Removes the user's own leftovers of interrupted replacements of `name`:
// once their writer is gone or they are a minute old; also, a minute old,
// the names an older version of a program used, `older_prefix` and six
// characters (none when it is empty).
void RemoveLeftovers(int dir, const std::string& name, std::string_view older_prefix = "");

// The lock of two writers on one file for one read, merge and write: on
// the file, or on its folder while there is none (the folder alone on a
// POSIX system). A lock taken on a file that was replaced meanwhile locks
// nothing: the name is looked at again and the lock taken again, and
// *target follows what is found. *table_fd holds the file open for reading
// when there is one. The lock, or -1 where none could be had in time (the
// write then goes on without); Unlock(-1) does nothing.
int LockForUpdate(int dir, FileTarget* target, int* table_fd);
void Unlock(int lock);

// A folder opened for the steps above (-1 with errno), and closed again.
int OpenFolderForSteps(const std::string& folder);
void CloseFolder(int dir);
// Closes a file the calls above opened.
void CloseFile(int fd);

// A file the user may write where it stands, or make new in the folder.
bool MayWriteBeside(const std::string& folder, const std::string& file);
// Nothing at all, not even a link, stands at path.
bool NothingAt(const std::string& path);
// The path from the root, for a message (as it is where that is unknown).
std::string AbsolutePath(const std::string& path);

// Makes the folder and every missing one on its way, the user's alone
// where the system has owners. What stands there already must be the
// user's folder, reached through no one else's link.
enum class FolderProblem {
  kNone,
  kCannotMake,
  kCannotLook,
  kNotFolder,
  kOthersLink,
  kOthersFolder
};
// *part is the folder that could not be made, *error the system's errno.
FolderProblem MakeOwnFolder(const std::string& folder, std::string* part, int* error);

}  // namespace pc
