/*
 * Builds the dialogs of the hospital screens and runs the steps around them. cadre gives a title,
 * a scrolling body and a button row, and the field and button helpers fill the last two. The
 * coroutines wait for a date, a write or a confirmation, and hold widgets through QPointer because
 * these can be destroyed during the wait. Failures reach the user as notices on the window.
 */
#include "secteurs/hopital/dialogue_hopital.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "secteurs/hopital/soins_patient.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace dialogueHopital {
// The stretch of 1 gives the scroll zone the spare height, so long content scrolls while what
// follows it in colonne stays in view. A null role sets no property.
QVBoxLayout* corpsDefilant(QWidget* d, QVBoxLayout* colonne, const char* role) {
  auto* defile = defilement::zone(d);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* porteur = new QWidget(defile);
  if (role) porteur->setProperty("role", role);
  auto* corps = disposition::colonne(porteur, {4, 0, 14, 0});
  defile->setWidget(porteur);
  colonne->addWidget(defile, 1);
  return corps;
}

// Returns the dialog unopened. corps and pied are written without a check, so both must point to
// real variables; the layouts they receive belong to the dialog.
QDialog* cadre(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** corps,
               QHBoxLayout** pied, const Mesures& m) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  auto* ld = new QVBoxLayout(d);
  auto* t = libelle::enveloppe(titre, d, "titre");
  if (m.titreCentre) t->setAlignment(Qt::AlignCenter);
  ld->addWidget(t);
  *corps = corpsDefilant(d, ld, "transparent");
  *pied = new QHBoxLayout;
  (*pied)->addStretch(1);
  ld->addLayout(*pied);
  const QWidget* f = ecran->window();
  // With height limits of 300 and 700, a window 600 high gives 540. In a window 300 high, 270 is
  // raised to 300: the minimum wins over the nine tenths.
  d->resize(qMin(m.largeur, f->width()), qMax(m.hauteurMin, qMin(m.hauteurMax, f->height() * 9 / 10)));
  return d;
}

namespace {
QLineEdit* champSous(QLabel* titre, QVBoxLayout* corps, const QString& nom, const QString& texte,
                     bool lectureSeule) {
  corps->addWidget(titre);
  auto* e = new QLineEdit(texte, titre->parentWidget());
  e->setObjectName(nom);
  e->setAccessibleName(titre->text());
  e->setReadOnly(lectureSeule);
  if (lectureSeule) e->setCursor(Qt::PointingHandCursor);
  corps->addWidget(e);
  return e;
}
}  // namespace

QLineEdit* champ(QWidget* parent, QVBoxLayout* corps, const QString& libelle, const QString& nom,
                 const QString& texte, bool lectureSeule) {
  return champSous(libelle::simple(libelle, parent), corps, nom, texte, lectureSeule);
}

QLineEdit* champLibelleLong(QWidget* parent, QVBoxLayout* corps, const QString& libelle, const QString& nom,
                            const QString& texte, bool lectureSeule) {
  return champSous(libelle::enveloppe(libelle, parent), corps, nom, texte, lectureSeule);
}

QPushButton* bouton(QWidget* d, QHBoxLayout* pied, const QString& libelle, const QString& nom,
                    const char* role) {
  auto* b = bouton::simple(libelle, d, role, nom);
  pied->addWidget(b);
  return b;
}

namespace {
void annuler(QDialog* d, QHBoxLayout* pied) {
  QObject::connect(bouton(d, pied, QStringLiteral("Annuler"), QStringLiteral("annuler"), "discret"),
                   &QPushButton::clicked, d, &QDialog::reject);
}

// Made after "Annuler", so that Tab reaches it second.
template <class B>
B* principal(QHBoxLayout* pied, B* b, const QString& nom) {
  b->setObjectName(nom);
  b->setProperty("role", "succes");
  b->setDefault(true);
  pied->addWidget(b);
  return b;
}
}  // namespace

// Only "Annuler" is wired here; the returned button does nothing until the caller connects it.
QPushButton* annulerEt(QDialog* d, QHBoxLayout* pied, const QString& libelle, const QString& nom) {
  annuler(d, pied);
  return principal(pied, new QPushButton(libelle, d), nom);
}

