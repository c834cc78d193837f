/*
 * Tests the graph of references between makers, which hold targets in numbered slots, and targets,
 * which know their dependents. Leaf counts its deletions and clones, and Node keeps what
 * SetReference hands it and logs calls and messages, so a test can compare what the base class
 * recorded with what the maker was told. Graphs are built with ReplaceReference and then cut,
 * notified, cloned or deleted. Each test has to delete its roots before it ends, because the heap
 * balance must come out even.
 */
#include <gtest/gtest.h>

#include "sdk/reference.h"
#include "sdk_test_plugin.h"

namespace {

using sdktest::HeapBalance;

// The counters live outside the objects because a deleted Leaf cannot be asked. SetUp sets them
// back to zero for each test.
int leafDeletes = 0;
int leafClones = 0;

class Leaf : public ReferenceTarget {
 public:
  void DeleteThis() override {
    ++leafDeletes;
    delete this;
  }
  // The copy is not entered in the RemapDir here. Handing out the same copy for a leaf reached
  // twice is left to CloneRef.
  ReferenceTarget* Clone(RemapDir&) override {
    ++leafClones;
    return new Leaf();
  }
};

// A maker with three slots that logs every SetReference, as a plug-in stores its own pointers there.
class Node : public ReferenceTarget {
 public:
  // Changed in SetReference alone, so a slot shows what the base class told this maker, while
  // HostReference shows what the base class recorded.
  ReferenceTarget* slots[3] = {nullptr, nullptr, nullptr};
  std::vector<std::pair<int, ReferenceTarget*>> setCalls;
  std::vector<RefMessage> messages;

  int NumRefs() override { return 3; }
  ReferenceTarget* GetReference(int i) override { return slots[i]; }
  void SetReference(int i, ReferenceTarget* target) override {
    slots[i] = target;
    setCalls.emplace_back(i, target);
  }
  RefResult NotifyRefChanged(const Interval&, ReferenceTarget*, PartID&, RefMessage message) override {
    messages.push_back(message);
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new Node();
    // The copy's slots are filled through ReplaceReference so that the copy is recorded as a
    // dependent; writing the pointers directly would leave the cloned targets without one. Empty
    // slots pass null through CloneRef. The recursion ends because reference loops are refused.
    for (int i = 0; i < 3; ++i) copy->ReplaceReference(i, remap.CloneRef(slots[i]));
    return copy;
  }
};

class ReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override { leafDeletes = leafClones = 0; }
  void TearDown() override { EXPECT_EQ(balance.Leaked(), 0); }
  HeapBalance balance;
};

TEST_F(ReferenceTest, ReplaceReferenceRecordsCallsSetReferenceAndDeletesTheOrphanedOldTarget) {
  auto* node = new Node();
  auto* first = new Leaf();
  auto* second = new Leaf();
  ASSERT_EQ(node->ReplaceReference(1, first), REF_SUCCEED);
  EXPECT_EQ(node->slots[1], first);
  EXPECT_EQ(node->HostReference(1), first);
  EXPECT_EQ(first->NumDependents(), 1);
  EXPECT_EQ(first->GetDependent(0), node);

  node->ReplaceReference(1, second);
  EXPECT_EQ(node->slots[1], second);
  EXPECT_EQ(leafDeletes, 1);  // first had no other dependent
  // The last logged call carries the new target, so the slot goes from first to second without a
  // final null.
  EXPECT_EQ(node->setCalls.back(), std::make_pair(1, static_cast<ReferenceTarget*>(second)));

  node->DeleteReference(1);
  EXPECT_EQ(node->slots[1], nullptr);
  EXPECT_EQ(node->HostReference(1), nullptr);
  EXPECT_EQ(leafDeletes, 2);
  auto* refused = new Leaf();
  // Three slots have the indices 0 to 2, so 3 is the first one refused. The refused leaf gains no
  // dependent and stays the test's to delete.
  EXPECT_EQ(node->ReplaceReference(3, refused), REF_FAIL) << "slot beyond NumRefs";
  EXPECT_EQ(refused->NumDependents(), 0);
  refused->DeleteThis();
  node->DeleteThis();
}

