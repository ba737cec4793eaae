/*
 * Lists the services of one subscriber as cards, from which the pending ones can be reprinted or,
 * by an administrator, cancelled. charger() fills _lignes and switches _chargement, and dessiner()
 * rebuilds the view from those two. Loading and cancelling are coroutines that the dialog may not
 * outlive, hence the QPointer tested after a wait before members are used again. A cancellation
 * ends with a new load instead of removing its card by hand.
 */
#include "secteurs/abonnements/feuille_historique_prestations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/abonnements/registre_abonnements.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/surface.h"

namespace feuilleHistoriquePrestations {
namespace {
// Only the exact value "paid" counts. An empty or unknown state is treated as pending, and so is
// included in the reprint.
bool payee(const Row& l) { return enTexte::champ(l, "status_paie") == QLatin1String("paid"); }

QString montant(const Row& l) { return montants::formatChamp(l, "montant"); }

// A small boxed state in the colour of its kind.
QWidget* puce(const QString& texte, const char* genre, QWidget* parent) {
  auto* cadre = surface::cadre(parent, "etat");
  cadre->setProperty("genre", genre);
  auto* l = disposition::ligne(cadre, {8, 2, 8, 2});
  auto* t = new QLabel(texte, cadre);
  t->setObjectName(QStringLiteral("etatPrestation"));
  t->setProperty("role", "etat-texte");
  // Repeated from the frame because a dynamic property is not inherited: a style rule for the text
  // can only select on the label's own.
  t->setProperty("genre", genre);
  l->addWidget(t);
  return cadre;
}
}  // namespace
}  // namespace feuilleHistoriquePrestations

FeuilleHistoriquePrestations::FeuilleHistoriquePrestations(Row abonne, paiementsAbonnes::Contexte c,
                                                           bool admin, QWidget* parent)
    : QDialog(parent), _abonne(std::move(abonne)), _c(std::move(c)), _admin(admin) {
  QVBoxLayout* l = registreAbonnements::feuille(
      this, parent, QStringLiteral("historiquePrestations"),
      QStringLiteral("Prestations — ") + enTexte::champ(_abonne, "nom"), 480, QSize(520, 420), 7, true);
  _anneau = new Anneau(28, this);
  _anneau->setObjectName(QStringLiteral("chargementHistorique"));
  l->addWidget(_anneau, 0, Qt::AlignHCenter);
  _resume = libelle::enveloppe({}, this, "discret");
  _resume->setObjectName(QStringLiteral("resumeHistorique"));
  l->addWidget(_resume);
  _reimprimer = bouton::simple(QStringLiteral("Réimprimer les prestations en attente"), this, "secondaire",
                               QStringLiteral("reimprimerEnAttente"));
  connect(_reimprimer, &QPushButton::clicked, this, [this] {
    // The rows are copied before closing and sent after it, so a receiver finds the sheet already
    // closed and a list that no longer depends on it.
    const Rows r = enAttente();
    accept();
    Q_EMIT reimprimer(r);
  });
  l->addWidget(_reimprimer);
  const registreAbonnements::ListeFeuille liste = registreAbonnements::listeFeuille(
      this, l, QStringLiteral("listeHistorique"), QStringLiteral("Aucune prestation."),
      QStringLiteral("aucunePrestation"), QStringLiteral("fermerHistorique"), true);
  _cartes = liste.cartes;
  _vide = liste.vide;
  QPushButton* fermer = liste.fermer;
  clavier::retour(this);
  clavier::premierFocus(this, fermer);
  // Set before the first drawing, so the sheet opens on the spinner; an empty _lignes would
  // otherwise show "Aucune prestation." before anything was read.
  _chargement = true;
  dessiner();
  // Starts the load from the event loop, once the constructor has returned. With the dialog as
  // context, the call is dropped if it is destroyed first.
  QTimer::singleShot(0, this,
                     [this] { lancerTache(charger(), QStringLiteral("Historique des prestations")); });
}

// Filtered afresh at each call, with no second list to keep in step: the count, the button and the
// reprint all follow _lignes and its order.
Rows FeuilleHistoriquePrestations::enAttente() const {
  Rows r;
  for (const Row& l : _lignes)
    if (!feuilleHistoriquePrestations::payee(l)) r << l;
  return r;
}

// Each call takes the next number, and only the holder of the latest one may write. If load 1 is
// still waiting when load 2 starts, it finds _demande at 2 and leaves both the lines and the
// spinner to load 2.
QCoro::Task<> FeuilleHistoriquePrestations::charger() {
  QPointer<FeuilleHistoriquePrestations> self(this);
  const quint64 demande = ++_demande;
  _chargement = true;
  dessiner();
  const Rows lignes = co_await paiementsAbonnes::prestations(_c, enTexte::champ(_abonne, "iu"), false);
  // self comes first in the test: _demande is a member and must not be read once the dialog is
  // gone.
  if (!self || demande != _demande) co_return;
  _lignes = lignes;
  _chargement = false;
  dessiner();
}

