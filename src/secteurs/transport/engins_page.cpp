/*
 * Supplies the seat register with its texts, form, rules and cards, while the screen mechanics
 * stay in the base class. Reading, filtering, saving and deleting go straight to siegesDonnees,
 * with the online flag passed along untouched. The name and state widgets are made by champs(),
 * and remplir(), refus() and ecrire() use them, so the form has to be built before any of those
 * three runs. The static icon and colour of a state serve both the form's drop-down and the
 * painted cards.
 */
#include "secteurs/transport/engins_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/sieges_donnees.h"
#include "secteurs/transport/transfert_manuel.h"

namespace et = elementsTransport;

namespace enginsPage {
namespace {
TextesRegistre textes() {
  TextesRegistre t;
  t.nom = QStringLiteral("EnginsPage");
  t.titre = QStringLiteral("Sièges Passagers");
  t.indication = QStringLiteral("Rechercher un siège...");
  t.vide = QStringLiteral("Aucun siège trouvé");
  t.boutonAjouter = QStringLiteral("Ajouter un siège");
  t.titreAjout = QStringLiteral("Ajouter un siège");
  t.titreModification = QStringLiteral("Modifier le siège");
  t.titreDetails = QStringLiteral("Détails du siège");
  t.question = QStringLiteral("Voulez-vous vraiment supprimer ce siège ?");
  t.consoleChargement = QStringLiteral("Erreur lors du chargement des sièges: ");
  t.ajoute = QStringLiteral("Siège ajouté avec succès");
  t.modifie = QStringLiteral("Siège modifié avec succès");
  t.supprime = QStringLiteral("Siège supprimé avec succès");
  t.membre = &transfertManuel::kSiegesEngins;
  return t;
}

}  // namespace
}  // namespace enginsPage

// construire() is called here because the base part is complete by now and virtual calls reach
// this class's overrides; from the base constructor they would not.
EnginsPage::EnginsPage(QWidget* parent) : RegistreTransportEcran(enginsPage::textes(), parent) {
  construire();
}

QString EnginsPage::iconeEtat(const QString& etat) {
  const QString e = etat.toLower();
  if (e == QLatin1String("disponible")) return QStringLiteral("✔");
  // The accented word needs a UTF-16 literal: QLatin1String would read the two UTF-8 bytes of "é"
  // as two characters and the comparison would fail.
  if (e == QStringLiteral("occupé")) return QStringLiteral("☺");
  if (e == QLatin1String("maintenance")) return QStringLiteral("⚙");
  if (e == QLatin1String("hors service")) return QStringLiteral("⚠");
  return QStringLiteral("?");
}

// Tests the same lower-cased words as iconeEtat(); a state added to one needs adding to the other,
// or its badge mixes a known icon with the grey of an unknown state.
QColor EnginsPage::couleurEtat(const QString& etat) {
  const QString e = etat.toLower();
  if (e == QLatin1String("disponible")) return QColor(0x2E, 0x7D, 0x32);
  if (e == QStringLiteral("occupé")) return QColor(0x15, 0x65, 0xC0);
  if (e == QLatin1String("maintenance")) return QColor(0xC4, 0x5A, 0x00);
  if (e == QLatin1String("hors service")) return QColor(0xC6, 0x28, 0x28);
  return QColor(0x61, 0x61, 0x61);
}

QCoro::Task<Rows> EnginsPage::lire(bool enLigne) { return siegesDonnees::charger(enLigne); }

Rows EnginsPage::filtrer(const Rows& lignes, const QString& requete) const {
  return siegesDonnees::filtrer(lignes, requete);
}

// The layout must already be installed on a widget, since the fields take their parent from it.
void EnginsPage::champs(QVBoxLayout* form) {
  QWidget* parent = form->parentWidget();
  _nom = et::champ(form, parent, QStringLiteral("nom"), QStringLiteral("Nom du siège *"));
  _etat = et::choix(form, parent, QStringLiteral("etat"), QStringLiteral("État"));
  // The save button is looked up by its object name when Enter is pressed, so it may be created
  // after these fields, but it must exist under that name by then.
  connect(_nom, &QLineEdit::returnPressed, this,
          [this] { findChild<QPushButton*>(QStringLiteral("enregistrer"))->click(); });
}