TEST_F(ReferenceTest, KeptAndSharedTargetsSurviveAReplace) {
  auto* a = new Node();
  auto* b = new Node();
  auto* shared = new Leaf();
  a->ReplaceReference(0, shared);
  b->ReplaceReference(0, shared);
  a->DeleteReference(0);
  EXPECT_EQ(leafDeletes, 0) << "b still refers to it";
  EXPECT_EQ(shared->NumDependents(), 1);

  auto* kept = new Leaf();
  a->ReplaceReference(1, kept);
  // The third argument overrides the deletion of an orphaned target: kept has no dependents now
  // but lives on until the test deletes it.
  a->ReplaceReference(1, nullptr, FALSE);
  EXPECT_EQ(leafDeletes, 0) << "delOld false keeps the old target";
  kept->DeleteThis();
  a->DeleteThis();
  b->DeleteThis();
  // The first deletion is kept, by hand. Deleting a adds none, and deleting b orphans shared,
  // which makes two.
  EXPECT_EQ(leafDeletes, 2);
}

TEST_F(ReferenceTest, DeletingAMakerDeletesEachTargetLeftWithoutDependentsOnce) {
  auto* root = new Node();
  auto* child = new Node();
  auto* leaf = new Leaf();
  root->ReplaceReference(0, child);
  root->ReplaceReference(1, leaf);
  root->ReplaceReference(2, leaf);  // the same leaf twice
  child->ReplaceReference(0, leaf);
  // Dropping root's two references leaves the leaf held by child. Child is orphaned and deleted in
  // turn, which drops the third reference, and only then may the leaf go, once.
  root->DeleteThis();
  EXPECT_EQ(leafDeletes, 1);
}

TEST_F(ReferenceTest, DeletingATargetClearsItsDependentsReferences) {
  auto* a = new Node();
  auto* b = new Node();
  auto* leaf = new Leaf();
  a->ReplaceReference(2, leaf);
  b->ReplaceReference(0, leaf);
  leaf->DeleteThis();
  EXPECT_EQ(a->slots[2], nullptr);
  EXPECT_EQ(a->HostReference(2), nullptr);
  EXPECT_EQ(b->slots[0], nullptr);
  // The maker learns of the deletion through SetReference with null, so a plug-in that keeps its
  // own pointer does not hold a dangling one.
  EXPECT_EQ(a->setCalls.back(), std::make_pair(2, static_cast<ReferenceTarget*>(nullptr)));
  a->DeleteThis();
  b->DeleteThis();
}

TEST_F(ReferenceTest, NotifyDependentsReachesEachDependentOnce) {
  auto* a = new Node();
  auto* b = new Node();
  auto* target = new Node();
  a->ReplaceReference(0, target);
  a->ReplaceReference(1, target);
  b->ReplaceReference(0, target);
  target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  // Node a holds the target in two slots and still gets one message. The exact comparison also
  // shows that setting the references sent none.
  EXPECT_EQ(a->messages, std::vector<RefMessage>{REFMSG_CHANGE});
  EXPECT_EQ(b->messages, std::vector<RefMessage>{REFMSG_CHANGE});
  a->DeleteThis();
  b->DeleteThis();
}