// Runs at both ends of a load. During it _lignes still holds the previous rows, but the cards, the
// summary and the reprint button stay hidden until the new ones arrive.
void FeuilleHistoriquePrestations::dessiner() {
  _anneau->setVisible(_chargement);
  const qsizetype attente = enAttente().size();
  _resume->setVisible(!_chargement);
  _resume->setText(QString::number(_lignes.size()) + QStringLiteral(" prestation·s · ") +
                   QString::number(attente) + QStringLiteral(" en attente"));
  _reimprimer->setVisible(!_chargement && attente > 0);
  // Done in both states; without it a reload would add the new cards below the old ones.
  cadreRegistre::vider(_cartes);
  if (!_chargement)
    for (const Row& l : _lignes) _cartes->addWidget(carte(l));
  _vide->setVisible(!_chargement && _lignes.isEmpty());
}

QWidget* FeuilleHistoriquePrestations::carte(const Row& l) {
  // Created without a parent: the layout gives it one when dessiner() adds it.
  auto* c = carte::cadre(nullptr, QStringLiteral("prestation_") + enTexte::champ(l, "iu"));
  auto* lc = disposition::colonne(c, {12, 8, 8, 8}, 2);
  auto* haut = new QHBoxLayout;
  auto* montant = libelle::enveloppe(feuilleHistoriquePrestations::montant(l), c);
  montant->setObjectName(QStringLiteral("montantPrestation"));
  police::gras(montant);
  haut->addWidget(montant, 1);
  haut->addWidget(feuilleHistoriquePrestations::payee(l)
                      ? feuilleHistoriquePrestations::puce(QStringLiteral("✓ Payée"), "succes", c)
                      : feuilleHistoriquePrestations::puce(QStringLiteral("◷ En attente"), "attention", c));
  // Paid cards have the button too; supprimer() turns them away with a message that says what to
  // do first.
  if (_admin) {
    auto* x = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer la prestation"), c,
                            QStringLiteral("supprimerPrestation"));
    x->setAccessibleName(QStringLiteral("Supprimer la prestation"));
    x->setAutoRaise(true);
    x->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    // The handler keeps its own copy of the row, since l refers to an element of _lignes, which
    // the next load replaces.
    connect(x, &QToolButton::clicked, this,
            [this, l] { lancerTache(supprimer(l), QStringLiteral("Historique des prestations")); });
    haut->addWidget(x);
  }
  lc->addLayout(haut);
  QString quand =
      enTexte::champ(l, "date_operation") + QLatin1Char(' ') + enTexte::champ(l, "heure_operation");
  if (!enTexte::champ(l, "nom_user").isEmpty())
    quand += QStringLiteral(" · ") + enTexte::champ(l, "nom_user");
  lc->addWidget(libelle::enveloppe(quand, c, "discret"));
  if (!enTexte::champ(l, "observation").isEmpty())
    lc->addWidget(libelle::enveloppe(enTexte::champ(l, "observation"), c, "petit"));
  return c;
}

// The row is taken by value because the coroutine suspends: a reference could outlive the list it
// points into.
QCoro::Task<> FeuilleHistoriquePrestations::supprimer(Row ligne) {
  QPointer<FeuilleHistoriquePrestations> self(this);
  if (feuilleHistoriquePrestations::payee(ligne)) {
    Avis::attention(QStringLiteral("Prestation déjà payée : supprimez d'abord le paiement correspondant."),
                    4000, this);
    co_return;
  }
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppressionPrestation"), QStringLiteral("Supprimer la prestation"),
      QStringLiteral("Supprimer la prestation de ") + feuilleHistoriquePrestations::montant(ligne) +
          QStringLiteral(" du ") + enTexte::champ(ligne, "date_operation") + QStringLiteral(" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  // Answering no, or losing the dialog while the question is open, ends here with nothing
  // cancelled and no reload.
  if (!self || !oui) co_return;
  try {
    co_await paiementsAbonnes::annulerPrestation(_c, ligne);
    if (!self) co_return;
    // Sent only once the cancellation has gone through, so a receiver that counts the pending
    // totals again does so after the change.
    Q_EMIT annulee();
    Avis::attention(QStringLiteral("Prestation annulée."), 3000, this);
  } catch (const std::exception& e) {
    // An exception jumps over the test above, so the dialog has to be checked here as well.
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 5000, this);
  }
  // Reached after a failure as well as a success: the cards then show what is stored, not what the
  // attempt expected.
  co_await charger();
}
