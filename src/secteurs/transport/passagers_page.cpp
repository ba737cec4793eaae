/*
 * Supplies the passenger register's own parts to the shared screen RegistreTransportEcran: texts,
 * layout, form fields, cards and data access. Reading, filtering, checking, saving and deleting
 * are handed to passagersDonnees, while this class turns widgets into a Saisie and rows into cards
 * or filled fields. _debut and _fin are the shared state: the period dialog changes them, the
 * label shows them and lire() queries with them. After a change of period the rows must therefore
 * be loaded again, which choisirPeriode() does.
 */
#include "secteurs/transport/passagers_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/passagers_donnees.h"
#include "secteurs/transport/transfert_manuel.h"
#include "ui/bouton.h"
#include "ui/dialogue_date.h"
#include "ui/libelle.h"

namespace et = elementsTransport;
namespace pd = passagersDonnees;

namespace passagersPage {
namespace {
TextesRegistre textes() {
  TextesRegistre t;
  t.nom = QStringLiteral("PassagersPage");
  t.titre = QStringLiteral("Gestion des Passagers");
  t.indication = QStringLiteral("Rechercher un passager...");
  t.vide = QStringLiteral("Aucun passager trouvé");
  t.boutonAjouter = QStringLiteral("Ajouter un passager");
  t.titreAjout = QStringLiteral("Ajouter un passager");
  t.titreModification = QStringLiteral("Modifier le passager");
  t.question = QStringLiteral("Voulez-vous vraiment supprimer ce passager ?");
  t.consoleChargement = QStringLiteral("Erreur lors du chargement des passagers: ");
  t.ajoute = QStringLiteral("Passager ajouté avec succès");
  t.modifie = QStringLiteral("Passager modifié avec succès");
  t.supprime = QStringLiteral("Passager supprimé avec succès");
  // Unlike the texts, this is the address of an object in transfertManuel, not a copy of it.
  t.membre = &transfertManuel::kPassagers;
  t.libelleExporter = QStringLiteral("Exporter");
  t.consoleSuppression = QStringLiteral("Erreur suppression: ");
  t.echecSuppression = QStringLiteral("Erreur: ");
  return t;
}

// A long form beside a short list; a tap on the card itself does nothing: its menu holds the actions.
FormeRegistre forme() {
  FormeRegistre f;
  f.glyphe = QStringLiteral("👥");
  f.loupe = false;
  f.espacement = 8;
  f.espacementFormulaire = 6;
  f.formulaireDefilant = true;
  f.margeBasListe = 0;
  f.details = false;
  return f;
}

// As stored, without formatting: fifteen shows as 15.0.
QString montant(const QVariant& v) {
  // A null or missing amount shows as nothing, not as 0.0.
  if (v.isNull()) return {};
  // The server's JSON writes 15.0 as 15: a number is shown the way the device stores it.
  if (const std::optional<double> n = lecteurNombre::nombreNatif(v)) return montants::formatSimple(*n);
  // Left for values that are not native numbers, such as text, which appear exactly as stored.
  return v.toString();
}

QString periode(QDate debut, QDate fin) {
  return QStringLiteral("Du ") + debut.toString(formatsDate::kJour) + QStringLiteral(" au ") +
         fin.toString(formatsDate::kJour);
}

}  // namespace
}  // namespace passagersPage

PassagersPage::PassagersPage(QWidget* parent)
    : RegistreTransportEcran(passagersPage::textes(), parent, passagersPage::forme()) {
  // Set before construire(), because placerRecherche() prints both dates in the period label.
  _debut = _fin = horloge::maintenant().date();
  // Called from this constructor and not from the base one: virtual calls reach this class's
  // overrides only once the base part is complete.
  construire();
}

// The layout must already be installed on a widget, since that widget becomes the parent of the
// button and of the label created here.
void PassagersPage::placerRecherche(QVBoxLayout* col, QLineEdit* recherche) {
  QWidget* colonne = col->parentWidget();
  auto* ligneRecherche = new QHBoxLayout;
  ligneRecherche->addWidget(recherche, 1);
  auto* calendrier = bouton::outil(QStringLiteral("📅"), QStringLiteral("Choisir la période"), colonne,
                                   QStringLiteral("calendrier"), "icone-accent");
  calendrier->setAccessibleName(QStringLiteral("Choisir la période"));
  calendrier->setMinimumSize(40, 40);
  connect(calendrier, &QToolButton::clicked, this,
          [this] { lancerTache(choisirPeriode(), QStringLiteral("Période des passagers")); });
  ligneRecherche->addWidget(calendrier);
  col->addLayout(ligneRecherche);
  _periode = new QLabel(colonne);
  _periode->setObjectName(QStringLiteral("periode"));
  _periode->setProperty("role", "discret");
  _periode->setText(passagersPage::periode(_debut, _fin));
  col->addWidget(_periode);
}

// Creates the widgets that remplir() and saisie() use, so it has to run before either of them.
void PassagersPage::champs(QVBoxLayout* f) {
  QWidget* interieur = f->parentWidget();
  _nom = et::champ(f, interieur, QStringLiteral("nom"), QStringLiteral("Nom complet *"), 38);
  _telephone = et::champ(f, interieur, QStringLiteral("telephone"), QStringLiteral("Téléphone"), 38);
  _adresse = et::champ(f, interieur, QStringLiteral("adresse"), QStringLiteral("Adresse"), 38);
  _destination = et::champ(f, interieur, QStringLiteral("destination"), QStringLiteral("Destination *"), 38);
  _siege = et::champ(f, interieur, QStringLiteral("siege"), QStringLiteral("Siège"), 38);
  _montant = et::champ(f, interieur, QStringLiteral("montant"), QStringLiteral("Montant *"), 38);
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* libelleMode = libelle::simple(QStringLiteral("Mode de paiement"), interieur, "petit");
  f->addWidget(libelleMode);
  _mode = new QComboBox(interieur);
  _mode->setObjectName(QStringLiteral("modePaiement"));
  _mode->setAccessibleName(QStringLiteral("Mode de paiement"));
  _mode->setFocusPolicy(Qt::StrongFocus);
  _mode->setMinimumHeight(38);
  _mode->addItems(pd::modesPaiement());
  f->addWidget(_mode);
  connect(_montant, &QLineEdit::returnPressed, this,
          [this] { findChild<QPushButton*>(QStringLiteral("enregistrer"))->click(); });
}

