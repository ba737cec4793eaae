#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/dialogue_date.h"

// A dialog that deletes itself on close drops an answer queued on it (the way a wait on its own
// `finished` resumes, so such a screen never goes on); the kit's wait ends with the dialog's code,
// and with Rejected when the dialog goes with its window.
TEST(AttenteDialogue, FinitQuandLeDialogueSeDetruit) {
  // As a click: closed from inside an event, the deletion is posted before the queued answer.
  const auto fermerParUnClic = [](QDialog* d, int code) {
    QMetaObject::invokeMethod(
        d, [d, code] { d->done(code); }, Qt::QueuedConnection);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  };
  const std::vector<std::pair<const char*, std::function<void(QDialog*)>>> suppressions = {
      {"deleteLater sur finished",
       [](QDialog* d) { QObject::connect(d, &QDialog::finished, d, &QObject::deleteLater); }},
      {"WA_DeleteOnClose", [](QDialog* d) { d->setAttribute(Qt::WA_DeleteOnClose); }}};
  QWidget fenetre;
  fenetre.show();
  for (const auto& [nom, seDetruit] : suppressions) {
    SCOPED_TRACE(nom);
    QPointer<QDialog> temoin = new QDialog(&fenetre);
    seDetruit(temoin);
    bool repondu = false;
    QObject::connect(
        temoin, &QDialog::finished, temoin, [&repondu] { repondu = true; }, Qt::QueuedConnection);
    temoin->open();
    fermerParUnClic(temoin, QDialog::Accepted);
    EXPECT_FALSE(temoin);
    EXPECT_FALSE(repondu);

    QPointer<QDialog> d = new QDialog(&fenetre);
    seDetruit(d);
    std::optional<int> code;
    auto t = [](QDialog* dlg, std::optional<int>* c) -> QCoro::Task<> {
      *c = co_await dialogueDate::attendre(dlg);
    }(d, &code);
    fermerParUnClic(d, QDialog::Accepted);
    EXPECT_EQ(code, QDialog::Accepted);
    EXPECT_FALSE(d);
  }

  // Gone with its window, the wait goes on once the window is gone: a guard on it then reads null, where
  // inside the window's destruction it would still point at a half-destroyed widget.
  auto* autre = new QWidget;
  autre->show();
  std::optional<int> code;
  bool fenetreEncoreLa = true;
  auto t = [](QDialog* dlg, QPointer<QWidget> f, std::optional<int>* c, bool* la) -> QCoro::Task<> {
    *c = co_await dialogueDate::attendre(dlg);
    *la = !f.isNull();
  }(new QDialog(autre), autre, &code, &fenetreEncoreLa);
  delete autre;
  QCoreApplication::processEvents();
  EXPECT_EQ(code, QDialog::Rejected);
  EXPECT_FALSE(fenetreEncoreLa);
}

// A sheet whose fields are read after it closes: the wait gives the code and leaves the dialog to its
// caller; a dialog that goes with its window, or is already gone, reads as Rejected.
TEST(AttenteDialogue, OuvertResteAuxMainsDeLAppelant) {
  QWidget fenetre;
  fenetre.show();
  for (const int attendu : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
    QPointer<QDialog> d = new QDialog(&fenetre);
    d->open();
    std::optional<int> code;
    auto t = [](QPointer<QDialog> dlg, std::optional<int>* c) -> QCoro::Task<> {
      *c = co_await dialogueDate::attendreOuvert(dlg);
    }(d, &code);
    EXPECT_FALSE(code);
    d->done(attendu);
    QCoreApplication::processEvents();
    EXPECT_EQ(code, attendu);
    ASSERT_TRUE(d);
    delete d.data();
  }

  auto* autre = new QWidget;
  autre->show();
  auto* d = new QDialog(autre);
  d->open();
  std::optional<int> code;
  auto t = [](QPointer<QDialog> dlg, std::optional<int>* c) -> QCoro::Task<> {
    *c = co_await dialogueDate::attendreOuvert(dlg);
  }(d, &code);
  delete autre;
  QCoreApplication::processEvents();
  EXPECT_EQ(code, QDialog::Rejected);

  std::optional<int> sansDialogue;
  auto vide = [](std::optional<int>* c) -> QCoro::Task<> {
    *c = co_await dialogueDate::attendreOuvert(QPointer<QDialog>());
  }(&sansDialogue);
  EXPECT_EQ(sansDialogue, QDialog::Rejected);
}
