#pragma once
// Where a game kind stands in the mode screen's carousel: its key, the index of its entry in
// the client's game list (resources/gamekind.plist, an array of {kindID, imgName, gameName}).
#include <string>

// The key of the kind in the game list file; -1 when the file cannot be read or lacks it.
int gameKeyOfKind(const std::string& gameListPath, unsigned kind);