TEST_F(ReferenceTest, CloneCopiesATargetReachedTwiceOnce) {
  auto* root = new Node();
  auto* child = new Node();
  auto* leaf = new Leaf();
  root->ReplaceReference(0, leaf);
  root->ReplaceReference(1, child);
  child->ReplaceReference(0, leaf);

  // Slot 0 clones the leaf first. When child's clone reaches the same leaf, CloneRef returns the
  // copy already made, so the copied graph shares its leaf as the original does.
  auto* copy = static_cast<Node*>(CloneRefHierarchy(root));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(leafClones, 1);
  auto* copiedChild = static_cast<Node*>(copy->slots[1]);
  ASSERT_NE(copiedChild, nullptr);
  EXPECT_NE(copiedChild, child);
  EXPECT_NE(copy->slots[0], leaf);
  EXPECT_EQ(copy->slots[0], copiedChild->slots[0]);
  // The two dependents are the copied root and the copied child.
  EXPECT_EQ(copy->slots[0]->NumDependents(), 2);

  RemapDir* remap = NewRemapDir();
  EXPECT_EQ(remap->CloneRef(nullptr), nullptr);
  remap->DeleteThis();
  root->DeleteThis();
  copy->DeleteThis();
  // One deletion is the original leaf and one is its copy.
  EXPECT_EQ(leafDeletes, 2);
}

// A loop of references would make every walk over the graph (updates, shading, cloning, teardown) endless.
TEST_F(ReferenceTest, AReferenceThatWouldCloseALoopIsRefusedAndChangesNothing) {
  // The graph becomes a to b to c to d, with a second path from a to d, and keep hanging from c.
  auto* a = new Node();
  auto* b = new Node();
  auto* c = new Node();
  auto* d = new Node();
  ASSERT_EQ(a->ReplaceReference(0, b), REF_SUCCEED);
  ASSERT_EQ(b->ReplaceReference(1, c), REF_SUCCEED);
  // Shared targets are no loop: a reaches d along two paths.
  ASSERT_EQ(a->ReplaceReference(1, d), REF_SUCCEED);
  ASSERT_EQ(c->ReplaceReference(0, d), REF_SUCCEED);
  auto* keep = new Leaf();
  ASSERT_EQ(c->ReplaceReference(2, keep), REF_SUCCEED);

  struct Attempt {
    Node* maker;
    int slot;
    Node* target;
  };
  // These cover a loop of two nodes, one of three, one through a slot already filled, one along
  // the longest path, and a node that refers to itself.
  for (const Attempt& attempt : {Attempt{b, 0, a}, Attempt{c, 1, a}, Attempt{c, 2, b}, Attempt{d, 0, a},
                                 Attempt{a, 2, a}}) {
    // The state is taken before each attempt, so the checks hold the maker and the target to
    // exactly what they were.
    const std::size_t calls = attempt.maker->setCalls.size();
    ReferenceTarget* before = attempt.maker->HostReference(attempt.slot);
    const int dependents = attempt.target->NumDependents();
    EXPECT_EQ(attempt.maker->ReplaceReference(attempt.slot, attempt.target), REF_FAIL);
    EXPECT_EQ(attempt.maker->setCalls.size(), calls) << "SetReference is not called";
    EXPECT_EQ(attempt.maker->HostReference(attempt.slot), before);
    EXPECT_EQ(attempt.target->NumDependents(), dependents);
  }
  EXPECT_EQ(c->slots[2], keep) << "the refused replace leaves the old target in place";
  EXPECT_EQ(leafDeletes, 0);
  // Keep already hangs from c, but no path leads from it back to d, so a second reference to it
  // closes no loop.
  EXPECT_EQ(d->ReplaceReference(0, keep), REF_SUCCEED) << "pointing further down stays allowed";
  a->DeleteThis();
  EXPECT_EQ(leafDeletes, 1) << "the whole graph comes apart";
}

TEST_F(ReferenceTest, NothrowAllocationIsCountedOnTheHostHeap) {
  const long before = HostHeapLiveObjects();
  // The nothrow form calls a different operator new from the plain one, so it needs its own check
  // that the count goes up here and comes back down on deletion.
  auto* leaf = new (std::nothrow) Leaf();
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(HostHeapLiveObjects(), before + 1);
  leaf->DeleteThis();
  EXPECT_EQ(HostHeapLiveObjects(), before);
}

}  // namespace
