/*
 * Shows dialogs without blocking, as coroutines that resume when the dialog ends. poserQuestion
 * builds a dialog with a button per choice and hands it to attendreDialogue, which opens it and
 * waits on a relay object. The relay receives both a normal end and the dialog's destruction, so
 * the waiting code resumes either way.
 */
#include "impression/dialogue_imprimantes.h"

#include <qcoro/qcorosignal.h>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/voile.h"

QCoro::Task<int> attendreDialogue(QDialog* dialogue) {
  // Becomes null if the dialog is destroyed during the wait, which the test after co_await depends
  // on.
  QPointer<QDialog> d(dialogue);
  // The relay belongs to the coroutine and not to the dialog, so it can still signal once the
  // dialog is gone. Both connections are made before open(), so no end is missed.
  auto relais = std::make_unique<RelaisDialogue>();
  RelaisDialogue* r = relais.get();
  QObject::connect(d, &QDialog::finished, r, &RelaisDialogue::fin);
  // Queued: the owner of the waiting code is being destroyed too and must be seen as gone.
  QObject::connect(d, &QObject::destroyed, r, [r] { QTimer::singleShot(0, r, [r] { Q_EMIT r->fin(-1); }); });
  d->setWindowModality(Qt::WindowModal);
  poserVoile(d);
  d->open();
  const int resultat = co_await qCoro(r, &RelaisDialogue::fin);
  // The coroutine may be resumed from within the dialog's own signal, hence deleteLater and not
  // delete.
  if (d) d->deleteLater();
  co_return resultat;
}

QCoro::Task<QString> poserQuestion(QWidget* parent, QString nomObjet, QString titre, QString question,
                                   std::vector<ChoixQuestion> choix) {
  auto* d = new QDialog(parent);
  d->setObjectName(nomObjet);
  d->setWindowTitle(titre);
  d->setMinimumWidth(420);
  auto* col = disposition::colonne(d, {24, 20, 24, 16}, 14);
  auto* t = libelle::simple(titre, d, "titre");
  col->addWidget(t);
  auto* q = libelle::enveloppe(question, d, {}, QStringLiteral("texteQuestion"));
  q->setMaximumWidth(520);
  col->addWidget(q);
  auto* ligne = new QHBoxLayout;
  ligne->addStretch();
  auto valeurs = std::make_shared<QStringList>();
  QPushButton* principal = nullptr;
  for (const auto& c : choix) {
    auto* b = bouton::simple(c.texte, d, c.role, QStringLiteral("choix_") + c.valeur);
    b->setCursor(Qt::PointingHandCursor);
    const int indice = int(valeurs->size());
    valeurs->append(c.valeur);
    // Results start at 1 because 0 is QDialog's rejected result: the second choice ends with 2 and
    // is read back at index 1.
    QObject::connect(b, &QPushButton::clicked, d, [d, indice] { d->done(indice + 1); });
    ligne->addWidget(b);
    // The last choice wins, so callers put the main action at the end of the list.
    principal = b;
  }
  col->addLayout(ligne);
  if (principal) {
    clavier::premierFocus(d, principal);
    clavier::actionPrincipale(d, principal);
  }
  clavier::retour(d);
  const int r = co_await attendreDialogue(d);
  // A dismissal (0) or a destroyed dialog (-1) falls outside the range and gives an empty string.
  // The dialog itself is not touched after the wait.
  co_return r >= 1 && r <= valeurs->size() ? valeurs->at(r - 1) : QString();
}
