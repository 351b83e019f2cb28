// Directory path helpers. The separator on this platform is '/'.
#pragma once

#include <cstddef>

constexpr char QmfPathSeparator = '/';

// Paths of this length or longer are refused by QmfCreatePath.
constexpr size_t QmfMaxCreatePath = 300;

// Creates every directory along PathP (like "mkdir -p", mode 0777 less the umask). Returns true
// when all of them exist as directories at the end; false for a null, empty or too long path,
// for a component that exists as something other than a directory, or when the last creation
// was denied.
bool QmfCreatePath(const char* PathP);

// Appends the separator unless DirP already ends with one. An empty path stays empty, so that
// a file name appended to it stays relative. The buffer must have room for one more character.
void QmfTerminatePath(char* DirP);
