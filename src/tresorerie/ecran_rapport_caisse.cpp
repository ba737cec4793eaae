/*
 * Holds the common half of the cash-report screens: the filter column, the rules on the period,
 * the pickers and what happens to the finished PDF. A screen is built in order, with ouvrirCorps,
 * the further filters and the PDF button, then fermerCorps; the fields must exist before a choisir
 * method writes to them. The pickers are coroutines that wait on a dialog and then pass the answer
 * to those methods. Since the screen may be destroyed during the wait, each one checks a QPointer
 * before touching it again.
 */
#include "tresorerie/ecran_rapport_caisse.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/taches.h"
#include "tresorerie/dialogues_caisse.h"
#include "tresorerie/elements_tresorerie.h"
#include "tresorerie/rapport_caisse_pdf.h"
#include "ui/avis.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {
// Kept as UTF-8 bytes because of its accents, hence the fromUtf8 at each use.
constexpr auto kFinAvantDebutEcran = "La date de fin ne peut pas être avant la date de début";
}  // namespace

EcranRapportCaisse::EcranRapportCaisse(QWidget* parent) : QWidget(parent) {}

// Creates both date fields and returns the column for further filters, which appear in the order
// they are added. The scroll area joins the root layout only in fermerCorps.
EcranRapportCaisse::Corps EcranRapportCaisse::ouvrirCorps(const QString& nomRetour,
                                                          std::function<void()> retour) {
  Corps c;
  c.racine = disposition::colonne(this, {}, 0);
  c.racine->addWidget(elementsTreso::barreRapportCaisse(this, nomRetour, std::move(retour)));

  c.zone = defilement::zone(this);
  c.widget = new QWidget(c.zone);
  c.col = disposition::colonne(c.widget, {24, 20, 24, 20}, 8);
  _champDebut = filtre(c, QStringLiteral("Date de début"), QStringLiteral("champDebut"),
                       QStyle::SP_FileDialogDetailedView,
                       [this] { lancerTache(_selectDateDebut(), QStringLiteral("date de début")); });
  _champFin =
      filtre(c, QStringLiteral("Date de fin"), QStringLiteral("champFin"), QStyle::SP_FileDialogDetailedView,
             [this] { lancerTache(_selectDateFin(), QStringLiteral("date de fin")); });
  return c;
}

QLineEdit* EcranRapportCaisse::filtre(const Corps& c, const QString& libelle, const QString& nom,
                                      QStyle::StandardPixmap icone, std::function<void()> action) {
  return elementsTreso::champCliquable(c.col, c.widget, libelle, nom, style()->standardIcon(icone),
                                       std::move(action));
}

void EcranRapportCaisse::placerBoutonPdf(const Corps& c, QPushButton* pdf) {
  c.col->addSpacing(12);
  pdf->setObjectName(QStringLiteral("genererPdf"));
  pdf->setProperty("role", "primaire");
  pdf->setMinimumHeight(48);
  c.col->addWidget(pdf);
}

void EcranRapportCaisse::fermerCorps(const Corps& c) {
  // The stretch must come after the last filter, so that spare height gathers below the fields
  // instead of spreading them apart.
  c.col->addStretch();
  c.zone->setWidget(c.widget);
  c.racine->addWidget(c.zone, 1);
}

// The new start always wins: an end that now falls before it is dropped along with its text. With
// a period of 10 to 20 March, choosing 25 March as start keeps the 25th and empties the end, which
// criteresManquants then reports as missing. A one-day period is accepted.
void EcranRapportCaisse::choisirDebut(QDate jour) {
  _debut = jour;
  _champDebut->setText(jour.toString(formatsDate::kJourStocke));
  if (_fin && *_fin < jour) {
    Avis::erreur(QString::fromUtf8(kFinAvantDebutEcran), 4000, window());
    _fin.reset();
    _champFin->clear();
  }
}