BoutonOccupe* annulerEtOccupe(QDialog* d, QHBoxLayout* pied, const QString& libelle, const QString& nom) {
  annuler(d, pied);
  return principal(pied, new BoutonOccupe(libelle, d), nom);
}

// Text and pointers are taken by value, since the coroutine can outlive the call. An empty result
// leaves the field as it was.
QCoro::Task<> choisirDate(QPointer<QWidget> sur, QPointer<QLineEdit> champ, QString titre) {
  const std::optional<QDate> d = co_await dialogueDate::choisir(sur, titre, horloge::maintenant().date(),
                                                                QDate(2000, 1, 1), QDate(2101, 1, 1));
  if (d && champ) champ->setText(d->toString(formatsDate::kJourStocke));
}

void feuilleChoix(QWidget* ecran, const QString& nom, const QString& titre, QLineEdit* champ,
                  std::initializer_list<Choix> choix) {
  auto* f = new QDialog(ecran->window());
  f->setObjectName(nom);
  f->setAttribute(Qt::WA_DeleteOnClose);
  f->setProperty("role", "feuille");
  auto* lf = new QVBoxLayout(f);
  lf->addWidget(libelle::simple(titre, f, "titre"));
  QPointer<QLineEdit> cible(champ);
  for (const Choix& c : choix) {
    auto* b =
        new QPushButton(QString::fromUtf8(c.signe) + QStringLiteral("  ") + QString::fromUtf8(c.texte), f);
    b->setObjectName(QString::fromLatin1(c.nom));
    b->setProperty("role", "secondaire");
    // Copied for the click handler: open() returns at once, so choix is gone by the time a button
    // is pressed.
    const QString valeur = QString::fromUtf8(c.texte);
    QObject::connect(b, &QPushButton::clicked, f, [f, cible, valeur] {
      if (cible) cible->setText(valeur);
      f->accept();
    });
    lf->addWidget(b);
  }
  f->open();
}

QCoro::Task<bool> ecrireEnAttente(QPointer<QDialog> d, QPointer<QWidget> ecran, QCoro::Task<> ecriture,
                                  QString prefixe) {
  // d must be alive here, as it is not tested before this line. Disabling it blocks a second click
  // during the write; on failure it is enabled again with its input intact, and it is accepted
  // only after success.
  d->setEnabled(false);
  try {
    co_await std::move(ecriture);
  } catch (const std::exception& e) {
    if (d) d->setEnabled(true);
    if (ecran) Avis::erreur(prefixe + texteErreur(e), 4000, ecran->window());
    co_return false;
  }
  if (d) d->accept();
  co_return true;
}

QCoro::Task<> supprimerApresAccord(QWidget* ecran, QString question,
                                   std::function<QCoro::Task<bool>()> supprimer, QString refus,
                                   std::function<void()> apres) {
  // ecran may be destroyed while the question or the deletion is pending, so garde is tested after
  // each wait. apres runs only once supprimer has returned true; an exception from supprimer is
  // not caught here.
  QPointer<QWidget> garde(ecran);
  const bool oui = co_await feuillesClients::confirmer(
      ecran, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmer la suppression"), question,
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"), "danger");
  if (!oui || !garde) co_return;
  if (!co_await supprimer()) {
    if (garde) Avis::attention(refus, 4000, ecran->window());
    co_return;
  }
  if (garde) apres();
}

void ouvrir(QDialog* d, const QString& contexte) {
  // The lambda captures nothing and takes d as an argument: a coroutine keeps its parameters, but
  // captures would vanish with the temporary lambda while the coroutine is still suspended.
  lancerTache([](QDialog* dlg) -> QCoro::Task<> { co_await dialogueDate::attendre(dlg); }(d), contexte);
}

void signalerEchec(QWidget* sur, const std::exception& e) {
  constexpr int duree = 4000;
  // A RefusHopital, or a type derived from it, is shown as a warning with its own text; other
  // errors are also logged and get a prefix.
  if (dynamic_cast<const RefusHopital*>(&e)) {
    Avis::attention(texteErreur(e), duree, sur);
    return;
  }
  qInfo().noquote() << QStringLiteral("erreur : ") + texteErreur(e);
  Avis::erreur(QStringLiteral("erreur : ") + texteErreur(e), duree, sur);
}
}  // namespace dialogueHopital
