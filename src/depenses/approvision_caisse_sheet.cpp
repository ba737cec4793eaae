/*
 * Builds the entry form and saves what is typed in it, then prints the voucher and tells the
 * screen to reload and start its uploads. The form talks to the screen only through the functions
 * in Lien, and calls them only while the screen exists. Saving runs as a coroutine in a fixed
 * order: checks, recording, closing, reload, printing, uploads. It works on its own copies of the
 * screen pointer and of Lien, because the sheet is deleted halfway through.
 */
#include "depenses/approvision_caisse_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/taches.h"
#include "depenses/approvision_caisse.h"
#include "depenses/depense_ligne.h"
#include "depenses/depenses_service.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "depenses/entree_caisse_documents.h"
#include "depenses/feuille_saisie.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_suggestions.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/voile.h"

namespace ed = elementsDepenses;
namespace edc = ecranDepenses;
namespace ac = approvisionCaisse;

namespace approvisionCaisseSheet {
namespace {
// Compared as exact text with the chosen category, so it must match the category's spelling for
// the invoice row to appear.
const QString kPaiementFacture = QStringLiteral("Paiement Facture");

// Only assembles the row; nothing is stored here. The label fills both libelle and nom_provenance,
// the voucher number goes under iu, and an empty category becomes a null value rather than an
// empty string.
Row ligne(const ContexteApprovision& ctx, const QString& date, double montant, const QString& devise,
          const QString& libelle, const QString& client, const QString& numero, const QString& mode,
          const QString& categorie) {
  return {{QStringLiteral("date_operation"), date},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("caisse"), ctx.email},
          {QStringLiteral("nom_caissier"), ctx.nom},
          {QStringLiteral("libelle"), libelle},
          {QStringLiteral("nom_provenance"), libelle},
          {QStringLiteral("client"), client},
          {QStringLiteral("idm"), ctx.idm},
          {QStringLiteral("id_suc"), ctx.idsuc},
          {QStringLiteral("iu"), numero},
          {QStringLiteral("mode_paiement"), mode},
          // The category of this form only: an earlier form's choice does not carry over.
          {QStringLiteral("provenance"), categorie.isEmpty() ? QVariant() : QVariant(categorie)},
          {QStringLiteral("status"), QStringLiteral("0")}};
}
}  // namespace
}  // namespace approvisionCaisseSheet

