/*
 * Shows the payments of a period, with their totals per currency, and lets each be reprinted or,
 * by an administrator, deleted. A new date goes through setPeriode() to charger(), which reads the
 * rows for _debut to _fin and has dessiner() rebuild totals and cards. Reprinting is only passed
 * on by signal, while a deletion is confirmed, carried out by the service, announced and followed
 * by a new load. The coroutines check after a wait that the sheet still exists, and a request
 * number sets aside late answers.
 */
#include "secteurs/abonnements/feuille_paiements_abonnes.h"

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
#include "core/formats_date.h"
#include "core/horloge.h"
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
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/question_confirmation.h"

namespace feuillePaiementsAbonnes {
namespace {
double total(const Row& vente) { return lecteurNombre::champ(vente, "tot_pv"); }

// A sale without a currency takes that of the context. Totals, card and question all come through
// here, so a payment is not counted in one currency and shown in another.
QString devise(const Row& vente, const paiementsAbonnes::Contexte& c) {
  const QString d = enTexte::champ(vente, "devise");
  return d.isEmpty() ? c.devise : d;
}

QToolButton* icone(const char* nom, const QString& glyphe, const QString& aide, QWidget* parent) {
  auto* b = bouton::outil(glyphe, aide, parent, QString::fromLatin1(nom));
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  return b;
}
// Lets a click start the deletion without its bool result, and does nothing if the sheet is
// already gone when the task begins.
QCoro::Task<> supprimer(QPointer<FeuillePaiementsAbonnes> f, Row vente) {
  if (f) co_await f->supprimer(vente);
}
}  // namespace
}  // namespace feuillePaiementsAbonnes

FeuillePaiementsAbonnes::FeuillePaiementsAbonnes(Row abonne, paiementsAbonnes::Contexte c, bool admin,
                                                 QWidget* parent)
    : QDialog(parent), _abonne(std::move(abonne)), _c(std::move(c)), _admin(admin) {
  const QDate aujourdhui = horloge::maintenant().date();
  // The sheet opens on the month to date: on the 17th it covers the 1st to the 17th, and on the
  // 1st that single day.
  _debut = QDate(aujourdhui.year(), aujourdhui.month(), 1);
  _fin = aujourdhui;
  QVBoxLayout* l = registreAbonnements::feuille(
      this, parent, QStringLiteral("paiementsAbonnes"),
      _abonne.isEmpty() ? QStringLiteral("Historique des paiements")
                        : QStringLiteral("Paiements — ") + enTexte::champ(_abonne, "nom"),
      500, QSize(560, 440), 8, false);
  auto* dates = new QHBoxLayout;
  // Builds the button of one end of the period. It gets no text here, since dessiner() writes the
  // date; debut is copied into the click handler to tell choisirDate() which end to change.
  auto bouton = [this, dates](const char* nom, const QString& libelle, bool debut) {
    dates->addWidget(libelle::simple(libelle, this, "discret"));
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("role", "secondaire");
    b->setAccessibleName(libelle);
    connect(b, &QPushButton::clicked, this,
            [this, debut] { lancerTache(choisirDate(debut), QStringLiteral("Paiements des abonnés")); });
    dates->addWidget(b, 1);
    return b;
  };
  // _du, _au, _totaux, _anneau, _cartes and _vide must all be set before the first dessiner(),
  // which uses them without a null check.
  _du = bouton("dateDu", QStringLiteral("Du"), true);
  _au = bouton("dateAu", QStringLiteral("Au"), false);
  l->addLayout(dates);
  _totaux = disposition::ligne(6);
  l->addLayout(_totaux);
  _anneau = new Anneau(28, this);
  _anneau->setObjectName(QStringLiteral("chargementPaiements"));
  l->addWidget(_anneau, 0, Qt::AlignHCenter);
  const registreAbonnements::ListeFeuille liste = registreAbonnements::listeFeuille(
      this, l, QStringLiteral("listePaiements"), QStringLiteral("Aucun paiement sur cette période."),
      QStringLiteral("aucunPaiement"), QStringLiteral("fermerPaiements"), false);
  _cartes = liste.cartes;
  _vide = liste.vide;
  clavier::retour(this);
  clavier::premierFocus(this, _du);
  // Were this still false, the first drawing would announce an empty period before anything had
  // been read.
  _chargement = true;
  dessiner();
  // The first load waits for the event loop, so it begins after construction and is dropped if the
  // sheet is destroyed before then.
  QTimer::singleShot(0, this, [this] { lancerTache(charger(), QStringLiteral("Paiements des abonnés")); });
}

