/*
 * Assembles the sector's dialogs from shared pieces. creer makes the window with its heading and
 * hands back the column to fill; pied or boutons then closes that column, and suppression chains
 * creer and boutons into a ready confirmation. The dialogs are returned without being shown.
 */
#include "secteurs/epargne_cartes/dialogue_epargne.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dialogueEpargne {
// Called after the fields, as it ends the column: the stretch below the button takes the spare
// height.
void pied(QDialog* d, QVBoxLayout* colonne, QPushButton* bouton) {
  colonne->addSpacing(8);
  colonne->addWidget(bouton);
  colonne->addStretch(1);
  clavier::actionPrincipale(d, bouton);
}

// colonne is an output and must not be null: it receives the layout, which belongs to the dialog.
QDialog* creer(QWidget* parent, const QString& nom, const QString& titre, QVBoxLayout** colonne) {
  auto* d = new QDialog(parent);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  // The dialog deletes itself once closed, so a caller that keeps the pointer longer needs a
  // QPointer.
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(d, {22, 20, 22, 16});
  auto* tete = new QLabel(titre, d);
  tete->setProperty("role", QStringLiteral("titre"));
  l->addWidget(tete);
  *colonne = l;
  return d;
}

// Cancel rejects and the action accepts, so the caller learns the choice from the dialog's result
// or signals. The leading stretch pushes both buttons to the right.
void boutons(QDialog* d, QVBoxLayout* colonne, const QString& nomAnnuler, const QString& action,
             const QString& nomAction, const char* role) {
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", nomAnnuler);
  auto* accepter = bouton::simple(action, d, QString::fromLatin1(role), nomAction);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(accepter, &QPushButton::clicked, d, &QDialog::accept);
  rangee->addWidget(annuler);
  rangee->addWidget(accepter);
  colonne->addLayout(rangee);
}

// Deletes nothing itself: accepting only reports the choice, and the caller does the removal.
// coupe lets a long text wrap.
QDialog* suppression(QWidget* parent, const QString& nom, const QString& titre, const QString& texte,
                     bool coupe) {
  QVBoxLayout* l = nullptr;
  QDialog* d = creer(parent, nom, titre, &l);
  auto* t = libelle::simple(texte, d, {}, QStringLiteral("texteSuppression"));
  if (coupe) t->setWordWrap(true);
  l->addWidget(t);
  boutons(d, l, QStringLiteral("annulerSuppression"), QStringLiteral("Supprimer"),
          QStringLiteral("confirmerSuppression"), "danger");
  return d;
}
}  // namespace dialogueEpargne