// The screen is the dialog's parent, so Qt destroys the sheet with it. It is also kept in a
// QPointer, which turns null when the screen goes.
ApprovisionCaisseSheet::ApprovisionCaisseSheet(QWidget* ecran, Lien lien)
    : QDialog(ecran, Qt::FramelessWindowHint | Qt::Dialog), _ecran(ecran), _lien(std::move(lien)) {
  _col = feuilleSaisie::charpente(this, QStringLiteral("ApprovisionCaisseSheet"),
                                  QStringLiteral("Nouvelle Entrée"));
  QWidget* contenu = _col->parentWidget();

  QLineEdit* numero = ajouterChamp(QStringLiteral("numero"), QStringLiteral("Numéro de bon"), false);
  numero->setText(depenseLigne::numeroBon());
  // The renew button uses the same generator as the first value; the field stays editable, so
  // enregistrer checks it for emptiness.
  edc::boutonRenouveler(numero, depenseLigne::numeroBon);

  QLineEdit* date = ajouterChamp(QStringLiteral("date"), QStringLiteral("Date"), false);
  // The field holds the storage format itself, and enregistrer passes its text on unchanged. The
  // calendar must therefore write the same format.
  date->setText(horloge::maintenant().toString(formatsDate::kJourStocke));
  auto* calendrier = bouton::outil(QStringLiteral("📅"), QStringLiteral("Choisir la date"),
                                   date->parentWidget(), QStringLiteral("calendrier"));
  calendrier->setAccessibleName(QStringLiteral("Choisir la date"));
  date->parentWidget()->layout()->addWidget(calendrier);
  connect(calendrier, &QToolButton::clicked, this, [this] {
    lancerTache(
        [](QPointer<ApprovisionCaisseSheet> self) -> QCoro::Task<> {
          // The picker opens on today, not on the date in the field, and accepts 1 January 2000 to
          // 1 January 2100. Cancelling leaves the field as it was.
          const auto j =
              co_await dialogueDate::choisir(self, QStringLiteral("Date"), horloge::maintenant().date(),
                                             QDate(2000, 1, 1), QDate(2100, 1, 1));
          if (self && j) self->champ(QStringLiteral("date"))->setText(j->toString(formatsDate::kJourStocke));
        }(this),
        QStringLiteral("Date"));
  });

  QLineEdit* montant = ajouterChamp(QStringLiteral("montant"), QStringLiteral("Montant"), false);
  // This is only a hint for on-screen keyboards and does not restrict typing; the amount is
  // checked at saving by lireMontant.
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

  QLineEdit* devise = ajouterChamp(QStringLiteral("devise"), QStringLiteral("Devise"), true);
  devise->setText(QStringLiteral("FC"));
  edc::ouvrirAuClic(devise, [this] {
    lancerTache(choisirParmi(QStringLiteral("devise"), QStringLiteral("Devise"), ac::devises()),
                QStringLiteral("Devise"));
  });
  QLineEdit* mode = ajouterChamp(QStringLiteral("mode"), QStringLiteral("Mode de paiement"), true);
  edc::ouvrirAuClic(mode, [this] {
    // The list is asked for at each click rather than at construction, so modes loaded after the
    // sheet opened are offered.
    if (_ecran)
      lancerTache(
          choisirParmi(QStringLiteral("mode"), QStringLiteral("Mode de paiement"), _lien.modesPaiement()),
          QStringLiteral("Mode"));
  });
  QLineEdit* categorie = ajouterChamp(QStringLiteral("categorie"), QStringLiteral("Catégorie"), true);
  edc::ouvrirAuClic(categorie, [this] {
    if (_ecran)
      lancerTache(choisirParmi(QStringLiteral("categorie"), QStringLiteral("Catégorie"), _lien.categories()),
                  QStringLiteral("Catégorie"));
  });
  ajouterChamp(QStringLiteral("facture"), QStringLiteral("Numéro de facture"), false);
  // The row is found by its object name and used at once, so that name must keep matching the one
  // given when the field is created. It stays hidden until the invoice category is chosen.
  _ligneFacture = findChild<QWidget*>(QStringLiteral("ligne_facture"));
  _ligneFacture->hide();

  _client = new ChampSuggestions(
      [](QString t) { return ac::_searchClients(t); },
      {QStringLiteral("Client ou Apporteur"), QStringLiteral("Client ou Apporteur")}, contenu);
  _client->setObjectName(QStringLiteral("client"));
  _col->addWidget(_client);
  _libelle = new ChampSuggestions([](QString t) { return ac::_searchProvenances(t); },
                                  {QStringLiteral("Libellé"), QStringLiteral("Libellé")}, contenu);
  _libelle->setObjectName(QStringLiteral("libelle"));
  _col->addWidget(_libelle);

  _enregistrer = edc::boutonEnregistrer(_col, QStringLiteral("Enregistrer"));
  _col->addStretch();
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Entrée caisse")); });

  clavier::premierFocus(this, montant);
  clavier::actionPrincipale(this, _enregistrer);
  clavier::retour(this);
}

QLineEdit* ApprovisionCaisseSheet::ajouterChamp(const QString& nom, const QString& libelle,
                                                bool lectureSeule) {
  return feuilleSaisie::champ(_col, nom, libelle, lectureSeule);
}

QLineEdit* ApprovisionCaisseSheet::champ(const QString& nom) const { return findChild<QLineEdit*>(nom); }

// Uses isHidden rather than isVisible because a widget counts as not visible while its window is
// hidden. This way the answer depends on the row's own state, even before the sheet is shown.
bool ApprovisionCaisseSheet::factureVisible() const { return !_ligneFacture->isHidden(); }

void ApprovisionCaisseSheet::ouvrir() { feuilleSaisie::ouvrir(this, 760); }

// Text typed in the invoice field survives a change of category, but it is required and printed
// only while its row is shown.
void ApprovisionCaisseSheet::choisirCategorie(const QString& categorie) {
  champ(QStringLiteral("categorie"))->setText(categorie);
  if (_ecran) _lien.retenirCategorie(categorie);
  _ligneFacture->setVisible(categorie == approvisionCaisseSheet::kPaiementFacture);
}