// Returns before the new rows arrive: the load runs as a task of its own. Calling again meanwhile
// simply starts another, and charger() keeps the latest.
void FeuillePaiementsAbonnes::setPeriode(const QDate& debut, const QDate& fin) {
  _debut = debut;
  _fin = fin;
  lancerTache(charger(), QStringLiteral("Paiements des abonnés"));
}

// Changes one end and keeps the other. Closing the picker without a date leaves the period as it
// was and loads nothing.
QCoro::Task<> FeuillePaiementsAbonnes::choisirDate(bool debut) {
  QPointer<FeuillePaiementsAbonnes> self(this);
  // The last day offered is 31 December of next year: throughout 2030 it is 31 December 2031.
  const QDate max(horloge::maintenant().date().year() + 1, 12, 31);
  const std::optional<QDate> d =
      co_await dialogueDate::choisir(this, debut ? QStringLiteral("Du") : QStringLiteral("Au"),
                                     debut ? _debut : _fin, QDate(2020, 1, 1), max);
  if (!self || !d) co_return;
  if (debut)
    setPeriode(*d, _fin);
  else
    setPeriode(_debut, *d);
}

// The number taken before the wait tells overlapping loads apart. If Du and then Au change
// quickly, loads 2 and 3 may finish in either order: only 3 fills _lignes, and if 2 ends first it
// leaves the spinner turning for 3.
QCoro::Task<> FeuillePaiementsAbonnes::charger() {
  QPointer<FeuillePaiementsAbonnes> self(this);
  const quint64 demande = ++_demande;
  _chargement = true;
  dessiner();
  // The service gets the dates in the stored format, kJourStocke, while the buttons show kJour;
  // the two are not interchangeable.
  const Rows lignes = co_await paiementsAbonnes::paiements(_c, enTexte::champ(_abonne, "iu"),
                                                           _debut.toString(formatsDate::kJourStocke),
                                                           _fin.toString(formatsDate::kJourStocke));
  if (!self || demande != _demande) co_return;  // a later period shows its own rows
  _lignes = lignes;
  _chargement = false;
  dessiner();
}

void FeuillePaiementsAbonnes::dessiner() {
  _du->setText(_debut.toString(formatsDate::kJour));
  _au->setText(_fin.toString(formatsDate::kJour));
  _anneau->setVisible(_chargement);
  // takeAt() hands over the layout item, which has to be deleted here, but deleting it does not
  // delete its widget. That goes through deleteLater(), so it is not destroyed in the middle of an
  // event. The stretch at the end of the row has no widget, hence the test.
  while (QLayoutItem* it = _totaux->takeAt(0)) {
    if (QWidget* w = it->widget()) w->deleteLater();
    delete it;
  }
  cadreRegistre::vider(_cartes);
  _vide->setVisible(!_chargement && _lignes.isEmpty());
  // _lignes still holds the rows of the previous period during a load; stopping here keeps them
  // from appearing under the new dates.
  if (_chargement) return;
  // Per currency in cents: two currencies are never added together.
  QStringList devises;
  // A hash has no order to rely on, so devises keeps the currencies as they first appear and the
  // badges do not change places between drawings.
  QHash<QString, qint64> sommes;
  for (const Row& v : _lignes) {
    const QString d = feuillePaiementsAbonnes::devise(v, _c);
    if (!sommes.contains(d)) devises << d;
    // Amounts of 10.50 and 2.25 in one currency add up as 1050 + 225 = 1275 cents, divided back to
    // 12.75 for the badge. The += also creates the key, so the contains() test has to come before
    // it.
    sommes[d] += montants::centimes(feuillePaiementsAbonnes::total(v));
  }
  for (const QString& d : devises) {
    auto* puce = libelle::simple(QStringLiteral("Encaissé ") + d + QStringLiteral(" : ") +
                                     montants::formatFr(double(sommes.value(d)) / 100),
                                 this, "badge");
    puce->setObjectName(QStringLiteral("encaisse_") + d);
    _totaux->addWidget(puce);
  }
  // Takes up the spare width, so the badges stay together at the start of the row.
  _totaux->addStretch(1);
  for (const Row& v : _lignes) _cartes->addWidget(carte(v));
}

