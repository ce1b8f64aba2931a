// KNodeList: the child list of a settings node, a growable array of node pointers. It does
// not own the nodes: the node holding the list destroys its children.
#pragma once

#include "core/KArray.h"

class KConfigNode;

using KNodeList = KArray<KConfigNode*>;
