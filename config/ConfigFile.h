// How the layered store keeps its trees in settings files: the folders on a file's path are
// made when it is written, and a file that was there but could not be read is never written
// over. The trees themselves read and write the text (KConfigTree::Load and Save).
#pragma once

#include "config/KConfigTree.h"
#include "config/KStatus.h"

// Saves tree to location. For a file, the missing folders on its path are made first, and
// when location is the tree's damagedFile that file is first moved aside
// (SetDamagedFileAside); while it cannot be, nothing is written and the save fails with
// "can't write to file " and the location. Registry locations are saved as
// KConfigTree::Save does.
KStatus SaveSettings(KConfigTree& tree, const char* location);