// Here the new day loses: with a start on 25 March, the 24th is refused and the previous end stays
// as it was, while the 25th is accepted. The picker already starts at that minimum, but this
// method is public and can be called without it.
bool EcranRapportCaisse::choisirFin(QDate jour) {
  if (_debut && jour < *_debut) {
    Avis::erreur(QString::fromUtf8(kFinAvantDebutEcran), 4000, window());
    return false;
  }
  _fin = jour;
  _champFin->setText(jour.toString(formatsDate::kJourStocke));
  return true;
}

// The field's text is the only place where this class keeps the chosen user.
void EcranRapportCaisse::choisirUtilisateur(const QString& email) { _champUtilisateur->setText(email); }

QCoro::Task<> EcranRapportCaisse::_selectDateDebut() {
  // Taken before the wait, because `this` may no longer be valid when the dialog closes.
  QPointer<EcranRapportCaisse> self(this);
  const auto jour = co_await dialoguesCaisse::choisirDate(this, QStringLiteral("Date de début"),
                                                          _debut.value_or(QDate::currentDate()),
                                                          QDate(2000, 1, 1), QDate(2101, 1, 1));
  if (self && jour) choisirDebut(*jour);
}

QCoro::Task<> EcranRapportCaisse::_selectDateFin() {
  QPointer<EcranRapportCaisse> self(this);
  // The start date bounds the calendar and is also the day it opens on when no end is set. Without
  // a start, both fall back to 1 January 2000.
  const QDate min = _debut.value_or(QDate(2000, 1, 1));
  const auto jour = co_await dialoguesCaisse::choisirDate(this, QStringLiteral("Date de fin"),
                                                          _fin.value_or(min), min, QDate(2101, 1, 1));
  if (self && jour) choisirFin(*jour);
}

void EcranRapportCaisse::_showUserSelectionDialog(Rows users) {
  QPointer<EcranRapportCaisse> self(this);
  // Built in the same order as the rows, so that the index returned by the dialog also designates
  // the row in `users`.
  QStringList noms;
  for (const Row& u : users)
    noms << (u.value(QStringLiteral("id")).toInt() == 0 ? QStringLiteral("Tous les utilisateurs")
                                                        : u.value(QStringLiteral("nom")).toString());
  // The lambda captures nothing and receives its data as parameters: a coroutine keeps its own
  // copies of those, whereas captures would vanish with the temporary lambda at the first
  // suspension.
  lancerTache(
      [](QPointer<EcranRapportCaisse> self, Rows users, QStringList noms) -> QCoro::Task<> {
        const auto i = co_await dialoguesCaisse::choisirDansListe(
            self, QStringLiteral("dialogueUtilisateurs"), QStringLiteral("Sélectionner un utilisateur"), noms,
            false);
        if (!self || !i) co_return;
        const Row& u = users[*i];
        // The list shows names, but the field receives the e-mail address, or "Tous" for the row
        // whose id is 0.
        self->choisirUtilisateur(u.value(QStringLiteral("id")).toInt() == 0
                                     ? QStringLiteral("Tous")
                                     : u.value(QStringLiteral("email")).toString());
      }(self, users, noms),
      QStringLiteral("utilisateur"));
}

void EcranRapportCaisse::choisirCompteDansListe(QStringList comptes, QString contexte,
                                                std::function<void(const QString&)> choisir) {
  QPointer<EcranRapportCaisse> self(this);
  lancerTache(
      [](QPointer<EcranRapportCaisse> self, QStringList comptes,
         std::function<void(const QString&)> choisir) -> QCoro::Task<> {
        const auto i = co_await dialoguesCaisse::choisirDansListe(
            self, QStringLiteral("dialogueComptes"), QStringLiteral("Sélectionner le compte de trésorerie"),
            comptes, true);
        // The callback may well use the screen, so it is skipped once the screen is gone, as well
        // as when nothing was chosen.
        if (self && i) choisir(comptes[*i]);
      }(self, comptes, std::move(choisir)),
      contexte);
}