// The arguments are taken by value because they are used after the wait, when the caller's strings
// may be gone. The dialog answers with an index into valeurs, or with nothing when cancelled.
QCoro::Task<> ApprovisionCaisseSheet::choisirParmi(QString nomChamp, QString titre, QStringList valeurs) {
  QPointer<ApprovisionCaisseSheet> self(this);
  const auto i = co_await ed::choisir(this, QStringLiteral("choix_") + nomChamp, titre, valeurs);
  if (!self || !i) co_return;
  // A category must go through choisirCategorie, which also informs the screen and shows or hides
  // the invoice row; setting the text alone would skip both.
  if (nomChamp == QLatin1String("categorie"))
    choisirCategorie(valeurs.at(*i));
  else
    champ(nomChamp)->setText(valeurs.at(*i));
}

QCoro::Task<> ApprovisionCaisseSheet::enregistrer() {
  QPointer<ApprovisionCaisseSheet> self(this);
  // These copies live in the coroutine's frame and remain usable once the sheet has been deleted.
  QPointer<QWidget> ecran = _ecran;
  const Lien lien = _lien;
  // The busy test stops a second click or key press from recording the same entry twice while the
  // first save is under way.
  if (!ecran || _enregistrer->estOccupe()) co_return;
  const QString facture = champ(QStringLiteral("facture"))->text().trimmed();
  if (factureVisible() && facture.isEmpty()) {
    ed::erreur(ecran, QStringLiteral("Veuillez saisir le numéro de facture"));
    co_return;
  }
  // The number is the entry's merge key with the server.
  const QString numero = champ(QStringLiteral("numero"))->text().trimmed();
  if (numero.isEmpty()) {
    ed::erreur(ecran, QStringLiteral("Veuillez saisir le numéro de bon"));
    co_return;
  }
  // The result is either an amount or the reason for its refusal, which is added to the message
  // shown.
  const lecteurNombre::MontantSaisi montant =
      depensesService::lireMontant(champ(QStringLiteral("montant"))->text());
  if (!montant) {
    ed::erreur(ecran, lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), montant.refus));
    co_return;
  }
  // Set only after the checks have passed, so a refused field leaves the button usable for another
  // try.
  _enregistrer->setOccupe(true);
  const ContexteApprovision ctx = lien.contexte();
  Row ligne;
  try {
    const QString categorie = champ(QStringLiteral("categorie"))->text();
    const QString texteLibelle = _libelle->champ()->text();
    ligne = approvisionCaisseSheet::ligne(
        ctx, champ(QStringLiteral("date"))->text(), *montant, champ(QStringLiteral("devise"))->text(),
        texteLibelle, _client->champ()->text(), numero, champ(QStringLiteral("mode"))->text(), categorie);
    // An empty text means that the entry was recorded. A refusal is shown and frees the button,
    // and the sheet stays open with what was typed.
    const QString refus = co_await ac::enregistrer(ctx, ligne);
    if (!refus.isEmpty()) {
      if (ecran) ed::erreur(ecran, refus);
      if (self) _enregistrer->setOccupe(false);
      co_return;
    }
  } catch (const std::exception& e) {
    edc::signalerErreur(ecran, e);
    if (self) _enregistrer->setOccupe(false);
    co_return;
  }
  const bool facturee = factureVisible();
  // The sheet disappears at once, but deleteLater destroys it only when control returns to the
  // event loop. The steps below use local variables alone.
  if (self) {
    _enregistrer->setOccupe(false);
    hide();
    deleteLater();
  }
  if (!ecran) co_return;
  // The reload comes before printing, so the recorded entry reaches the list even if the voucher
  // fails.
  lien.recharger();
  Row copie = ligne;
  // The invoice number is added to the printed copy only, not to the row that was recorded. It is
  // null when the category needs none, even if the field still holds text.
  copie.insert(QStringLiteral("num_facture"), facturee ? QVariant(facture) : QVariant());
  try {
    co_await entreeCaisseDocuments::_printBonEntree(copie);
  } catch (const std::exception& e) {
    // The entry is recorded: the failure is told, and the uploads wait for the next save or push.
    edc::signalerErreur(ecran, e);
    co_return;
  }
  // The screen is checked again because it may have been closed while the voucher was being
  // printed.
  if (ecran) lien.lancerEnvois();
}