void EnginsPage::remplirEtats(const QString& etat) {
  // The form is refilled for each seat, so the former entries go first; otherwise they would pile
  // up.
  _etat->clear();
  for (const QString& e : siegesDonnees::etats(etat))
    _etat->addItem(et::pastille(iconeEtat(e), couleurEtat(e), false, 20), e, e);
  // findData() gives -1 for a state absent from the list, which max() turns into 0, the first
  // entry.
  _etat->setCurrentIndex(std::max(0, _etat->findData(etat)));
}

void EnginsPage::remplir(const std::optional<Row>& ligne) {
  _nom->setText(ligne ? ligne->value(QStringLiteral("nom")).toString() : QString());
  // Both a new seat and a stored one with a blank state open on "Disponible", and saving then
  // writes that state.
  const QString etat = ligne ? ligne->value(QStringLiteral("etat")).toString() : QString();
  // A stored state none of the four is offered as one more entry, so an untouched save keeps it.
  remplirEtats(etat.isEmpty() ? QStringLiteral("Disponible") : etat);
}

// A returned text is the reason to refuse the save; nullopt lets it through. The id being edited
// goes to the duplicate search so that a seat can be told apart from its own stored row.
std::optional<QString> EnginsPage::refus() const {
  if (_nom->text().trimmed().isEmpty()) return QStringLiteral("Le nom du siège est requis");
  // A seat is sold by its name: two "A1" would sell one place twice.
  if (siegesDonnees::existe(toutes(), _nom->text(), idEdite()))
    return QStringLiteral("Un siège porte déjà ce nom.");
  return std::nullopt;
}

// Not a coroutine itself: both fields are read at the call, before the task can suspend. The state
// is taken from the entry's data, not from its label.
QCoro::Task<> EnginsPage::ecrire(bool enLigne, std::optional<qint64> id) {
  return siegesDonnees::enregistrer(enLigne, _nom->text(), _etat->currentData().toString(), id);
}

QCoro::Task<> EnginsPage::retirer(bool enLigne, qint64 id) { return siegesDonnees::supprimer(enLigne, id); }

// The occupant line appears only for an occupied seat, the date line on every card; lignesCarte()
// must give the same count.
CarteTransport EnginsPage::carte(const Row& ligne) const {
  const QString etat = ligne.value(QStringLiteral("etat")).toString();
  const QColor c = couleurEtat(etat);
  QStringList lignes;
  const QString occupant = ligne.value(QStringLiteral("occupant")).toString();
  if (!occupant.isEmpty()) lignes << QStringLiteral("Occupant: ") + occupant;
  lignes << QStringLiteral("Ajouté le: ") + formatsDate::momentLisible(ligne.value(QStringLiteral("sys")));
  // The state's colour serves the icon and the badge alike: "Occupé" gives "☺  Occupé" in blue, a
  // blank state "?  Non défini" in grey.
  return {
      QStringLiteral("⛟"),
      c,
      titreDe(ligne),
      {{iconeEtat(etat) + QStringLiteral("  ") + (etat.isEmpty() ? QStringLiteral("Non défini") : etat), c}},
      lignes};
}

// One line for the date, two with an occupant. The test is the same as in carte(), and a line
// added there must be counted here.
int EnginsPage::lignesCarte(const Row& ligne) const {
  return ligne.value(QStringLiteral("occupant")).toString().isEmpty() ? 1 : 2;
}

// Only a null or absent name becomes "Sans nom"; an empty string is returned as it is.
QString EnginsPage::titreDe(const Row& ligne) const {
  const QVariant v = ligne.value(QStringLiteral("nom"));
  return v.isNull() ? QStringLiteral("Sans nom") : v.toString();
}

QList<QPair<QString, QString>> EnginsPage::details(const Row& ligne) const {
  const QString nr = QStringLiteral("Non renseigné");
  const QVariant occupant = ligne.value(QStringLiteral("occupant"));
  return {{QStringLiteral("État"), enTexte::champOu(ligne, "etat", QStringLiteral("Non défini"))},
          {QStringLiteral("Occupant"), occupant.isNull() ? QStringLiteral("Aucun") : occupant.toString()},
          {QStringLiteral("IDM"), enTexte::champOu(ligne, "idm", nr)},
          {QStringLiteral("ID Succursale"), enTexte::champOu(ligne, "id_suc", nr)},
          {QStringLiteral("IU"), enTexte::champOu(ligne, "iu", nr)},
          {QStringLiteral("Date création"), formatsDate::momentLisible(ligne.value(QStringLiteral("sys")))}};
}