QWidget* PassagersPage::premierChamp() const { return _nom; }

// The dates are passed by value: a period chosen while a read is pending applies to the next read,
// not to that one.
QCoro::Task<Rows> PassagersPage::lire(bool enLigne) { return pd::charger(enLigne, _debut, _fin); }

Rows PassagersPage::filtrer(const Rows& lignes, const QString& requete) const {
  return pd::filtrer(lignes, requete);
}

QCoro::Task<> PassagersPage::choisirPeriode() {
  QPointer<PassagersPage> self(this);
  // The dialog opens on the current period and is given bounds from 1 January 2020 to today.
  const auto choix = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Selectionner la periode"),
                                                           QDate(2020, 1, 1), horloge::maintenant().date(),
                                                           QStringLiteral("Valider"), {_debut, _fin});
  // The page may have been destroyed while the dialog was open; no choice leaves the period and
  // the list as they were.
  if (!self || !choix) co_return;
  _debut = choix->first;
  _fin = choix->second;
  _periode->setText(passagersPage::periode(_debut, _fin));
  // Last on purpose: the load goes by the new dates, and nothing of the page is touched after this
  // wait.
  co_await charger();
}

void PassagersPage::remplir(const std::optional<Row>& passager) {
  // Cleared even when a passenger follows, so that nothing remains from the one edited before.
  // Without a passenger, the form stays blank with the first payment mode.
  for (QLineEdit* e : {_nom, _telephone, _adresse, _destination, _siege, _montant}) e->clear();
  _mode->setCurrentIndex(0);
  if (!passager) return;
  _nom->setText(enTexte::champ(*passager, "nom"));
  _telephone->setText(enTexte::champ(*passager, "telephone"));
  _adresse->setText(enTexte::champ(*passager, "adresse"));
  _destination->setText(enTexte::champ(*passager, "destination"));
  _siege->setText(enTexte::champ(*passager, "siege"));
  _montant->setText(passagersPage::montant(passager->value(QStringLiteral("montant"))));
  const QVariant mode = passager->value(QStringLiteral("mode_paiement"));
  const QString m = mode.isNull() ? QStringLiteral("Cash") : mode.toString();
  // A stored mode outside the usual list is added to it, otherwise saving the passenger would
  // silently replace it. findText() is case-sensitive by default, so "cash" becomes an entry
  // beside "Cash". Added entries stay in the list for later passengers.
  if (_mode->findText(m) < 0) _mode->addItem(m);
  _mode->setCurrentIndex(_mode->findText(m));
}

// Positional, in the order of the fields of Saisie. All seven are strings, so the compiler would
// not notice two of them swapped.
pd::Saisie PassagersPage::saisie() const {
  return {_nom->text(),   _telephone->text(), _adresse->text(),    _destination->text(),
          _siege->text(), _montant->text(),   _mode->currentText()};
}

std::optional<QString> PassagersPage::refus() const { return pd::refus(saisie()); }

// The form is read at the call, so later typing does not affect what is saved. toutes() provides
// the rows in which iuPour() looks for the edited passenger's key; a row missing from them would
// be given a new key.
QCoro::Task<> PassagersPage::ecrire(bool enLigne, std::optional<qint64> id) {
  return pd::enregistrer(enLigne, saisie(), id, toutes());
}

QCoro::Task<> PassagersPage::retirer(bool enLigne, qint64 id) { return pd::supprimer(enLigne, id); }

// The lines added here must agree with lignesCarte(): any line added or made conditional has to be
// counted there too.
CarteTransport PassagersPage::carte(const Row& r) const {
  const QColor bleu(0x15, 0x65, 0xC0);
  CarteTransport c;
  c.icone = QStringLiteral("👤");
  c.couleur = bleu;
  c.titre = titreDe(r);
  c.puces = {{QStringLiteral("Dest: ") + enTexte::champ(r, "destination"), bleu},
             {QStringLiteral("Montant: ") + passagersPage::montant(r.value(QStringLiteral("montant"))) +
                  QLatin1Char(' ') + enTexte::champ(r, "mode_paiement"),
              QColor(0x2E, 0x7D, 0x32)}};
  const QString tel = enTexte::champ(r, "telephone");
  if (!tel.isEmpty()) c.lignes << QStringLiteral("Tél: ") + tel;
  // Added whatever the row holds, hence the minimum of one line in lignesCarte().
  c.lignes << QStringLiteral("Date: ") + enTexte::champ(r, "date_operation") + QLatin1Char(' ') +
                  enTexte::champ(r, "heure");
  return c;
}

// The date line counts for one and the telephone line, present only with a number, for the other.
// The test is the same as in carte().
int PassagersPage::lignesCarte(const Row& r) const {
  return enTexte::champ(r, "telephone").isEmpty() ? 1 : 2;
}

// The substitute covers only a null or missing name; an empty name is returned empty.
QString PassagersPage::titreDe(const Row& r) const {
  const QVariant nom = r.value(QStringLiteral("nom"));
  return nom.isNull() ? QStringLiteral("Sans nom") : nom.toString();
}