QWidget* FeuillePaiementsAbonnes::carte(const Row& v) {
  auto* c = carte::cadre(nullptr, QStringLiteral("paiement_") + enTexte::champ(v, "iu"));
  auto* lc = disposition::ligne(c, {12, 8, 6, 8});
  auto* textes = disposition::colonne(2);
  auto* client = libelle::simple({}, c);
  client->setObjectName(QStringLiteral("clientPaiement"));
  // Bold has to be set before the name is shortened: elidedText() measures with the label's
  // current font, and a cut made for the normal weight could run past 300 pixels. The tooltip
  // keeps the full name.
  QFont f = client->font();
  f.setBold(true);
  client->setFont(f);
  client->setText(client->fontMetrics().elidedText(enTexte::champ(v, "client"), Qt::ElideRight, 300));
  client->setToolTip(enTexte::champ(v, "client"));
  textes->addWidget(client);
  auto* montant = libelle::simple(
      montants::formatMontant(feuillePaiementsAbonnes::total(v), feuillePaiementsAbonnes::devise(v, _c)), c,
      "accent");
  montant->setObjectName(QStringLiteral("montantPaiement"));
  montant->setFont(f);
  textes->addWidget(montant);
  // A payment with no mode recorded is shown as Cash; the row itself stays unchanged.
  const QString mode = enTexte::champ(v, "mode_paiement").isEmpty() ? QStringLiteral("Cash")
                                                                    : enTexte::champ(v, "mode_paiement");
  textes->addWidget(libelle::simple(QStringLiteral("Payé le ") + enTexte::champ(v, "date_operation") +
                                        QLatin1Char(' ') + enTexte::champ(v, "heure") +
                                        QStringLiteral(" · ") + mode,
                                    c, "discret"));
  QString numero = QStringLiteral("N° ") + enTexte::champ(v, "iu");
  if (!enTexte::champ(v, "user").isEmpty()) numero += QStringLiteral(" · ") + enTexte::champ(v, "user");
  textes->addWidget(libelle::simple(numero, c, "petit"));
  lc->addLayout(textes, 1);
  auto* imprimer = feuillePaiementsAbonnes::icone("reimprimerPaiement", QStringLiteral("🖨"),
                                                  QStringLiteral("Réimprimer le reçu"), c);
  // The handler copies the row, as v refers to an element of _lignes that the next load replaces.
  connect(imprimer, &QToolButton::clicked, this, [this, v] { Q_EMIT reimprimer(v); });
  lc->addWidget(imprimer, 0, Qt::AlignTop);
  if (_admin) {
    auto* x = feuillePaiementsAbonnes::icone("supprimerPaiement", QStringLiteral("🗑"),
                                             QStringLiteral("Supprimer le paiement"), c);
    x->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    connect(x, &QToolButton::clicked, this, [this, v] {
      lancerTache(feuillePaiementsAbonnes::supprimer(this, v), QStringLiteral("Paiements des abonnés"));
    });
    lc->addWidget(x, 0, Qt::AlignTop);
  }
  return c;
}

// True means that the service call went through, even if the sheet closed meanwhile; a refusal at
// the question, a payment without a number or an error gives false. The sale is passed by value so
// that it lasts through the waits.
QCoro::Task<bool> FeuillePaiementsAbonnes::supprimer(Row vente) {
  QPointer<FeuillePaiementsAbonnes> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppressionPaiement"), QStringLiteral("Supprimer ce paiement"),
      QStringLiteral("L'encaissement de ") +
          montants::formatMontant(feuillePaiementsAbonnes::total(vente),
                                  feuillePaiementsAbonnes::devise(vente, _c)) +
          QStringLiteral(
              " sera annulé et les prestations qu'il a soldées repasseront « en attente ». Continuer ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return false;
  // Tested before the service is called, since the iu is the number that identifies the payment.
  if (enTexte::champ(vente, "iu").isEmpty()) {
    Avis::erreur(QStringLiteral("Paiement sans numéro : suppression impossible."), 5000, this);
    co_return false;
  }
  // Only the service call is inside the try, so an error in the reload further down is not
  // reported as a failed deletion.
  try {
    co_await paiementsAbonnes::supprimer(_c, vente);
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur suppression du paiement: ") + texteErreur(e), 5000, this);
    co_return false;
  }
  // The payment is already deleted at this point; with the sheet gone, there is only the signal,
  // the notice and the reload to skip.
  if (!self) co_return true;
  // Sent before the reload, so a receiver can refresh its own figures without waiting for this
  // list.
  Q_EMIT paiementSupprime();
  Avis::attention(QStringLiteral("Paiement supprimé."), 3000, this);
  co_await charger();
  co_return true;
}
