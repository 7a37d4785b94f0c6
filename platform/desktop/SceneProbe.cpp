/*
 * Walks a node tree in drawing order and answers questions from that flat list. Walk collects the
 * entries through Visit, and FindImage and FindText read them backwards through FindTopmost, so
 * the first match is the one drawn last. DumpTree prints the same list forwards. Nothing is
 * cached: each call walks the tree again, and entries hold raw pointers that are good only while
 * the nodes live.
 */
#include "platform/desktop/SceneProbe.h"

#include <cstdio>

#include "platform/scene/Node.h"
#include "platform/visuals/Label.h"

namespace engine {
namespace SceneProbe {
namespace {

// Relies on children being sorted by z, because the first loop stops at the first child that is
// not negative. With z values -1, 0, 2 the output is child -1, the node itself, then 0 and 2.
void Visit(Node* n, int depth, std::vector<Entry>& out) {
    const auto& children = n->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) Visit(children[i], depth + 1, out);
    out.push_back({n, depth});
    for (; i < children.size(); ++i) Visit(children[i], depth + 1, out);
}

Node* FindTopmost(Node* root, bool wantLabel, const std::string& content) {
    if (!root) return nullptr;
    auto entries = Walk(root);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        Node* n = it->node;
        if (IsLabel(n) != wantLabel || n->describeContent() != content) continue;
        // A hidden match does not end the search; a visible one further down can still be found.
        if (n->isVisibleInTree()) return n;
    }
    return nullptr;
}

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // Keeps each node on one line of the dump even when its text has line breaks.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::vector<Entry> Walk(Node* root) {
    std::vector<Entry> out;
    if (root) Visit(root, 0, out);
    return out;
}

bool IsLabel(const Node* node) {
    return dynamic_cast<const LabelTTF*>(node) != nullptr;
}

Node* FindImage(Node* root, const std::string& imageName) {
    return FindTopmost(root, false, imageName);
}
Node* FindText(Node* root, const std::string& text) {
    return FindTopmost(root, true, text);
}

Vec2 WorldCentre(const Node* node) {
    // The centre is taken in the node's own space, then converted. The node must not be null.
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

std::string DumpTree(Node* root) {
    std::string out;
    for (const auto& e : Walk(root)) {
        Node* n = e.node;
        out += std::to_string(e.depth) + " " + n->kindName() + " tag=" + std::to_string(n->getTag()) +
               " z=" + std::to_string(n->getZOrder()) + " pos=(" + Num(n->getPositionX()) + "," +
               Num(n->getPositionY()) + ") size=(" + Num(n->getContentSize().width) + "," +
               Num(n->getContentSize().height) + ") visible=" + (n->isVisible() ? "1" : "0") +
               " opacity=" + std::to_string(n->getOpacity()) + " " + Quote(n->describeContent()) + "\n";
    }
    return out;
}

}  // namespace SceneProbe
}  // namespace engine
