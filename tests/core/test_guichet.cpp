#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/guichet.h"

// One runs, one waits for its turn, a third is turned away at once; the waiting one runs as soon as
// the first leaves.
TEST(Guichet, UnActifUnEnAttenteLeResteRefuse) {
  Guichet g(1, 1);
  ASSERT_TRUE(g.entrer());
  std::atomic<bool> entre{false};
  std::thread attente([&] {
    entre = g.entrer();
    g.sortir();
  });
  while (g.enAttente() == 0) std::this_thread::yield();
  EXPECT_FALSE(entre);
  EXPECT_FALSE(g.entrer()) << "the queue is full";
  g.sortir();
  attente.join();
  EXPECT_TRUE(entre);
  EXPECT_EQ(g.actifs(), 0);
  EXPECT_TRUE(g.entrer()) << "free again";
  g.sortir();
}
