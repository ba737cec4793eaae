/*
 * Provides the building blocks of the bank's dialogs: a frameless bottom sheet, a titled modal
 * dialog, a cancel and confirm row, and a date button. A sheet is prepared first, then filled, and
 * only then placed, because its height may depend on its content. Chosen dates live in a shared
 * value that the button and its caller both hold.
 */
#include "secteurs/banque_coop/feuille_coopec.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/libelle.h"

namespace feuilleCoopec {
namespace {
QString texteDate(QDate d) { return QStringLiteral("📅  ") + d.toString(Qt::ISODate); }

// Shared ownership keeps the date valid while the picker is open, even if the form that created it
// has closed.
QCoro::Task<> choisirDate(QPointer<QWidget> dlg, QPointer<QPushButton> bouton, std::shared_ptr<QDate> jour,
                          QDate dernier) {
  const auto choisi = co_await dialogueDate::choisir(dlg, QStringLiteral("Choisir une date"), *jour,
                                                     QDate(2000, 1, 1), dernier);
  // A cancelled choice or a destroyed button leaves the former date untouched.
  if (!choisi || !bouton) co_return;
  *jour = *choisi;
  bouton->setText(texteDate(*jour));
}
}  // namespace
}  // namespace feuilleCoopec

namespace feuilleCoopec {
QLabel* libelleNomme(const QString& texte, const QString& nom, QWidget* parent) {
  QLabel* l = libelle::simple(texte, parent);
  l->setObjectName(nom);
  return l;
}

QVBoxLayout* preparer(QDialog* d, const char* nom) {
  d->setObjectName(QString::fromLatin1(nom));
  d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  d->setAttribute(Qt::WA_StyledBackground);
  // The sheet deletes itself on closing, so it must be created with new and its pointer not used
  // afterwards.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setProperty("role", QStringLiteral("feuille"));
  d->setModal(true);
  auto* l = disposition::colonne(d, {20, 8, 20, 16}, 10);
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", QStringLiteral("poignee"));
  poignee->setFixedSize(48, 5);
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  return l;
}

void placer(QDialog* d, double fraction) {
  QWidget* fenetre = d->parentWidget() ? d->parentWidget()->window() : nullptr;
  // Without a parent there is no window to align with, and the sheet keeps its own geometry.
  if (!fenetre) return;
  const int w = std::min(fenetre->width(), 720);
  // In a window of 1000 by 800, a fraction of 0.75 gives 720 by 600. With zero or less the content
  // decides: a hint of 350 gives 350, capped at the window's height.
  const int h =
      fraction > 0 ? int(fenetre->height() * fraction) : std::min(d->sizeHint().height(), fenetre->height());
  poserEnBas(d, fenetre, QSize(w, h));
}

QDialog* dialogue(QWidget* ecran, const char* nom, const QString& titre, QVBoxLayout** colonne) {
  // Unlike a prepared sheet, this dialog is not deleted on closing; it lasts until its parent
  // window goes or the caller deletes it. Both ecran and colonne must be non-null.
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QString::fromLatin1(nom));
  d->setWindowTitle(titre);
  d->setModal(true);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  l->addWidget(t);
  *colonne = l;
  return d;
}

QPushButton* boutonsAnnulerEt(QDialog* d, QVBoxLayout* colonne, const QString& libelle, const char* nom,
                              const char* role) {
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* ok = bouton::simple(libelle, d, role, QString::fromLatin1(nom));
  // Accepts without checking any input; the button is returned so that the caller can, for
  // instance, disable it.
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  colonne->addLayout(boutons);
  return ok;
}

// The date must already hold a value, as it is the first text shown. The button is not put in a
// layout here, which is left to the caller.
QPushButton* ligneDate(QDialog* d, const char* nom, std::shared_ptr<QDate> date, QDate max) {
  auto* b = bouton::simple(texteDate(*date), d, "secondaire", QString::fromLatin1(nom), 40);
  QObject::connect(b, &QPushButton::clicked, d, [d, b, date, max] {
    lancerTache(feuilleCoopec::choisirDate(d, b, date, max), QStringLiteral("date coopec"));
  });
  return b;
}
}  // namespace feuilleCoopec
