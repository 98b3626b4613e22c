/*
 * Tests Util::Tree through a small node type that deletes its own children. Beside the linked list
 * of children the tree has a cache by position and an index by name, which are built on first use.
 * Some answers differ before and after that moment, so the order of calls within a test matters.
 * Several tests first make a call just to build the cache or index, and then change the tree to
 * see that all three still agree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/Tree.h"

namespace {

// A node type that owns its children, as node types built on the tree do.
class Node : public Util::Tree<Node> {
public:
    explicit Node(const char* name) : Util::Tree<Node>(name) {}
    // Each removal moves another child to the front, so the loop ends when none is left. Passing
    // true deletes the child, whose own destructor clears the level below in the same way.
    ~Node() override
    {
        while (Node* child = GetFirstChild())
            RemoveChild(child, true);
    }
    // The parent owns the new node; the returned pointer is only for looking at it and is void
    // once the parent is gone.
    Node* Add(const char* name)
    {
        auto* child = new Node(name);
        InsertChild(child);
        return child;
    }
};

std::vector<Util::String> Names(Node& root, unsigned flags)
{
    std::vector<Util::String> names;
    // The callback returns true each time, so a flag that acts on false would not shorten this
    // list.
    root.Visit([&](Node* node, void*) { names.push_back(node->GetName()); return true; }, nullptr, flags);
    return names;
}

// root
//   A
//     B
//     b
//   C
//     D
class TreeTest : public testing::Test {
protected:
    TreeTest()
    {
        a = root.Add("A");
        b1 = a->Add("B");
        b2 = a->Add("b");
        c = root.Add("C");
        d = c->Add("D");
    }
    // Owns all the nodes below, which go with it when the test ends.
    Node root{"root"};
    Node* a;
    Node* b1;
    Node* b2;
    Node* c;
    Node* d;
};

TEST_F(TreeTest, FindFollowsBackslashPathsWithoutCaseAndLastOfANameWins)
{
    struct Case {
        const char* path;
        Node* expected;
    };
    // The second child of A differs from the first only in case and was added later, so it is the
    // one that "A\\B" finds. An empty step, from a backslash at the start, at the end or doubled,
    // finds nothing, and an empty path does not mean the root.
    const Case cases[] = {
        {"A\\B", b2}, {"a\\b", b2}, {"C\\D", d}, {"c", c},        {"A\\X", nullptr},
        {"", nullptr}, {"\\A", nullptr}, {"A\\", nullptr}, {"A\\\\B", nullptr}, {"X\\B", nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(root.Find(test.path), test.expected) << test.path;
    EXPECT_EQ(root.FindPath("A\\B"), b2);
}

TEST_F(TreeTest, ChildCountCountsDistinctNamesOnceTheIndexExists)
{
    EXPECT_EQ(a->GetChildCount(), 2);
    // Called only to build the index. "B" and "b" share one entry there, so the count falls from 2
    // to 1 although both nodes are still in the list.
    a->Find("B");
    EXPECT_EQ(a->GetChildCount(), 1);
}

TEST_F(TreeTest, GetChildAnswersFromTheChildCache)
{
    EXPECT_EQ(d->GetChild(0), nullptr) << "no children: no child, and no error";
    // The order of these calls matters. Index 5 gives null only because no cache exists yet; once
    // it does, even index 2, just past the two children, throws.
    EXPECT_EQ(a->GetChild(5), nullptr) << "the first call builds the cache and answers none beyond it";
    EXPECT_EQ(a->GetChild(1), b2);
    EXPECT_THROW(a->GetChild(2), Util::Exception) << "a built cache treats a bad index as an invalid parameter";
}

TEST_F(TreeTest, NextWalksTheWholeTreeInPreOrder)
{
    std::vector<Node*> walked;
    for (Node* node = &root; node; node = node->Next())
        walked.push_back(node);
    EXPECT_EQ(walked, (std::vector<Node*>{&root, a, b1, b2, c, d}));
    // The node has no children and no later sibling, so the walk climbs to A and goes on with A's
    // sibling.
    EXPECT_EQ(b2->Next(), c) << "the walk continues past the start node's subtree";
    EXPECT_EQ(d->Next(), nullptr);
    Node lonely("lonely");
    EXPECT_EQ(lonely.Next(), nullptr);
}

TEST_F(TreeTest, VisitFlags)
{
    using T = Util::Tree<Node>;
    EXPECT_EQ(Names(root, 0), (std::vector<Util::String>{"root", "A", "B", "b", "C", "D"}));
    EXPECT_EQ(Names(root, T::VISIT_POST_ORDER), (std::vector<Util::String>{"B", "b", "A", "D", "C", "root"}));
    EXPECT_EQ(Names(root, T::VISIT_SKIP_SELF), (std::vector<Util::String>{"A", "B", "b", "C", "D"}));

    std::vector<Util::String> seen;
    auto falseOnA = [&](Node* node, void*) {
        seen.push_back(node->GetName());
        return node != a;
    };
    EXPECT_FALSE(root.Visit(falseOnA, nullptr, T::VISIT_STOP_ON_FALSE));
    EXPECT_EQ(seen, (std::vector<Util::String>{"root", "A"}));

    seen.clear();
    // Only the children of A are left out and the walk continues with C, yet the result is still
    // false.
    EXPECT_FALSE(root.Visit(falseOnA, nullptr, T::VISIT_SKIP_CHILDREN_ON_FALSE));
    EXPECT_EQ(seen, (std::vector<Util::String>{"root", "A", "C", "D"}));

    seen.clear();
    auto trueOnC = [&](Node* node, void*) {
        seen.push_back(node->GetName());
        return node == c;
    };
    // The walk ends at C before its child D is reached, and the result is true.
    EXPECT_TRUE(root.Visit(trueOnC, nullptr, T::VISIT_STOP_ON_TRUE));
    EXPECT_EQ(seen, (std::vector<Util::String>{"root", "A", "B", "b", "C"}));

    seen.clear();
    EXPECT_TRUE(root.VisitWith([&](Node* node) { seen.push_back(node->GetName()); return true; }, T::VISIT_SKIP_SELF));
    EXPECT_EQ(seen, (std::vector<Util::String>{"A", "B", "b", "C", "D"})) << "a callback object, without user data";
    EXPECT_TRUE(root.Has("c\\d"));
    // D exists, but under C; each step looks only among the children of the node before it.
    EXPECT_FALSE(root.Has("A\\D"));

    int step = 2;
    int total = 0;
    EXPECT_TRUE(root.Visit([&](Node*, void* data) { total += *static_cast<int*>(data); return true; }, &step));
    // Six nodes, each adding the 2 from the user data.
    EXPECT_EQ(total, 12) << "user data reaches every call";
}

TEST_F(TreeTest, InsertReplaceRemoveKeepListCacheAndIndexInStep)
{
    EXPECT_EQ(root.GetChild(1), c);  // builds the cache
    root.Find("A");                  // builds the index
    auto* first = new Node("First");
    // Inserting at the front moves the others up: C goes from position 1 to 2, and the cache built
    // above has to follow.
    root.InsertChild(first, 0);
    EXPECT_EQ(root.GetFirstChild(), first);
    EXPECT_EQ(root.GetChild(0), first);
    EXPECT_EQ(root.GetChild(2), c);
    EXPECT_EQ(root.Find("first"), first);
    EXPECT_EQ(first->GetParent(), &root);

    auto* replacement = new Node("Z");
    // The replaced node is detached but not deleted, so it now belongs to the caller.
    Node* old = root.ReplaceChild(2, replacement);
    EXPECT_EQ(old, c);
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_EQ(root.GetLastChild(), replacement);
    EXPECT_EQ(root.GetChild(2), replacement);
    EXPECT_EQ(root.Find("C"), nullptr);
    EXPECT_EQ(root.Find("z"), replacement);
    // Its child D is deleted with it, so neither of the two fixture pointers may be used after
    // this.
    delete old;

    root.RemoveChild(first, true);
    EXPECT_EQ(root.GetFirstChild(), a);
    EXPECT_EQ(root.GetChild(0), a);
    EXPECT_EQ(root.Find("First"), nullptr);

    // Renaming a child has to update the index of its parent, or the old name would still find it.
    a->SetName("Renamed");
    EXPECT_EQ(root.Find("renamed"), a);
    EXPECT_EQ(root.Find("A"), nullptr);
}

TEST(TreeIndexTest, ManyChildrenAreFoundThroughRenamesRemovalsAndDeletion)
{
    Node folder("folder");
    std::vector<Node*> children;
    for (const char* name : {"m", "C", "x", "a", "Q", "b", "z", "k"})
        children.push_back(folder.Add(name));
    for (Node* child : children)
        EXPECT_EQ(folder.Find(child->GetName()), child) << child->GetName();
    // Added while the index exists, so it has to be entered there as well.
    Node* late = folder.Add("D");
    EXPECT_EQ(folder.Find("d"), late);
    EXPECT_EQ(folder.GetChildCount(), 9);

    children[2]->SetName("B");  // now two children of one name: the renamed one is found
    EXPECT_EQ(folder.Find("b"), children[2]);
    EXPECT_EQ(folder.Find("x"), nullptr);
    // Nine nodes but eight names, as the renamed child now shares "b" with another.
    EXPECT_EQ(folder.GetChildCount(), 8);
    folder.RemoveChild(children[6], true);
    EXPECT_EQ(folder.Find("Z"), nullptr);
    // Left out are the deleted child and the two that share a name.
    for (Node* child : {children[0], children[1], children[3], children[4], children[7], late})
        EXPECT_EQ(folder.Find(child->GetName()), child) << child->GetName();

    // Deletes the nodes too, so none of the pointers collected above may be used from here on.
    folder.DeleteChildren();
    EXPECT_EQ(folder.GetFirstChild(), nullptr);
    EXPECT_EQ(folder.GetLastChild(), nullptr);
    EXPECT_EQ(folder.Find("m"), nullptr);
    EXPECT_EQ(folder.GetChildCount(), 0);
    // The emptied index must take new entries again.
    Node* again = folder.Add("m");
    EXPECT_EQ(folder.Find("M"), again);
}

TEST(TreeCopyTest, CopyTakesTheNameOnly)
{
    Node parent("parent");
    Node* child = parent.Add("child");
    child->Add("grandchild");
    // If the copy took over the child pointers as well, both destructors would delete the same
    // grandchild.
    Node copy(*child);
    EXPECT_EQ(copy.GetName(), "child");
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_EQ(copy.GetFirstChild(), nullptr);
    EXPECT_EQ(copy.GetNextSibling(), nullptr);
}

}  // namespace
