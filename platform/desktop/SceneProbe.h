#pragma once
// Looks into a running node tree the way a tester looks at the screen: the
// nodes in drawing order, the topmost visible node showing an image or a
// text, and a one-line-per-node dump.

#include <string>
#include <vector>

#include "platform/scene/Geometry.h"

namespace engine {

class Node;

namespace SceneProbe {

struct Entry {
    Node* node = nullptr;
    int depth = 0;
};

// Root and every descendant in drawing order (children with z < 0 before
// their parent, the rest after it); later entries are drawn on top.
std::vector<Entry> Walk(Node* root);

// Whether the node is a text label.
bool IsLabel(const Node* node);

// The topmost node visible in the tree that shows this image (any node but a
// label whose content is the name) or this text (a label with exactly this
// text); nullptr when none.
Node* FindImage(Node* root, const std::string& imageName);
Node* FindText(Node* root, const std::string& text);

// Centre of the node's content rectangle in world (design) coordinates.
Vec2 WorldCentre(const Node* node);

// One line a node, in drawing order:
//   DEPTH KIND tag=T z=Z pos=(X,Y) size=(W,H) visible=0|1 opacity=O "CONTENT"
std::string DumpTree(Node* root);

}  // namespace SceneProbe
}  // namespace engine