// The comparisons rely on the exact button texts of optionsPdf; "Annuler" matches none of them and
// leaves the working copy untouched. Saving is left to the derived screen through the virtual
// method.
QCoro::Task<> EcranRapportCaisse::_showPdfOptionsDialog(QString fichier, QString periode) {
  QPointer<EcranRapportCaisse> self(this);
  const QString choix = co_await dialoguesCaisse::optionsPdf(this);
  if (!self) co_return;
  if (choix == QLatin1String("Sauvegarder")) {
    co_await _savePdfToAppDirectory(fichier);
  } else if (choix == QLatin1String("Afficher")) {
    afficherPdf(fichier);
  } else if (choix == QLatin1String("Partager")) {
    partage::partagerOuSignaler(this, fichier, QStringLiteral("Rapport de trésorerie"),
                                QStringLiteral("Rapport de trésorerie - ") + periode);
  }
}

bool EcranRapportCaisse::criteresManquants() {
  // Tests the fields' texts rather than the stored dates, which also covers the user. One empty
  // field is enough to stop.
  if (!_champDebut->text().isEmpty() && !_champFin->text().isEmpty() && !_champUtilisateur->text().isEmpty())
    return false;
  Avis::info(QStringLiteral("Veuillez sélectionner les dates et un utilisateur"), 4000, window());
  return true;
}

QString EcranRapportCaisse::ecrirePdf(const QByteArray& octets) {
  const QString chemin = copieTravail::ecrireSous(octets, QStringLiteral("rapport_caisse.pdf"));
  // An empty path is how the write reports its failure; it becomes an exception here so that
  // callers only ever receive a usable path.
  if (chemin.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  return chemin;
}

QString EcranRapportCaisse::copierDansDocuments(const QString& fichier) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier Quovane inaccessible"));
  const QString copie = QDir(dossier).filePath(QStringLiteral("rapport_caisse_") +
                                               QDateTime::currentDateTime().toString(formatsDate::kFichier) +
                                               QStringLiteral(".pdf"));
  // QFile::copy refuses to overwrite, so a copy already bearing the same timestamp is removed
  // first. The result is ignored, as there is usually nothing to remove.
  QFile::remove(copie);
  if (!QFile::copy(fichier, copie)) throw ErreurMeruva(QStringLiteral("copie impossible"));
  return copie;
}

void EcranRapportCaisse::afficherPdf(const QString& chemin) {
  // Without a navigator around the screen, nothing is opened.
  if (auto* nav = Navigateur::de(this))
    nav->push(Pages::creer(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}}));
}

pdfCaisse::Entete EcranRapportCaisse::entetePdf(const QString& periode, const QString& caissier) {
  pdfCaisse::Entete e;
  const EnteteEntreprise firme = EnteteEntreprise::lire({.entreprise = QStringLiteral("Entreprise")});
  e.entreprise = firme.entreprise;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  e.periode = periode;
  e.caissier = caissier;
  return e;
}

// Adds three columns per currency after those already in the lists, and keeps both lists in step.
// USD then CDF gives "Entrée USD", "Sortie USD", "Solde USD", then the same three for CDF: six in
// all.
void EcranRapportCaisse::colonnesDevises(const QStringList& devises, QList<pdfCaisse::Colonne>& colonnes,
                                         QStringList& entetes) {
  for (const QString& c : devises)
    for (const QString& t :
         {QStringLiteral("Entrée "), QStringLiteral("Sortie "), QStringLiteral("Solde ")}) {
      colonnes.append({t + c, 0, 1.5, true});
      entetes << t + c;
    }
}

// Must follow the order of colonnesDevises, with the same currency list, or the amounts would land
// under the wrong headings. Two currencies append six cells to the row.
void EcranRapportCaisse::totauxDevises(const QStringList& devises, const TotauxRapport& totaux,
                                       QStringList& ligne) {
  for (const QString& c : devises) {
    const TotauxCaisseDevise t = totaux.value(c);
    ligne << montants::formatFr(t.entree) << montants::formatFr(t.sortie) << montants::formatFr(t.solde);
  }
}
