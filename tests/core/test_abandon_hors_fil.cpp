#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <memory>

#include "core/abandon_hors_fil.h"

// The value is freed on a pool thread, unless someone still shares it: then where its last holder
// lets go.
TEST(AbandonHorsFil, LibereAilleursSaufSiPartage) {
  for (const bool partage : {false, true}) {
    SCOPED_TRACE(partage ? "partagé" : "seul");
    std::atomic<QThread*> ou{nullptr};
    auto valeur = std::shared_ptr<int>(new int(7), [&ou](int* p) {
      ou = QThread::currentThread();
      delete p;
    });
    std::shared_ptr<int> copie = partage ? valeur : nullptr;
    abandonnerHorsFil(std::move(valeur));
    QThreadPool::globalInstance()->waitForDone();
    if (partage) {
      EXPECT_EQ(ou.load(), nullptr);
      copie.reset();
      EXPECT_EQ(ou.load(), QThread::currentThread());
    } else {
      ASSERT_NE(ou.load(), nullptr);
      EXPECT_NE(ou.load(), QThread::currentThread());
    }
  }
}
